// Levels, sample data and FFT data.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exports/lookup.h"
#include "pcm16.h"
#include "exports/record_calls.h"
#include "spectrum.h"

using namespace velmor::platform;

namespace {

// `frames` frames of the channel: what it last played, or, for a decoding channel, the next
// frames decoded (consumed). Returns the frames delivered.
uint32_t takeFrames(Channel &channel, float *out, uint32_t frames) {
    // A decoding channel has no playback history, so the frames come from the decoder, which moves
    // its position on.
    if (channel.decoding()) {
        const int64_t got = channel.readDecoded(out, frames);
        // A zero or negative read counts as nothing delivered.
        return got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    // The playback history holds at most History::kFrames frames, so larger requests are cut.
    frames = std::min(frames, History::kFrames);
    channel.latestPlayed(out, frames);
    return frames;
}

uint32_t fftData(Channel &channel, float *out, uint32_t kind) {
    static constexpr uint32_t kSizes[] = {512, 1024, 2048};
    // kind 0, 1 or 2 picks 512, 1024 or 2048 points; anything larger fails.
    if (kind > 2) return fail(VP_ERROR_ILLPARAM, kAllOnes32);
    const uint32_t size = kSizes[kind];
    const uint32_t chans = channel.channels();
    // Zero-filled, so a short read leaves silence at the end of the window.
    std::vector<float> frames(static_cast<size_t>(size) * chans, 0.0f);
    takeFrames(channel, frames.data(), size);
    std::vector<float> mono(size);
    for (uint32_t i = 0; i < size; ++i) {
        float sum = 0;
        for (uint32_t c = 0; c < chans; ++c) sum += frames[static_cast<size_t>(i) * chans + c];
        // Channels are averaged into one signal before the transform.
        mono[i] = sum / static_cast<float>(chans);
    }
    if (!fftMagnitudes(mono.data(), size, out)) return fail(VP_ERROR_UNKNOWN, kAllOnes32);
    // Bytes of magnitudes, half the transform size in floats, e.g. 1024 points give 512 floats,
    // 2048 bytes.
    return succeed(size / 2 * static_cast<uint32_t>(sizeof(float)));
}

uint32_t playedSampleData(Channel &channel, void *buffer, uint32_t length) {
    const uint32_t frames = std::min(length / channel.bytesPerFrame(), History::kFrames);
    std::vector<float> played(static_cast<size_t>(frames) * channel.channels());
    channel.latestPlayed(played.data(), frames);  // one snapshot, so the frames are consecutive
    floatToPcm16(played.data(), static_cast<int16_t *>(buffer), played.size());
    return succeed(frames * channel.bytesPerFrame());
}

uint32_t decodedSampleData(Channel &channel, void *buffer, uint32_t length) {
    // Decoded and converted a block at a time on the stack: no allocation per call.
    constexpr uint32_t kBlockSamples = 4096;
    const uint32_t chans = channel.channels();
    // e.g. 2 channels give 2048 frames per block; more than 4096 channels give 0 and fail.
    const uint32_t blockFrames = kBlockSamples / chans;
    if (blockFrames == 0) return fail(VP_ERROR_FORMAT, kAllOnes32);
    float block[kBlockSamples];
    const uint32_t wanted = length / channel.bytesPerFrame();
    auto *pcm = static_cast<int16_t *>(buffer);
    uint32_t done = 0;
    while (done < wanted) {
        const int64_t got = channel.readDecoded(block, std::min(wanted - done, blockFrames));
        // Stops at the end of the stream or on a failed read, returning what was converted so far.
        if (got <= 0) break;
        floatToPcm16(block, pcm + static_cast<size_t>(done) * chans, static_cast<size_t>(got) * chans);
        done += static_cast<uint32_t>(got);
    }
    return succeed(done * channel.bytesPerFrame());
}

uint32_t sampleData(Channel &channel, void *buffer, uint32_t length) {
    return channel.decoding() ? decodedSampleData(channel, buffer, length)
                              : playedSampleData(channel, buffer, length);
}

}  // namespace

extern "C" {

VP_EXPORT uint32_t BASS_ChannelGetLevel(VpHandle handle) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        if (auto level = recordingLevel(handle)) return *level;
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes32;
        if (!channel->decoding() && !channel->playing()) return succeed(0u);
        const uint32_t chans = channel->channels();
        // e.g. 882 frames at 44100 Hz; at least one frame at very low rates.
        const uint32_t window = std::max(1u, channel->rate() / 50);  // 20 ms
        std::vector<float> frames(static_cast<size_t>(window) * chans);
        const uint32_t got = takeFrames(*channel, frames.data(), window);
        float left = 0, right = 0;
        for (uint32_t i = 0; i < got; ++i) {
            const float *f = &frames[static_cast<size_t>(i) * chans];
            left = std::max(left, std::fabs(f[0]));
            // A mono channel reports its one peak on both sides.
            right = std::max(right, std::fabs(chans > 1 ? f[1] : f[0]));
        }
        // Peaks are clamped to 1 and scaled to 0..32768, left in the low 16 bits and right in the
        // high 16.
        auto level = [](float peak) { return static_cast<uint32_t>(std::lround(std::min(peak, 1.0f) * 32768.0f)); };
        return succeed(level(left) | level(right) << 16);
    });
}

VP_EXPORT uint32_t BASS_ChannelGetData(VpHandle handle, void *buffer, uint32_t length) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return kAllOnes32;
        if (!buffer) return fail(VP_ERROR_ILLPARAM, kAllOnes32);
        // The top bit of length selects FFT data, and the remaining bits choose its size.
        if (length & 0x80000000u) return fftData(*channel, static_cast<float *>(buffer), length & 0x7FFFFFFFu);
        return sampleData(*channel, buffer, length);
    });
}

}  // extern "C"
