#include "events.h"

#include <atomic>
#include <cassert>

namespace velmor::engine {

namespace {
std::atomic<DjEventsCallback> installedCallback{nullptr};
}

DjEventsCallback setEventsCallback(DjEventsCallback callback) {
    installedCallback.store(callback, std::memory_order_release);
    return callback;
}

void raiseEvent(int16_t number, int32_t event, int32_t data) {
    const DjEventsCallback callback = installedCallback.load(std::memory_order_acquire);
    if (callback) callback(number, event, data);
}

void DeferredEvents::add(int16_t number, int32_t event, int32_t data) {
    // A batch is a handful of events of one operation; overflowing it is a programming error.
    assert(count_ < kCapacity);
    if (count_ < kCapacity) events_[count_++] = Event{number, event, data};
}

void DeferredEvents::flush() {
    const std::size_t count = count_;
    count_ = 0;
    for (std::size_t i = 0; i < count; ++i) raiseEvent(events_[i].number, events_[i].event, events_[i].data);
}

}  // namespace velmor::engine
