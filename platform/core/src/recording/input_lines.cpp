#include "recording/input_lines.h"

#include "velmor/platform.h"

namespace velmor::platform {

namespace {

constexpr uint32_t kFullLevel = 100;

// A line whose state lives here: the one line of a virtual input, which the switch and the level
// do not affect (the file plays as it is), and the stand-in line of a device without capture
// elements, whose state the device cannot change.
class StoredLine final : public InputLines {
public:
    StoredLine(std::string name, bool adjustable) : InputLines({std::move(name)}), adjustable_(adjustable) {}

    int32_t get(size_t, uint32_t *setting) override {
        *setting = (on_ ? 0u : static_cast<uint32_t>(VP_INPUT_OFF)) | level_;
        return VP_OK;
    }

    int32_t set(size_t, uint32_t setting) override {
        uint32_t level = level_;
        int32_t error = VP_OK;
        if (setting & VP_INPUT_LEVEL && !requestedLevel(setting, &level, &error)) return error;
        const bool off = setting & VP_INPUT_OFF, on = setting & VP_INPUT_ON;
        if (!adjustable_ && (off || level != level_)) return VP_ERROR_NOTAVAIL;
        if (on) on_ = true;
        if (off) on_ = false;
        level_ = level;
        return VP_OK;
    }

private:
    const bool adjustable_;
    bool on_ = true;
    uint32_t level_ = kFullLevel;
};

}  // namespace

bool requestedLevel(uint32_t setting, uint32_t *level, int32_t *error) {
    const uint32_t requested = setting & 0xFFFFu;
    if (requested > kFullLevel) {
        *error = VP_ERROR_ILLPARAM;
        return false;
    }
    *level = requested;
    return true;
}

std::unique_ptr<InputLines> openInputLines(const CaptureEntry &entry) {
    if (entry.kind == CaptureKind::Virtual) return std::make_unique<StoredLine>("Line", true);
    if (auto alsa = openAlsaInputLines(entry.mixerName)) return alsa;
    return std::make_unique<StoredLine>("Capture", false);
}

}  // namespace velmor::platform
