/*
 * Keeps the newest upstream frames in a ring indexed by absolute source frame, so a read after a
 * rewind replays them before anything new is pulled. keptEnd_ always equals the upstream's
 * position; next_ falls behind it only while replaying, and the upstream is read only once next_
 * has caught up.
 */
#include "rewindable_reader.h"

#include <algorithm>
#include <cstring>

namespace velmor::platform::fx {

RewindableReader::RewindableReader(FrameReader &upstream, uint32_t channels, int64_t keptFrames)
    : upstream_(upstream), channels_(channels), capacity_(static_cast<uint64_t>(keptFrames)),
      kept_(static_cast<size_t>(keptFrames) * channels) {}

void RewindableReader::restart(uint64_t frame) {
    keptEnd_ = next_ = frame;
    keptCount_ = paddingStep_ = 0;
}

int64_t RewindableReader::read(float *out, int64_t frames) {
    if (next_ < keptEnd_) {
        // Replaying: in at most two pieces of the ring.
        int64_t done = 0;
        while (done < frames && next_ < keptEnd_) {
            // Frames left before the ring wraps: with capacity 8 and next_ at 14 (slot 6), two
            // frames are copied before the next piece starts at slot 0.
            const uint64_t inRing = capacity_ - next_ % capacity_;
            const auto n = static_cast<int64_t>(std::min<uint64_t>({static_cast<uint64_t>(frames - done), keptEnd_ - next_, inRing}));
            std::memcpy(out + done * channels_, slot(next_), static_cast<size_t>(n) * channels_ * sizeof(float));
            done += n;
            next_ += static_cast<uint64_t>(n);
        }
        return done;
    }
    const int64_t got = upstream_.read(out, frames);
    if (got <= 0) return got;
    keep(out, got);
    next_ = keptEnd_;
    return got;
}

void RewindableReader::keep(const float *frames, int64_t count) {
    // Only the last `capacity_` frames of a long read can stay.
    const auto skip = static_cast<int64_t>(std::max<uint64_t>(static_cast<uint64_t>(count), capacity_) - capacity_);
    keptEnd_ += static_cast<uint64_t>(skip);
    for (int64_t at = skip; at < count;) {
        const uint64_t inRing = capacity_ - keptEnd_ % capacity_;
        const auto n = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(count - at), inRing));
        std::memcpy(slot(keptEnd_), frames + at * channels_, static_cast<size_t>(n) * channels_ * sizeof(float));
        at += n;
        keptEnd_ += static_cast<uint64_t>(n);
    }
    keptCount_ = std::min(capacity_, keptCount_ + static_cast<uint64_t>(count));
}

bool RewindableReader::rewind(uint64_t frame) {
    // Kept frames run from keptEnd_ - keptCount_ up to keptEnd_. A frame equal to keptEnd_ is
    // allowed and sends the next read to the upstream.
    if (frame > keptEnd_ || keptEnd_ - frame > keptCount_) return false;
    next_ = frame;
    paddingStep_ = 0;
    return true;
}

void RewindableReader::pad(float *out, int64_t frames) {
    if (keptCount_ == 0) {
        std::fill(out, out + frames * channels_, 0.0f);
        return;
    }
    // A back-and-forth cycle that does not repeat its ends: with 3 kept frames the cycle is 4 and
    // the frames back go 0, 1, 2, 1, 0, and so on. With one kept frame the cycle is 1, which
    // repeats that frame.
    const uint64_t cycle = std::max<uint64_t>(1, 2 * keptCount_ - 2);
    for (int64_t f = 0; f < frames; ++f) {
        const uint64_t step = paddingStep_++ % cycle;
        const uint64_t back = step < keptCount_ ? step : cycle - step;  // frames back from the last
        std::memcpy(out + f * channels_, slot(keptEnd_ - 1 - back), channels_ * sizeof(float));
    }
}

}  // namespace velmor::platform::fx
