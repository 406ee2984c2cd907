// Input lines over an ALSA mixer's capture elements: each element with a capture volume or a
// capture switch is one line. The mixer is opened for each call, so a line always reads what the
// card (or sound server) holds now, including changes made by other programs.
#include <alsa/asoundlib.h>

#include <cmath>

#include "recording/input_lines.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// The name and index pair that ALSA uses to find an element again in a freshly opened mixer.
// Element pointers last only as long as one Mixer.
struct ElementId {
    std::string name;
    unsigned index;
};

// An open, loaded mixer; closed with the object.
class Mixer {
public:
    // If any step fails, the handle is closed and left null. find() then returns null, and the
    // callers report VP_ERROR_NOTAVAIL.
    explicit Mixer(const std::string &name) {
        if (snd_mixer_open(&handle_, 0) < 0) {
            handle_ = nullptr;
            return;
        }
        if (snd_mixer_attach(handle_, name.c_str()) < 0 || snd_mixer_selem_register(handle_, nullptr, nullptr) < 0 ||
            snd_mixer_load(handle_) < 0) {
            snd_mixer_close(handle_);
            handle_ = nullptr;
        }
    }
    ~Mixer() {
        if (handle_) snd_mixer_close(handle_);
    }
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    snd_mixer_t *get() const { return handle_; }

    // The id is allocated on the stack. The element it returns belongs to this mixer and must not
    // be used after the mixer is closed.
    snd_mixer_elem_t *find(const ElementId &id) const {
        if (!handle_) return nullptr;
        snd_mixer_selem_id_t *sid = nullptr;
        snd_mixer_selem_id_alloca(&sid);
        snd_mixer_selem_id_set_name(sid, id.name.c_str());
        snd_mixer_selem_id_set_index(sid, id.index);
        return snd_mixer_find_selem(handle_, sid);
    }

private:
    snd_mixer_t *handle_ = nullptr;
};

// Inactive elements are skipped, even when they have capture controls.
bool isCaptureLine(snd_mixer_elem_t *element) {
    return snd_mixer_selem_is_active(element) &&
           (snd_mixer_selem_has_capture_volume(element) || snd_mixer_selem_has_capture_switch(element));
}

// Index 0 keeps the bare name; other indexes are appended, so "Mic" with index 2 becomes "Mic 2".
std::string lineName(const ElementId &id) {
    return id.index == 0 ? id.name : id.name + " " + std::to_string(id.index);
}

class AlsaLines final : public InputLines {
public:
    AlsaLines(std::string mixerName, std::vector<ElementId> ids, std::vector<std::string> names)
        : InputLines(std::move(names)), mixerName_(std::move(mixerName)), ids_(std::move(ids)) {}

    // Reads only the first channel. A missing switch reads as on, and a missing or empty volume
    // range reads as level 100. For example, range 0..31 with value 15 gives 15*100/31 = 48.4,
    // which rounds to 48.
    int32_t get(size_t line, uint32_t *setting) override {
        const Mixer mixer(mixerName_);
        snd_mixer_elem_t *element = mixer.find(ids_[line]);
        if (!element) return VP_ERROR_NOTAVAIL;
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(0);
        int on = 1;
        if (snd_mixer_selem_has_capture_switch(element)) snd_mixer_selem_get_capture_switch(element, channel, &on);
        uint32_t level = 100;
        long min = 0, max = 0, value = 0;
        if (snd_mixer_selem_has_capture_volume(element) &&
            snd_mixer_selem_get_capture_volume_range(element, &min, &max) == 0 && max > min &&
            snd_mixer_selem_get_capture_volume(element, channel, &value) == 0)
            level = static_cast<uint32_t>(std::lround(static_cast<double>(value - min) * 100.0 / (max - min)));
        *setting = (on ? 0u : static_cast<uint32_t>(VP_INPUT_OFF)) | level;
        return VP_OK;
    }

    // The level is checked before the mixer is opened, so a level above 100 fails with nothing
    // changed. The switch is written before the volume, so if the volume step fails, the switch
    // change stays. When both VP_INPUT_ON and VP_INPUT_OFF are set, ON wins.
    int32_t set(size_t line, uint32_t setting) override {
        uint32_t level = 0;
        int32_t error = VP_OK;
        if (setting & VP_INPUT_LEVEL && !requestedLevel(setting, &level, &error)) return error;
        const Mixer mixer(mixerName_);
        snd_mixer_elem_t *element = mixer.find(ids_[line]);
        if (!element) return VP_ERROR_NOTAVAIL;
        if (setting & (VP_INPUT_ON | VP_INPUT_OFF)) {
            const bool on = setting & VP_INPUT_ON;
            if (!snd_mixer_selem_has_capture_switch(element)) {
                if (!on) return VP_ERROR_NOTAVAIL;  // a line without a switch is always on
            } else if (snd_mixer_selem_set_capture_switch_all(element, on ? 1 : 0) < 0) {
                return VP_ERROR_UNKNOWN;
            }
        }
        if (setting & VP_INPUT_LEVEL) {
            long min = 0, max = 0;
            if (!snd_mixer_selem_has_capture_volume(element) ||
                snd_mixer_selem_get_capture_volume_range(element, &min, &max) < 0 || max <= min)
                return VP_ERROR_NOTAVAIL;
            // Maps 0..100 onto min..max. With range 0..31, level 50 gives 15.5, which rounds to
            // 16; get() reads 16 back as 52. A level that was set may therefore read back slightly
            // different.
            const long value = min + std::lround(static_cast<double>(max - min) * level / 100.0);
            if (snd_mixer_selem_set_capture_volume_all(element, value) < 0) return VP_ERROR_UNKNOWN;
        }
        return VP_OK;
    }

private:
    const std::string mixerName_;
    // Parallel to the names handed to InputLines: line n is ids_[n].
    const std::vector<ElementId> ids_;
};

}  // namespace

// Opens the mixer only to list its elements and closes it on return. Each line keeps its element's
// name and index so later calls can find it again. Returns null when the mixer cannot be opened or
// has no capture line, and openInputLines then falls back to a stored line.
std::unique_ptr<InputLines> openAlsaInputLines(const std::string &mixerName) {
    const Mixer mixer(mixerName);
    if (!mixer.get()) return nullptr;
    std::vector<ElementId> ids;
    std::vector<std::string> names;
    for (snd_mixer_elem_t *e = snd_mixer_first_elem(mixer.get()); e; e = snd_mixer_elem_next(e)) {
        if (!isCaptureLine(e)) continue;
        ids.push_back({snd_mixer_selem_get_name(e), snd_mixer_selem_get_index(e)});
        names.push_back(lineName(ids.back()));
    }
    if (ids.empty()) return nullptr;
    return std::make_unique<AlsaLines>(mixerName, std::move(ids), std::move(names));
}

}  // namespace velmor::platform
