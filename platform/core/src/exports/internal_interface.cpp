// The internal channel interface of velmor/source.h, used by the fx, cd and ext libraries.
#include "device.h"
#include "exports/lookup.h"

namespace velmor::platform {

VpHandle makeChannel(std::unique_ptr<Source> source, uint32_t flags) {
    // A source with a zero rate or no channels cannot be played and fails with VP_ERROR_FORMAT.
    if (!source) return fail<VpHandle>(VP_ERROR_ILLPARAM, 0);
    if (source->sampleRate() == 0 || source->channelCount() == 0) return fail<VpHandle>(VP_ERROR_FORMAT, 0);
    Runtime &rt = runtime();
    rt.ensureThreads();
    std::shared_ptr<Device> device;
    // Decoding channels take no device; any other channel needs a current one.
    if (!(flags & VP_STREAM_DECODE)) {
        device = currentDevice();
        if (!device) return 0;
    }
    const VpHandle handle = rt.channels.nextHandle();
    // The stored flags omit VP_UNICODE.
    auto channel = std::make_shared<Channel>(handle, std::move(source), flags & ~VP_UNICODE, device);
    // When the mixer refuses the channel it is never added, and the handle drawn above goes
    // unused.
    if (device && !device->mixer().attach(channel.get())) return fail<VpHandle>(VP_ERROR_NOCHAN, 0);
    rt.channels.add(channel);
    // The decoder thread is woken once the channel is in the table.
    rt.wakeDecoder();
    return succeed(handle);
}

VpHandle createChannel(std::unique_ptr<Source> source, uint32_t flags) {
    // The same as makeChannel, with exceptions stopped at the guard.
    return guarded<VpHandle>(0, [&] { return makeChannel(std::move(source), flags); });
}

int64_t readDecodingChannel(VpHandle handle, float *out, int64_t frames) {
    return guarded<int64_t>(-1, [&]() -> int64_t {
        auto channel = lookupChannel(handle);
        if (!channel) return -1;
        if (!channel->decoding()) return fail<int64_t>(VP_ERROR_DECODE, -1);
        // A negative count or null buffer fails with VP_ERROR_ILLPARAM.
        if (!out || frames < 0) return fail<int64_t>(VP_ERROR_ILLPARAM, -1);
        return succeed(channel->readDecoded(out, frames));
    });
}

bool dropUnheard(VpHandle handle) {
    return guarded<bool>(false, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return false;
        channel->dropUnheard();
        return succeed(true);
    });
}

bool takeBackDecodingChannel(VpHandle handle, uint64_t frame) {
    return guarded<bool>(false, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return false;
        // The channel's own result code is stored as the error when it is not VP_OK.
        if (const int32_t result = channel->takeBackDecoded(frame); result != VP_OK) return fail(result, false);
        return succeed(true);
    });
}

bool isDecodingChannel(VpHandle handle) {
    return guarded<bool>(false, [&] {
        // Looks the handle up directly instead of through lookupChannel, and sets no error code
        // itself.
        auto channel = handle ? runtime().channels.find(handle) : nullptr;
        return channel && channel->decoding();
    });
}

bool freeChannel(VpHandle handle) {
    return guarded<bool>(false, [&] {
        if (!handle || !runtime().freeChannel(handle)) return fail(VP_ERROR_HANDLE, false);
        return succeed(true);
    });
}

Source *channelSource(VpHandle handle) {
    return guarded<Source *>(nullptr, [&]() -> Source * {
        auto channel = lookupChannel(handle);
        return channel ? succeed(channel->source()) : nullptr;
    });
}

}  // namespace velmor::platform
