// Exported tempo-stream functions: thin shims that find the tempo stream, delegate, and turn
// failures into the thread's error code.
#include "tempo_source.h"
#include "velmor/api_guard.h"

using velmor::platform::channelSource;
using velmor::platform::createChannel;
using velmor::platform::dropUnheard;
using velmor::platform::isDecodingChannel;
using velmor::platform::setError;
using velmor::platform::guarded;
using velmor::platform::fx::TempoSource;
using velmor::platform::fx::TempoValues;

namespace {

// The tempo stream behind `handle`, or null with the error code set.
TempoSource *findTempoStream(VpHandle handle) {
    auto *tempo = dynamic_cast<TempoSource *>(channelSource(handle));
    if (!tempo) setError(VP_ERROR_HANDLE);
    return tempo;
}

}  // namespace

extern "C" {

VP_EXPORT VpHandle BASS_FX_TempoCreate(VpHandle channel, uint32_t flags) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        if (!channelSource(channel)) {
            setError(VP_ERROR_HANDLE);
            return 0;
        }
        // A playing channel belongs to its device; only a decoding channel can be pulled.
        if (!isDecodingChannel(channel)) {
            setError(VP_ERROR_DECODE);
            return 0;
        }
        int32_t error = VP_OK;
        auto tempo = TempoSource::create(channel, &error);
        if (!tempo) {
            setError(error);
            return 0;
        }
        TempoSource *created = tempo.get();
        const VpHandle handle = createChannel(std::move(tempo), flags & ~static_cast<uint32_t>(VP_FX_FREESOURCE));
        if (!handle) return 0;  // the core set the error; the source stays with the caller
        if (flags & VP_FX_FREESOURCE) created->freeSourceWithStream();
        setError(VP_OK);
        return handle;
    });
}

VP_EXPORT VpBool BASS_FX_TempoSet(VpHandle channel, float tempo, float rate, float pitch) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        TempoSource *stream = findTempoStream(channel);
        if (!stream) return 0;
        const TempoValues before = stream->controls().values();
        if (!stream->controls().apply(tempo, rate, pitch)) {
            setError(VP_ERROR_ILLPARAM);
            return 0;
        }
        // Sound made ahead with the old values and not heard yet is made again.
        if (!(stream->controls().values() == before)) dropUnheard(channel);
        setError(VP_OK);
        return 1;
    });
}

VP_EXPORT VpBool BASS_FX_TempoGet(VpHandle channel, float *tempo, float *rate, float *pitch) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        TempoSource *stream = findTempoStream(channel);
        if (!stream) return 0;
        const TempoValues v = stream->controls().values();
        if (tempo) *tempo = v.tempoPercent;
        if (rate) *rate = v.rateHz;
        if (pitch) *pitch = v.pitchSemitones;
        setError(VP_OK);
        return 1;
    });
}

VP_EXPORT float BASS_FX_TempoGetRateRatio(VpHandle channel) {
    return guarded<float>(0.0f, [&]() -> float {
        TempoSource *stream = findTempoStream(channel);
        if (!stream) return 0.0f;
        setError(VP_OK);
        return static_cast<float>(stream->controls().values().rateRatio(stream->sampleRate()));
    });
}

VP_EXPORT VpHandle BASS_FX_TempoGetSource(VpHandle channel) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        TempoSource *stream = findTempoStream(channel);
        if (!stream) return 0;
        setError(VP_OK);
        return stream->sourceHandle();
    });
}

}  // extern "C"
