/*
 * Converts the stretch from seconds to frames, clamps it to a known stream length and seeks the
 * channel there. Blocks of decoded frames then feed a BpmDetector, with progress reported as a
 * percentage. Detection runs once reading stops.
 */
#include "bpm_scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "velmor/source.h"

namespace velmor::platform::fx {

namespace {

constexpr int64_t kBlockFrames = 8192;

}  // namespace

float scanBpm(VpHandle channel, const BpmStretch &stretch, const BpmRange &range, VpBpmProgressProc *progress,
              int32_t *error) {
    const Source *decoder = channelSource(channel);
    if (!decoder) {
        *error = VP_ERROR_HANDLE;
        return -1.0f;
    }
    const uint32_t rate = decoder->sampleRate(), channels = decoder->channelCount();
    const int64_t length = decoder->lengthFrames();
    if (rate == 0 || channels == 0) {
        *error = VP_ERROR_FORMAT;
        return -1.0f;
    }
    const auto first = static_cast<int64_t>(stretch.startSeconds * rate);
    // The clamp keeps a huge end time from overflowing the int64 conversion. A negative (unknown)
    // length leaves the end unclamped.
    int64_t last = static_cast<int64_t>(std::min(stretch.endSeconds * rate, 9.0e18));
    if (length >= 0) last = std::min(last, length);
    if (length >= 0 && first >= length) {
        *error = VP_ERROR_POSITION;
        return -1.0f;
    }
    // The position passed is frames times channels times 2: frame 44100 of a stereo stream becomes
    // 176400.
    if (!BASS_ChannelSetPosition(channel, static_cast<uint64_t>(first) * channels * 2)) {
        *error = static_cast<int32_t>(BASS_ErrorGetCode());
        return -1.0f;
    }

    BpmDetector detector(rate, channels);
    std::vector<float> block(static_cast<size_t>(kBlockFrames * channels));
    for (int64_t at = first; at < last;) {
        const int64_t got = readDecodingChannel(channel, block.data(), std::min(kBlockFrames, last - at));
        // A short or failed read ends the loop, and detection still runs on what was added.
        if (got <= 0) break;
        detector.add(block.data(), got);
        at += got;
        if (progress) progress(channel, static_cast<float>(100.0 * (at - first) / std::max<int64_t>(1, last - first)));
    }
    if (progress) progress(channel, 100.0f);
    return detector.detect(range);
}

}  // namespace velmor::platform::fx
