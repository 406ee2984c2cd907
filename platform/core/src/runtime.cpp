#include "runtime.h"

#include "backends/backend.h"
#include "realtime_thread.h"

namespace velmor::platform {

Runtime &runtime() {
    static Runtime instance;
    return instance;
}

Runtime::~Runtime() {
    if (notifier_) notifier_->stop();
    if (decoder_) decoder_->stop();
    devices.clear();
    for (auto &channel : channels.removeAll()) channel->stop();
    recordings.clear();
    releaseAlsa();
}

void Runtime::ensureThreads() {
    std::call_once(threadsStarted_, [this] {
        decoder_ = std::make_unique<Worker>(std::chrono::milliseconds(5), [this] { decodeRound(); },
                                            [] { raiseThreadPriority(ThreadRole::Decoder); });
        notifier_ = std::make_unique<Worker>(std::chrono::milliseconds(5), [this] { notifyRound(); });
    });
}

void Runtime::wakeDecoder() {
    if (decoder_) decoder_->wake();
}

void Runtime::post(const SyncEvent &event) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.push_back(event);
    }
    if (notifier_) notifier_->wake();
}

bool Runtime::freeChannel(VpHandle handle) {
    auto channel = channels.remove(handle);
    if (!channel) return false;
    channel->stop();
    if (channel->device()) channel->device()->mixer().detach(channel.get());
    // The workers may still hold the channel from a round that began before the removal. Wait
    // for those rounds, so that the channel (and the code of the library that made its source)
    // is done with when this returns: the caller may unload that library next.
    if (decoder_) decoder_->finishRound();
    if (notifier_) notifier_->finishRound();
    return true;
}

bool Runtime::freeDevice(int number) {
    auto device = devices.remove(number);
    if (!device) return false;
    device->stop();
    for (auto &channel : channels.removeOnDevice(device.get())) channel->stop();
    return true;
}

void Runtime::decodeRound() {
    for (const auto &channel : channels.snapshot())
        if (!channel->decoding()) channel->fill();
}

void Runtime::notifyRound() {
    std::vector<SyncEvent> events;
    {
        std::lock_guard lock(pendingMutex_);
        events.swap(pending_);
    }
    checkFailedDevices();
    for (const auto &device : devices.all()) {
        auto &queue = device->mixer().events();
        const uint64_t heard = device->mixer().heardClock();
        while (const SyncEvent *event = queue.front()) {
            if (event->clock > heard) break;  // in clock order: the rest is later still
            events.push_back(*event);
            queue.pop();
        }
    }
    for (const auto &event : events) dispatch(event);
}

void Runtime::checkFailedDevices() {
    std::vector<VpHandle> affected;
    for (const auto &device : devices.all()) {
        const auto failure = device->takeFailure();
        if (!failure.owns_lock()) continue;
        for (const auto &channel : channels.snapshot()) {
            if (channel->device() != device) continue;
            channel->pause();
            affected.push_back(channel->handle());
        }
    }
    // Once the failures are dealt with: a sync may play the channel again at once.
    for (const VpHandle channel : affected) dispatch({channel, VP_SYNC_DEV_FAIL, 0});
}

void Runtime::dispatch(const SyncEvent &event) {
    auto channel = channels.find(event.channel);
    if (!channel) return;
    for (const auto &sync : channel->takeSyncs(event.type))
        if (sync.proc) sync.proc(sync.handle, event.channel, event.data, sync.user);
}

}  // namespace velmor::platform
