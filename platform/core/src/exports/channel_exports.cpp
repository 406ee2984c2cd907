// Streams, modules and the channel functions.
#include <cmath>
#include <optional>

#include "config.h"
#include "device.h"
#include "exports/lookup.h"
#include "exports/record_calls.h"

#if VP_HAVE_DECODERS
#include "decoders/decoders.h"
#endif

using namespace velmor::platform;

namespace {

// An empty field means the caller keeps that attribute; parseAttributes fills only the ones asked
// for.
struct AttributeRequest {
    std::optional<float> freq, volume, pan;
};

// Validates attribute arguments (freq Hz, -1 keep, 0 the channel's own rate; volume 0..max,
// -1 keep; pan -100..100, -101 keep) and turns them into internal values.
bool parseAttributes(const Channel &channel, int32_t freq, int32_t volume, int32_t pan, AttributeRequest *out) {
    // Read once, so every conversion in this call uses the same maximum.
    const uint32_t maxVolume = config().maxVolume.load();
    // 0 takes the channel's own rate, e.g. 44100 for a 44100 Hz channel; any value outside
    // 100..1000000 other than -1 fails.
    if (freq == 0) out->freq = static_cast<float>(channel.rate());
    else if (freq >= 100 && freq <= 1000000) out->freq = static_cast<float>(freq);
    else if (freq != -1) return false;
    // Volume is scaled against the maximum and clamped, e.g. with a maximum of 100, 50 gives 0.5
    // and 150 gives 1.
    if (volume >= 0) out->volume = std::min(1.0f, static_cast<float>(volume) / static_cast<float>(maxVolume));
    else if (volume != -1) return false;
    // Pan maps -100..100 onto -1..1, e.g. 50 gives 0.5.
    if (pan >= -100 && pan <= 100) out->pan = static_cast<float>(pan) / 100.0f;
    else if (pan != VP_KEEP_PAN) return false;
    return true;
}

#if VP_HAVE_DECODERS
// A memory input keeps the pointer as the image; otherwise the same pointer is read as a path
// string.
Input inputOf(VpBool mem, const void *file, uint64_t offset, uint64_t length) {
    Input input;
    input.inMemory = mem != 0;
    input.offset = offset;
    input.length = length;
    if (input.inMemory) input.memory = file;
    else input.path = static_cast<const char *>(file);
    return input;
}
#endif

// Checks the arguments common to file streams and modules; VP_OK when they can be opened.
int32_t checkOpen(VpBool mem, const void *file, uint64_t length, uint32_t flags) {
    if (!file) return VP_ERROR_FILEOPEN;
    if (mem && length == 0) return VP_ERROR_ILLPARAM;  // a memory image has no "to the end"
    // A decoding stream needs no output device, so only played streams need a current device.
    if (!(flags & VP_STREAM_DECODE) && !currentDevice()) return VP_ERROR_INIT;
    return VP_OK;
}

// Byte positions divide into whole frames; for a module, a 32-bit value with its top 16 bits all
// set is instead its low 16 bits times the rate, e.g. 0xFFFF0003 at 44100 Hz gives frame 132300.
uint64_t toFrame(const Channel &channel, uint64_t pos) {
    if (channel.source()->isModule() && pos <= 0xFFFFFFFFull && (pos & 0xFFFF0000ull) == 0xFFFF0000ull)
        return (pos & 0xFFFFull) * channel.rate();
    return pos / channel.bytesPerFrame();
}

// A channel operation that reports an error code, as a shim: TRUE, or FALSE with the code set.
template <typename Operation>
VpBool channelCall(VpHandle handle, Operation operation) {
    // An unknown handle returns FALSE without setting a code here; VP_OK from the operation clears
    // the error, and any other code is stored.
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        const int32_t error = operation(*channel);
        return error == VP_OK ? succeed<VpBool>(1) : fail<VpBool>(error, 0);
    });
}

}  // namespace

extern "C" {

VP_EXPORT VpHandle BASS_StreamCreateFile(VpBool mem, const void *file, uint64_t offset, uint64_t length,
                                         uint32_t flags) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        const int32_t error = checkOpen(mem, file, length, flags);
        if (error != VP_OK) return fail<VpHandle>(error, 0);
#if VP_HAVE_DECODERS
        // Starts as VP_ERROR_FILEFORM, so a failed open reports that unless openStream writes
        // another code.
        int32_t decodeError = VP_ERROR_FILEFORM;
        auto source = openStream(inputOf(mem, file, offset, length), flags, &decodeError);
        if (!source) return fail<VpHandle>(decodeError, 0);
        return makeChannel(std::move(source), flags);
#else
        (void)offset;
        // Built without decoders, every open that passes checkOpen still fails with
        // VP_ERROR_FILEFORM.
        return fail<VpHandle>(VP_ERROR_FILEFORM, 0);
#endif
    });
}

VP_EXPORT VpHandle BASS_MusicLoad(VpBool mem, const void *file, uint64_t offset, uint32_t length, uint32_t flags,
                                  uint32_t freq) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        const int32_t error = checkOpen(mem, file, length, flags);
        if (error != VP_OK) return fail<VpHandle>(error, 0);
        // 0 selects 44100; any other rate outside 8000..192000 fails with VP_ERROR_FREQ.
        if (freq == 0) freq = 44100;
        if (freq < 8000 || freq > 192000) return fail<VpHandle>(VP_ERROR_FREQ, 0);
#if VP_HAVE_DECODERS
        int32_t decodeError = VP_ERROR_FILEFORM;
        auto source = openModule(inputOf(mem, file, offset, length), flags, freq, &decodeError);
        if (!source) return fail<VpHandle>(decodeError, 0);
        return makeChannel(std::move(source), flags);
#else
        (void)offset;
        return fail<VpHandle>(VP_ERROR_FILEFORM, 0);
#endif
    });
}

VP_EXPORT VpBool BASS_StreamFree(VpHandle handle) {
    return guarded<VpBool>(0, [&] {
        // Handle 0 is refused before the runtime is asked to free anything.
        if (!handle || !runtime().freeChannel(handle)) return fail<VpBool>(VP_ERROR_HANDLE, 0);
        return succeed<VpBool>(1);
    });
}

// A module is a channel like any stream, so it is freed the same way.
VP_EXPORT VpBool BASS_MusicFree(VpHandle handle) { return BASS_StreamFree(handle); }

VP_EXPORT uint64_t BASS_StreamGetLength(VpHandle handle) {
    return guarded<uint64_t>(kAllOnes64, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes64;
        // A negative count means the length is unknown, reported as VP_ERROR_NOTAVAIL with all
        // bits set.
        const int64_t frames = channel->lengthFrames();
        if (frames < 0) return fail(VP_ERROR_NOTAVAIL, kAllOnes64);
        // Frames times frame size, e.g. 1000 frames at 4 bytes per frame give 4000.
        return succeed(static_cast<uint64_t>(frames) * channel->bytesPerFrame());
    });
}

// The mode argument is ignored; the length is always in bytes.
VP_EXPORT uint64_t BASS_MusicGetLength(VpHandle handle, VpBool) { return BASS_StreamGetLength(handle); }

VP_EXPORT const char *BASS_StreamGetTags(VpHandle handle, uint32_t tags) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        auto channel = lookupChannel(handle);
        if (!channel) return nullptr;
        const char *found = channel->source()->tags(tags);
        return found ? succeed(found) : fail<const char *>(VP_ERROR_NOTAVAIL, nullptr);
    });
}

VP_EXPORT VpBool BASS_ChannelGetInfo(VpHandle handle, VpChannelInfo *info) {
    return guarded<VpBool>(0, [&] {
        if (!info) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        // Recording handles are answered first; only otherwise is the handle looked up as a
        // channel.
        if (auto recording = recordingInfo(handle)) {
            *info = *recording;
            return succeed<VpBool>(1);
        }
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        *info = {channel->rate(), channel->channels(), channel->flags(), channel->type()};
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_ChannelSetFlags(VpHandle handle, uint32_t flags) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        channel->setFlags(flags);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT uint32_t BASS_ChannelGetDevice(VpHandle handle) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes32;
        // A decoding channel plays on no device, so asking for one fails with VP_ERROR_DECODE.
        if (channel->decoding()) return fail(VP_ERROR_DECODE, kAllOnes32);
        return succeed(static_cast<uint32_t>(channel->device()->number()));
    });
}

VP_EXPORT VpBool BASS_ChannelPlay(VpHandle handle, VpBool restart) {
    return channelCall(handle, [&](Channel &channel) { return channel.play(restart != 0); });
}

VP_EXPORT VpBool BASS_ChannelStop(VpHandle handle) {
    return guarded<VpBool>(0, [&] {
        // A recording handle stops through its own path and returns that result; anything else
        // goes to the channel.
        if (auto stopped = recordingStop(handle)) return *stopped;
        return channelCall(handle, [](Channel &channel) { return channel.stop(); });
    });
}

VP_EXPORT VpBool BASS_ChannelPause(VpHandle handle) {
    return channelCall(handle, [&](Channel &channel) { return channel.pause(); });
}

VP_EXPORT uint32_t BASS_ChannelIsActive(VpHandle handle) {
    return guarded<uint32_t>(0, [&] {
        // Recording activity is checked before the channel table, as in GetInfo and Stop.
        if (auto activity = recordingActivity(handle)) return *activity;
        auto channel = lookupChannel(handle);
        return channel ? succeed(channel->activity()) : 0u;
    });
}

VP_EXPORT uint64_t BASS_ChannelGetPosition(VpHandle handle) {
    return guarded<uint64_t>(kAllOnes64, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes64;
        // The position is what has been heard, in frames, converted to bytes.
        return succeed(channel->heardPositionFrames() * channel->bytesPerFrame());
    });
}

VP_EXPORT VpBool BASS_ChannelSetPosition(VpHandle handle, uint64_t pos) {
    // The byte or module position is turned into a frame before the channel seeks.
    return channelCall(handle, [&](Channel &channel) { return channel.setPosition(toFrame(channel, pos)); });
}

VP_EXPORT VpBool VP_ChannelSetLoop(VpHandle handle, uint64_t from, uint64_t to) {
    return channelCall(handle, [&](Channel &channel) {
        // Both bounds are truncated to whole frames, e.g. 10 bytes at 4 bytes per frame gives
        // frame 2.
        return channel.setLoop(from / channel.bytesPerFrame(), to / channel.bytesPerFrame());
    });
}

VP_EXPORT VpBool VP_ChannelSetEnd(VpHandle handle, uint64_t end) {
    return channelCall(handle, [&](Channel &channel) { return channel.setEnd(end / channel.bytesPerFrame()); });
}

VP_EXPORT VpBool VP_ChannelSetStartGap(VpHandle handle, float seconds) {
    // Passing the channel itself as the previous one means the gap has no earlier channel to
    // follow.
    return VP_ChannelSetStartGapAfter(handle, handle, seconds);
}

VP_EXPORT VpBool VP_ChannelSetStartGapAfter(VpHandle handle, VpHandle previous, float seconds) {
    return channelCall(handle, [&](Channel &channel) {
        // The negated comparison also rejects NaN; infinity is refused separately.
        if (!(seconds >= 0.0f) || std::isinf(seconds)) return int32_t{VP_ERROR_ILLPARAM};
        if (!channel.device()) return int32_t{VP_ERROR_DECODE};
        // The previous channel is looked up directly in the channel table, and must exist and play
        // on the same device.
        const auto before = previous == handle ? nullptr : runtime().channels.find(previous);
        if (previous != handle && !before) return int32_t{VP_ERROR_HANDLE};
        if (before && before->device() != channel.device()) return int32_t{VP_ERROR_NOTAVAIL};
        // Seconds convert at the device rate, not the channel's, e.g. 0.5 s at 48000 Hz gives
        // 24000 frames.
        const auto frames = static_cast<uint64_t>(std::llround(static_cast<double>(seconds) * channel.device()->rate()));
        // After a previous channel the gap counts from where it ended; otherwise 0 is passed.
        channel.setStartGap(frames, before ? before->endedAt() : 0);
        return int32_t{VP_OK};
    });
}

VP_EXPORT float VP_ChannelGetOutputDelay(VpHandle handle) {
    return guarded<float>(-1.0f, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return -1.0f;
        // A decoding channel has no device, so it reports no delay rather than an error.
        if (!channel->device()) return succeed(0.0f);
        const Mixer &mixer = channel->device()->mixer();
        // Frames the mixer holds unheard over its rate, e.g. 4800 at 48000 Hz give 0.1 s.
        return succeed(static_cast<float>(static_cast<double>(mixer.unheardFrames()) / mixer.rate()));
    });
}

VP_EXPORT float BASS_ChannelBytes2Seconds(VpHandle handle, uint64_t pos) {
    return guarded<float>(-1.0f, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return -1.0f;
        // Bytes are truncated to whole frames before dividing by the rate.
        const double frames = static_cast<double>(pos / channel->bytesPerFrame());
        return succeed(static_cast<float>(frames / channel->rate()));
    });
}

VP_EXPORT uint64_t BASS_ChannelSeconds2Bytes(VpHandle handle, float seconds) {
    return guarded<uint64_t>(kAllOnes64, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes64;
        // The negated comparison also rejects NaN and negative values; infinity is refused
        // separately.
        if (!(seconds >= 0.0f) || std::isinf(seconds)) return fail(VP_ERROR_ILLPARAM, kAllOnes64);
        // Rounded to the nearest frame, e.g. 0.5 s at 44100 Hz gives 22050 frames.
        const auto frames = static_cast<uint64_t>(std::llround(static_cast<double>(seconds) * channel->rate()));
        return succeed(frames * channel->bytesPerFrame());
    });
}

VP_EXPORT VpBool BASS_ChannelSetAttributes(VpHandle handle, int32_t freq, int32_t volume, int32_t pan) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        AttributeRequest request;
        // All three values are checked before any is applied, so one bad value changes nothing.
        if (!parseAttributes(*channel, freq, volume, pan, &request)) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        channel->setAttributes(request.freq, request.volume, request.pan);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_ChannelSetAttribute(VpHandle handle, uint32_t attrib, float value) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        if (const int32_t error = channel->source()->setAttribute(attrib, value); error != VP_OK)
            return fail<VpBool>(error, 0);
        // The attribute changes the sound: what was decoded ahead unheard is made again.
        channel->dropUnheard();
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_ChannelGetAttribute(VpHandle handle, uint32_t attrib, float *value) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        if (!value) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        // Attribute numbers are handled by the source itself, which returns its own error code.
        if (const int32_t error = channel->source()->getAttribute(attrib, value); error != VP_OK)
            return fail<VpBool>(error, 0);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_ChannelGetAttributes(VpHandle handle, uint32_t *freq, uint32_t *volume, int32_t *pan) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        const AttributeValues values = channel->attributes();
        // The reverse of parseAttributes: volume scales back by the configured maximum, pan by
        // 100, each rounded to nearest.
        if (freq) *freq = static_cast<uint32_t>(std::lround(values.freq));
        if (volume) *volume = static_cast<uint32_t>(std::lround(values.volume * static_cast<float>(config().maxVolume.load())));
        if (pan) *pan = static_cast<int32_t>(std::lround(values.pan * 100.0f));
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_ChannelSlideAttributes(VpHandle handle, int32_t freq, int32_t volume, int32_t pan,
                                             uint32_t timeMs) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        AttributeRequest request;
        if (!parseAttributes(*channel, freq, volume, pan, &request)) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        // A request that keeps all three attributes starts no slide but still succeeds.
        if (request.freq || request.volume || request.pan)
            channel->slideAttributes(request.freq, request.volume, request.pan, timeMs);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT uint32_t BASS_ChannelIsSliding(VpHandle handle) {
    return guarded<uint32_t>(0, [&] {
        auto channel = lookupChannel(handle);
        return channel ? succeed(channel->sliding()) : 0u;
    });
}

VP_EXPORT VpHandle BASS_ChannelSetSync(VpHandle handle, uint32_t type, uint64_t, VpSyncProc *proc, void *user) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        // The two top bits modify the type: kOnce makes a one-shot sync, while kMixTime is only
        // stripped here.
        constexpr uint32_t kOnce = 0x80000000u, kMixTime = 0x40000000u;
        auto channel = lookupChannel(handle);
        if (!channel) return 0;
        // The third argument is ignored, so no sync type here takes a parameter.
        const uint32_t kind = type & ~(kOnce | kMixTime);
        if (kind != VP_SYNC_END && kind != VP_SYNC_META && kind != VP_SYNC_SLIDE && kind != VP_SYNC_DOWNLOAD &&
            kind != VP_SYNC_DEV_FAIL && kind != VP_SYNC_LOOP)
            return fail<VpHandle>(VP_ERROR_ILLTYPE, 0);
        // The stripped kind and the once flag are passed on; the channel returns the sync handle.
        return succeed(channel->addSync(kind, (type & kOnce) != 0, proc, user));
    });
}

VP_EXPORT VpBool BASS_ChannelRemoveSync(VpHandle handle, VpHandle sync) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        // A sync handle that the channel does not hold fails with VP_ERROR_HANDLE.
        return channel->removeSync(sync) ? succeed<VpBool>(1) : fail<VpBool>(VP_ERROR_HANDLE, 0);
    });
}

}  // extern "C"
