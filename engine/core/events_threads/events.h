// The one way engine events reach the host's events callback.
//
// Rule: no engine lock (list lock, player lock, engine state lock) may be held while an event is
// raised, since the callback may call back into the engine. Code that decides on events while
// holding a lock collects them in a DeferredEvents declared before the lock guard: the guard is
// destroyed first, then the events are raised in the order they were added.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

// Stores the callback (null drops every later event) and returns the one given.
DjEventsCallback setEventsCallback(DjEventsCallback callback);

// Calls the installed callback synchronously on this thread; nothing when none is installed.
void raiseEvent(int16_t number, int32_t event, int32_t data);

// Events collected under a lock and raised when this object is destroyed (or on flush(), which
// must also run without a lock held). Holds up to eight events without allocating: a batch is
// the handful of events of one operation.
class DeferredEvents {
public:
    DeferredEvents() = default;
    DeferredEvents(const DeferredEvents &) = delete;
    DeferredEvents &operator=(const DeferredEvents &) = delete;
    ~DeferredEvents() { flush(); }

    void add(int16_t number, int32_t event, int32_t data);
    void flush();
    std::size_t pending() const { return count_; }

private:
    struct Event {
        int16_t number;
        int32_t event;
        int32_t data;
    };
    static constexpr std::size_t kCapacity = 8;
    std::array<Event, kCapacity> events_{};
    std::size_t count_ = 0;
};

}  // namespace velmor::engine
