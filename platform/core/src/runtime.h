// The library's shared state: devices, channels, the decoder thread and the notification
// thread. Created on first use, torn down when the library is unloaded.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "channel_registry.h"
#include "device_table.h"
#include "recording/recording_devices.h"
#include "sync_event.h"
#include "worker.h"

namespace velmor::platform {

class Runtime {
public:
    Runtime() = default;
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    DeviceTable devices;
    ChannelRegistry channels;
    RecordingDevices recordings;

    // Starts the decoder and notification threads if they are not running yet.
    void ensureThreads();
    // Asks the decoder thread for a round now (a channel started or moved).
    void wakeDecoder();
    // Whether a decoder thread runs, and whether the caller is it.
    bool hasDecoder() const { return decoder_ != nullptr; }
    bool onDecoderThread() const { return decoder_ && decoder_->onThread(); }
    // Queues a sync event from a thread that is not a real-time callback.
    void post(const SyncEvent &event);

    // Frees a channel: it stops sounding at once; the object goes when its last user lets go.
    bool freeChannel(VpHandle handle);
    // Frees a device and every channel on it.
    bool freeDevice(int number);

private:
    void decodeRound();
    void notifyRound();
    // Channels of a device whose output failed count as paused where they stood, and their
    // owners hear of it through the device-failure sync.
    void checkFailedDevices();
    void dispatch(const SyncEvent &event);

    std::once_flag threadsStarted_;
    std::mutex pendingMutex_;  // guards pending_
    std::vector<SyncEvent> pending_;
    std::unique_ptr<Worker> decoder_;
    std::unique_ptr<Worker> notifier_;
};

Runtime &runtime();

}  // namespace velmor::platform
