// A channel's rate, volume and pan with their slides.
//
// Slides run on the clock of the channel's device (frames rendered), so they advance with the
// sound and end exactly on a virtual device. Callers read and change the values under a short
// lock; the mixer only ever try-locks it and keeps its last values when the lock is busy.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace velmor::platform {

struct AttributeValues {
    float freq = 44100.0f;  // Hz
    float volume = 1.0f;    // 0..1
    float pan = 0.0f;       // -1 (left) .. 1 (right)
};

// Which attributes are sliding (BASS_ChannelIsSliding bits).
constexpr uint32_t kSlideFreq = 1, kSlideVolume = 2, kSlidePan = 4;

class Attributes {
public:
    explicit Attributes(float freq) { values_.freq = freq; }

    AttributeValues valuesAt(uint64_t clock);
    uint32_t slidingAt(uint64_t clock);

    // Sets the given attributes now, ending their slides.
    void set(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan);
    // Slides the given attributes to their targets over `frames` frames from `clock`.
    void slide(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan,
               uint64_t clock, uint64_t frames);

    // Mixer: values at `clock`, finishing slides that ended by then. `slideEnded` becomes true
    // when the last running slide ended. False (nothing changed) when the lock is busy.
    bool tryAdvance(uint64_t clock, AttributeValues *out, bool *slideEnded) noexcept;

private:
    struct Ramp {
        float from = 0, to = 0;
        uint64_t start = 0, length = 0;
        bool active = false;
        float at(uint64_t clock) const;
    };
    AttributeValues evaluate(uint64_t clock) const;

    std::mutex mutex_;  // guards everything below
    AttributeValues values_;
    Ramp freq_, volume_, pan_;
};

}  // namespace velmor::platform
