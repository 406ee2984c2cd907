/*
 * Plays one track of a Disc as a 44.1 kHz stereo Source, reading up to 16 sectors at a time into
 * an int16 buffer and converting samples to floats. read() serves frames from the buffer while
 * position_ lies inside it, and otherwise calls fillBuffer. fillBuffer reads from the sector that
 * contains position_, so a seek into the middle of a sector reads that whole sector. With a read
 * speed, keepPace delays each fill until a drive of that speed would have reached the sector.
 */
#include "track_source.h"

#include <algorithm>
#include <thread>

namespace velmor::platform::cd {

namespace {
// About 0.2 s per read: few enough calls to keep a drive streaming, small enough to start fast.
constexpr uint32_t kSectorsPerRead = 16;
// Maps the 16-bit range -32768..32767 onto -1 up to just under 1.
constexpr float kSampleScale = 1.0f / 32768.0f;
}  // namespace

// 16 sectors × 588 frames × 2 channels = 18816 samples.
TrackSource::TrackSource(std::shared_ptr<Disc> disc, const TocTrack &track, StreamClaim claim, double readSpeed)
    : disc_(std::move(disc)), track_(track), claim_(std::move(claim)),
      buffer_(static_cast<size_t>(kSectorsPerRead) * kSectorFrames * 2), readSpeed_(readSpeed) {}

int64_t TrackSource::lengthFrames() const { return static_cast<int64_t>(track_.sectors) * kSectorFrames; }

bool TrackSource::seek(uint64_t frame) {
    // A seek to exactly the track's end is accepted, and the next read then returns 0.
    if (frame > static_cast<uint64_t>(lengthFrames())) return false;
    position_ = frame;
    paceStart_.reset();  // a seek starts the pace again from where it lands
    return true;
}

void TrackSource::keepPace(uint32_t sector) {
    if (readSpeed_ <= 0.0) return;
    const auto now = std::chrono::steady_clock::now();
    // The first fill after construction or a seek, or any move backwards, only records the time
    // and sector and does not wait.
    if (!paceStart_ || sector < paceSector_) {
        paceStart_ = now;
        paceSector_ = sector;
        return;
    }
    // At 8x, a sector 160 past paceSector_ is due 160 / (75 × 8) ≈ 0.27 s after paceStart_; if
    // that moment has passed, sleep_until returns at once.
    const std::chrono::duration<double> due((sector - paceSector_) / (static_cast<double>(kSectorsPerSecond) * readSpeed_));
    std::this_thread::sleep_until(*paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(due));
}

bool TrackSource::fillBuffer() {
    const auto sector = static_cast<uint32_t>(position_ / kSectorFrames);
    keepPace(sector);
    // Near the end of the track fewer sectors are read, such as 5 when 5 remain; read() only calls
    // this while position_ is below the length, so at least one sector remains.
    const uint32_t count = std::min(kSectorsPerRead, track_.sectors - sector);
    if (!disc_->readAudio(track_.startSector + static_cast<int32_t>(sector), count, buffer_.data())) return false;
    bufferFirstFrame_ = static_cast<uint64_t>(sector) * kSectorFrames;
    bufferFrames_ = static_cast<uint64_t>(count) * kSectorFrames;
    return true;
}

int64_t TrackSource::read(float *out, int64_t frames) {
    const auto length = static_cast<uint64_t>(lengthFrames());
    int64_t done = 0;
    while (done < frames && position_ < length) {
        const bool buffered = position_ >= bufferFirstFrame_ && position_ < bufferFirstFrame_ + bufferFrames_;
        // A failure after some frames were delivered returns those frames, so the -1 comes on the
        // next call.
        if (!buffered && !fillBuffer()) return done > 0 ? done : -1;
        const uint64_t offset = position_ - bufferFirstFrame_;
        const auto take = static_cast<int64_t>(
            std::min<uint64_t>(bufferFrames_ - offset, static_cast<uint64_t>(frames - done)));
        // Samples are interleaved stereo, so a frame offset is doubled.
        const int16_t *samples = buffer_.data() + offset * 2;
        float *target = out + done * 2;
        for (int64_t i = 0; i < take * 2; ++i) target[i] = static_cast<float>(samples[i]) * kSampleScale;
        done += take;
        position_ += static_cast<uint64_t>(take);
    }
    return done;
}

}  // namespace velmor::platform::cd
