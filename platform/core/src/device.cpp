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
    OutputFormat format;
    format.rate = rate;
    format.blockFrames = std::max<uint32_t>(16, rate * config().updatePeriodMs.load() / 1000);
    const RenderTarget target{&Device::renderCallback, &Device::readyCallback, device.get()};
    device->stream_ = device->ops_.open(entry, format, target, error);
    if (!device->stream_) return nullptr;
    device->timing_ = device->ops_.timing(device->stream_);
    if (!device->ops_.start(device->stream_)) {
        *error = VP_ERROR_START;
        return nullptr;
    }
    return device;
}

void Device::renderCallback(void *device, float *out, uint32_t frames) {
    static_cast<Device *>(device)->mixer_.render(out, frames);
}

bool Device::readyCallback(void *device, uint32_t frames) {
    auto *self = static_cast<Device *>(device);
    if (self->mixer_.readyFor(frames)) return true;
    runtime().wakeDecoder();
    return false;
}

Device::~Device() {
    if (stream_) ops_.close(stream_);
}

bool Device::start() { return ops_.start(stream_); }

bool Device::pause() { return ops_.stop(stream_); }

void Device::stop() { ops_.stop(stream_); }

void Device::fillInfo(VpDeviceInfo *info) const {
    VpDeviceInfo out{};
    out.size = sizeof(VpDeviceInfo);
    out.minrate = 8000;
    out.maxrate = 192000;
    out.eax = 1;  // the environments are software, on every device
    out.minbuf = timing_.minBufferMs;
    out.dsver = 8;  // the full set of channel effects
    out.latency = (flags_ & VP_DEVICE_LATENCY) ? timing_.latencyMs : 0;
    out.initflags = flags_;
    out.speakers = 2;
    out.driver = 0;
    const uint32_t asked = info->size;
    const size_t bytes = asked == 0 || asked >= sizeof out ? sizeof out : asked;
    std::memcpy(info, &out, bytes);
    if (asked != 0 && asked < sizeof out) info->size = asked;
}

}  // namespace velmor::platform
