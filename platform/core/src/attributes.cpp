/*
 * Computes a channel's frequency, volume and pan at a device clock, where each is either a fixed
 * value or a linear ramp over a span of frames. set and slide change the values under the mutex,
 * and valuesAt and slidingAt read them. tryAdvance is the mixer's non-blocking path; it folds
 * finished ramps into the stored values. evaluate expects its caller to hold the mutex.
 */
#include "attributes.h"

namespace velmor::platform {

float Attributes::Ramp::at(uint64_t clock) const {
    if (clock <= start) return from;
    if (clock >= start + length) return to;
    // A zero length never reaches this division, because one of the two checks above returns
    // first. Example: start 1000, length 400, clock 1100 gives t 0.25, so a ramp from 0 to 1
    // yields 0.25.
    const double t = static_cast<double>(clock - start) / static_cast<double>(length);
    return static_cast<float>(from + (to - from) * t);
}

AttributeValues Attributes::evaluate(uint64_t clock) const {
    AttributeValues v = values_;
    if (freq_.active) v.freq = freq_.at(clock);
    if (volume_.active) v.volume = volume_.at(clock);
    if (pan_.active) v.pan = pan_.at(clock);
    return v;
}

AttributeValues Attributes::valuesAt(uint64_t clock) {
    std::lock_guard lock(mutex_);
    return evaluate(clock);
}

uint32_t Attributes::slidingAt(uint64_t clock) {
    std::lock_guard lock(mutex_);
    // A ramp counts as running only until its end frame, even while tryAdvance has not yet cleared
    // its active flag.
    auto running = [clock](const Ramp &r) { return r.active && clock < r.start + r.length; };
    return (running(freq_) ? kSlideFreq : 0) | (running(volume_) ? kSlideVolume : 0) |
           (running(pan_) ? kSlidePan : 0);
}

void Attributes::set(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan) {
    std::lock_guard lock(mutex_);
    if (freq) {
        values_.freq = *freq;
        freq_.active = false;
    }
    if (volume) {
        values_.volume = *volume;
        volume_.active = false;
    }
    if (pan) {
        values_.pan = *pan;
        pan_.active = false;
    }
}

void Attributes::slide(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan,
                       uint64_t clock, uint64_t frames) {
    std::lock_guard lock(mutex_);
    // New ramps start from the current point of any running ramp, so retargeting a slide midway
    // does not jump.
    const AttributeValues now = evaluate(clock);
    auto start = [clock, frames](Ramp &ramp, float &value, float from, float to) {
        value = from;
        ramp = {from, to, clock, frames, true};
    };
    if (freq) start(freq_, values_.freq, now.freq, *freq);
    if (volume) start(volume_, values_.volume, now.volume, *volume);
    if (pan) start(pan_, values_.pan, now.pan, *pan);
}

bool Attributes::tryAdvance(uint64_t clock, AttributeValues *out, bool *slideEnded) noexcept {
    *slideEnded = false;
    // With a busy lock this returns false and leaves `out` untouched, so the mixer never waits.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    bool wasSliding = false, ended = false;
    auto finish = [&](Ramp &ramp, float &value) {
        if (!ramp.active) return;
        wasSliding = true;
        if (clock >= ramp.start + ramp.length) {
            value = ramp.to;
            ramp.active = false;
            ended = true;
        }
    };
    finish(freq_, values_.freq);
    finish(volume_, values_.volume);
    finish(pan_, values_.pan);
    *out = evaluate(clock);
    *slideEnded = wasSliding && ended && !freq_.active && !volume_.active && !pan_.active;
    return true;
}

}  // namespace velmor::platform
