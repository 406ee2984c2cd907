// One audio track of a disc as a channel source: 16-bit stereo at 44.1 kHz, read a few sectors
// at a time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "disc.h"
#include "drive.h"
#include "velmor/source.h"

namespace velmor::platform::cd {

// Thread contract: as for every Source (one thread at a time, under the channel's lock).
// Reads fail once the disc has left its drive. With a read speed (multiples of real time) a read
// waits until a drive of that speed would have delivered its sectors.
class TrackSource final : public Source {
public:
    TrackSource(std::shared_ptr<Disc> disc, const TocTrack &track, StreamClaim claim, double readSpeed = 0.0);

    uint32_t sampleRate() const override { return 44100; }
    uint32_t channelCount() const override { return 2; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM_CD; }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;
    int64_t lengthFrames() const override;

private:
    bool fillBuffer();
    void keepPace(uint32_t sector);

    std::shared_ptr<Disc> disc_;
    const TocTrack track_;
    StreamClaim claim_;
    uint64_t position_ = 0;           // next frame, counted from the track's start
    std::vector<int16_t> buffer_;     // whole sectors from bufferFirstFrame_
    uint64_t bufferFirstFrame_ = 0;
    uint64_t bufferFrames_ = 0;
    const double readSpeed_;
    std::optional<std::chrono::steady_clock::time_point> paceStart_;  // when paceSector_ was due
    uint32_t paceSector_ = 0;
};

}  // namespace velmor::platform::cd
