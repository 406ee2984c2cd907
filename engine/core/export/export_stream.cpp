/*
 * Opens the player's file again as a decoding source wrapped in a decoding tempo stream, gives
 * that stream the player's tempo values and the section start, and works out the section's length
 * at the tempo's speed. read then pulls 16-bit frames from the tempo stream, keeps the first two
 * channels, and scales them by gains from the player's volume and balance into stereo floats. The
 * tempo stream frees its source, so the destructor frees only tempo_.
 */
#include "export_stream.h"

#include <algorithm>
#include <cmath>

#include "dj_api.h"
#include "platform_api.h"
#include "settings_reapplication.h"
#include "sound_loader.h"

namespace velmor::engine {

namespace {

// Rounds down: at 44100 Hz, 1500 ms gives 1500 * 44100 / 1000 = 66150 frames.
uint64_t framesOfMs(int64_t ms, uint32_t rate) { return static_cast<uint64_t>(ms) * rate / 1000u; }

}  // namespace

ExportStream::~ExportStream() {
    if (tempo_ != 0) platform().core.BASS_StreamFree(tempo_);
}

int32_t ExportStream::open(const ExportSettings &settings) {
    const Platform &tables = platform();
    int32_t error = DJ_OK;
    const uint32_t source = openDecodingStream(settings.source, error);
    if (source == 0) return DJ_ERR_FILE;
    VpChannelInfo info{};
    const uint64_t length = tables.core.BASS_StreamGetLength(source);
    if (!tables.core.BASS_ChannelGetInfo(source, &info) || info.freq == 0 || info.chans == 0 || length == VP_FAILED_64) {
        // Until the tempo stream exists the source is freed by hand; on later failures tempo_
        // stays set and the destructor frees both.
        tables.core.BASS_StreamFree(source);
        return DJ_ERR_FILE;
    }
    tempo_ = tables.fx.BASS_FX_TempoCreate(source, uint32_t{VP_STREAM_DECODE} | uint32_t{VP_FX_FREESOURCE});
    if (tempo_ == 0) {
        tables.core.BASS_StreamFree(source);
        return DJ_ERR_TEMPO_STREAM;
    }
    rate_ = info.freq;
    channels_ = info.chans;
    if (settings.stretched) {
        // As a load re-applies the player's values to its new tempo stream.
        if (!tables.core.BASS_ChannelSetAttribute(tempo_, VP_ATTRIB_TEMPO_QUALITY, settings.stretchQuality) ||
            !tables.fx.BASS_FX_TempoSet(tempo_, settings.tempoPercent,
                                        rateForSetting(static_cast<float>(rate_), settings.ratePercent),
                                        settings.pitchSemitones))
            return DJ_ERR_TEMPO;
    }
    // Lengths and positions are in bytes of 16-bit samples, two bytes per sample per channel.
    const uint64_t bytesPerFrame = uint64_t{2} * channels_;
    const uint64_t lengthFrames = length / bytesPerFrame;
    const uint64_t from = framesOfMs(settings.fromMs, rate_);
    // An end past the sound is clamped to its length; toMs of 0 or less takes the whole rest.
    const uint64_t to = settings.toMs > 0 ? std::min(lengthFrames, framesOfMs(settings.toMs, rate_)) : lengthFrames;
    if (from >= to) return DJ_ERR_RANGE;
    if (from > 0 && !tables.core.BASS_ChannelSetPosition(tempo_, from * bytesPerFrame)) return DJ_ERR_RANGE;
    const double ratio = tables.fx.BASS_FX_TempoGetRateRatio(tempo_);
    // The section is counted in source frames; dividing by the rate ratio gives output frames,
    // e.g. 441000 frames at ratio 1.05 give 420000. A ratio of 0 or less counts as 1.
    total_ = static_cast<uint64_t>(std::llround(static_cast<double>(to - from) / (ratio > 0.0 ? ratio : 1.0)));
    applyGains(settings);
    return DJ_OK;
}

void ExportStream::applyGains(const ExportSettings &settings) {
    // The channel takes volume 0..100 % and pan -100..100; the mixer's law: each side at the
    // volume, the side away from the pan turned down in proportion.
    const float volume = std::clamp(settings.volumePercent / 100.0f, 0.0f, 1.0f);
    // Balance -50..50 is doubled to the channel's pan range -100..100, then scaled to -1..1.
    const float pan = std::clamp(settings.balance * 2, -100, 100) / 100.0f;
    // Example: volume 80 % and balance 25 give pan 0.5, so left 0.8 * 0.5 = 0.4 and right 0.8 * 1
    // = 0.8.
    gainLeft_ = volume * std::min(1.0f, 1.0f - pan);
    gainRight_ = volume * std::min(1.0f, 1.0f + pan);
}

int64_t ExportStream::read(float *out, uint32_t frames) {
    // Capped by the frames still left, so reading never passes the section's end; once done_
    // reaches total_ every call returns 0.
    frames = static_cast<uint32_t>(std::min<uint64_t>(frames, total_ - done_));
    if (frames == 0) return 0;
    pcm_.resize(std::size_t{frames} * channels_);
    const uint32_t bytesPerFrame = 2 * channels_;
    const uint32_t got = platform().core.BASS_ChannelGetData(tempo_, pcm_.data(), frames * bytesPerFrame);
    if (got == VP_FAILED_32) return -1;
    const uint32_t read = got / bytesPerFrame;
    // Only the first two channels reach the mix; a single one feeds both sides.
    const uint32_t rightIndex = channels_ > 1 ? 1 : 0;
    for (uint32_t i = 0; i < read; ++i) {
        const int16_t *frame = &pcm_[std::size_t{i} * channels_];
        out[2 * i] = frame[0] / 32768.0f * gainLeft_;
        out[2 * i + 1] = frame[rightIndex] / 32768.0f * gainRight_;
    }
    done_ += read;
    if (read == 0) total_ = done_;  // the sound ended before the section did
    return read;
}

}  // namespace velmor::engine
