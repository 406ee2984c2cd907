// A position trigger: a place in a player's sound where the poll thread raises the trigger
// event with the caller's number, once per pass.
#pragma once

#include <cstdint>

#include "object.h"

namespace velmor::engine {

class CTrigger : public CObject {
public:
    static constexpr float kTimeTrigger = -1.0f;  // `percentage` of a time trigger

    CTrigger(int16_t id, float percentage, uint32_t timeMs) : id(id), percentage(percentage), time(timeMs) {}
    const char *className() const override { return "CTrigger"; }
    bool isTimeTrigger() const { return percentage == kTimeTrigger; }

    int16_t id;
    bool armed = true;  // cleared when it fires
    float percentage;   // percent of the duration, or kTimeTrigger
    uint32_t time;      // milliseconds of playing time (time triggers; 0 otherwise)
};

}  // namespace velmor::engine
