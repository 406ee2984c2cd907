/*
 * Ties one output device's mixer to a back-end stream picked by the entry's kind. open builds the
 * device, sets its format, then opens and starts the stream under streamMutex_. The static
 * callbacks get the Device back from the pointer passed in RenderTarget and forward to the mixer.
 * restore and takeFailure take failureMutex_ before streamMutex_, so a restore waits while a
 * failure is being dealt with, and a successful reopen clears failureTaken_ so that the next
 * failure is reported again.
 */
#include "device.h"

#include <algorithm>
#include <cstring>

#include "config.h"
#include "runtime.h"

namespace velmor::platform {

Device::Device(int number, const DeviceEntry &entry, uint32_t rate, uint32_t flags)
    : number_(number), entry_(entry), flags_(flags), ops_(backendFor(entry.kind)), mixer_(rate) {}

std::shared_ptr<Device> Device::open(int number, const DeviceEntry &entry, uint32_t rate, uint32_t flags,
                                     int32_t *error) {
    std::shared_ptr<Device> device(new Device(number, entry, rate, flags));
    device->format_.rate = rate;
    // Block size is rate times the update period over 1000, at least 16; for example 48000 Hz and
    // 10 ms gives 480 frames.
    device->format_.blockFrames = std::max<uint32_t>(16, rate * config().updatePeriodMs.load() / 1000);
    // openStream expects streamMutex_ to be held, as it is in restore as well.
    std::lock_guard lock(device->streamMutex_);
    if (!device->openStream(error)) return nullptr;
    return device;
}

bool Device::openStream(int32_t *error) {
    // this is the user pointer each callback casts back to the Device.
    const RenderTarget target{&Device::renderCallback, &Device::readyCallback, &Device::unheardCallback, this};
    stream_ = ops_.open(entry_, format_, target, error);
    if (!stream_) return false;
    timing_ = ops_.timing(stream_);
    // The burst is never smaller than one block.
    burstFrames_.store(std::max(timing_.burstFrames, format_.blockFrames), std::memory_order_relaxed);
    // On a start failure stream_ stays set: open's discarded device closes it in its destructor,
    // and restore closes it itself.
    if (!ops_.start(stream_)) {
        *error = VP_ERROR_START;
        return false;
    }
    return true;
}

void Device::renderCallback(void *device, float *out, uint32_t frames) {
    static_cast<Device *>(device)->mixer_.render(out, frames);
}

bool Device::readyCallback(void *device, uint32_t frames) {
    auto *self = static_cast<Device *>(device);
    if (self->mixer_.readyFor(frames)) return true;
    // When the mixer cannot supply the frames, the decoder is woken and the back end is told the
    // data is not ready.
    runtime().wakeDecoder();
    return false;
}

void Device::unheardCallback(void *device, uint64_t frames) {
    static_cast<Device *>(device)->mixer_.setUnheard(frames);
}

Device::~Device() {
    if (stream_) ops_.close(stream_);
}

bool Device::start() {
    // restore releases its locks before start takes streamMutex_ again to start the stream.
    if (!restore()) return false;
    std::lock_guard lock(streamMutex_);
    return ops_.start(stream_);
}

bool Device::pause() {
    std::lock_guard lock(streamMutex_);
    // No stream counts as successfully paused.
    return !stream_ || ops_.stop(stream_);
}

void Device::stop() {
    std::lock_guard lock(streamMutex_);
    if (stream_) ops_.stop(stream_);
}

bool Device::failed() {
    std::lock_guard lock(streamMutex_);
    // No stream counts as failed.
    return !stream_ || ops_.failed(stream_);
}

std::unique_lock<std::mutex> Device::takeFailure() {
    std::unique_lock failure(failureMutex_);
    std::lock_guard lock(streamMutex_);
    // Returns a lock that owns nothing when this failure was already taken or the stream works;
    // otherwise failureMutex_ stays held by the returned lock.
    if (failureTaken_ || (stream_ && !ops_.failed(stream_))) return {};
    failureTaken_ = true;
    return failure;
}

bool Device::restore() {
    std::lock_guard failure(failureMutex_);
    std::lock_guard lock(streamMutex_);
    // A working stream is left as it is.
    if (stream_ && !ops_.failed(stream_)) return true;
    if (stream_) ops_.close(stream_);
    stream_ = nullptr;
    int32_t error = VP_OK;
    if (openStream(&error)) {
        failureTaken_ = false;  // a later failure is a new one
        return true;
    }
    // openStream may have opened a stream that then failed to start.
    if (stream_) ops_.close(stream_);
    stream_ = nullptr;
    return false;
}

void Device::fillInfo(VpDeviceInfo *info) {
    std::lock_guard lock(streamMutex_);
    VpDeviceInfo out{};
    out.size = sizeof(VpDeviceInfo);
    out.minrate = 8000;
    out.maxrate = 192000;
    out.eax = 1;  // the environments are software, on every device
    out.minbuf = timing_.minBufferMs;
    out.dsver = 8;  // the full set of channel effects
    // Latency is reported only when the device was opened with VP_DEVICE_LATENCY.
    out.latency = (flags_ & VP_DEVICE_LATENCY) ? timing_.latencyMs : 0;
    out.initflags = flags_;
    out.speakers = 2;
    out.driver = 0;
    const uint32_t asked = info->size;
    // A size of 0, or one at least as large as the full struct, receives the whole struct; a
    // smaller caller struct gets only its first asked bytes, and its size field is then set back
    // to the caller's value.
    const size_t bytes = asked == 0 || asked >= sizeof out ? sizeof out : asked;
    std::memcpy(info, &out, bytes);
    if (asked != 0 && asked < sizeof out) info->size = asked;
}

}  // namespace velmor::platform
