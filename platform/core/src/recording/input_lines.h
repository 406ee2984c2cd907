// The input lines of one capture device (microphone, line in, ...): names, on/off and level.
// A virtual input has one line "Line"; a real device has its ALSA mixer's capture elements, or
// one line "Capture" when its mixer has none.
//
// Callers serialise access to one object (the recording device table's lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recording/capture_catalog.h"

namespace velmor::platform {

class InputLines {
public:
    explicit InputLines(std::vector<std::string> names) : names_(std::move(names)) {}
    virtual ~InputLines() = default;
    InputLines(const InputLines &) = delete;
    InputLines &operator=(const InputLines &) = delete;

    // Stable while the object lives.
    const std::vector<std::string> &names() const { return names_; }

    // The line's setting: VP_INPUT_OFF when switched off, with the level 0..100 in the low 16
    // bits. Returns VP_OK or a VP_ERROR_* code. `line` is below the count.
    virtual int32_t get(size_t line, uint32_t *setting) = 0;
    // Applies VP_INPUT_ON / VP_INPUT_OFF and VP_INPUT_LEVEL (level in the low 16 bits, 0..100).
    virtual int32_t set(size_t line, uint32_t setting) = 0;

private:
    std::vector<std::string> names_;
};

std::unique_ptr<InputLines> openInputLines(const CaptureEntry &entry);

// The capture elements of an ALSA control device, or null when it has none or cannot be opened.
std::unique_ptr<InputLines> openAlsaInputLines(const std::string &mixerName);

// The level of `setting` when it asks for one (VP_INPUT_LEVEL): true with the level in `*level`,
// or false with VP_ERROR_ILLPARAM in `*error` for a level above 100.
bool requestedLevel(uint32_t setting, uint32_t *level, int32_t *error);

}  // namespace velmor::platform
