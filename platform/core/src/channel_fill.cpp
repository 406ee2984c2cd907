// The producer side of a channel: the decoder thread filling the ring, and callers pulling a
// decoding channel. Both run under sourceMutex_.
#include <algorithm>

#include "channel.h"
#include "runtime.h"

namespace velmor::platform {

namespace {
constexpr uint64_t kMinRead = 256;  // frames: smaller gaps wait for the next round
}

void Channel::fill() {
    if (moveState_.load(std::memory_order_acquire) == kMoveAsked) takeMoveRequest();
    if (pendingReplace_.load(std::memory_order_acquire)) replacePending();
    std::lock_guard lock(sourceMutex_);
    fillLocked();
}

void Channel::fillLocked(uint64_t upTo) {
    if (!ring_) return;
    if (!replayDry(upTo)) return;
    const bool looping = flags_.load() & VP_SAMPLE_LOOP;
    if (sourceEnded_.load()) {
        // The loop flag came after the source ended: go on from the start, unless the mixer
        // has already stopped at the seam.
        if (!looping || !endIsTheSources() || ended_.load() || !seekSource(0)) return;
        sourceEnded_.store(false);
    }
    uint64_t sinceSeam = 1;  // a source that yields nothing right after a seam does not loop
    for (;;) {
        uint64_t space = ring_->space();
        uint64_t minRead = kMinRead;
        if (const uint64_t ahead = reader_.readAheadFrames(); ahead > 0) {
            const uint64_t held = ring_->capacity() - space;
            space = held < ahead ? std::min(space, ahead - held) : 0;
            // Keeps more than half the read-ahead decoded, which is what readyFor() asks.
            minRead = std::max<uint64_t>(1, std::min(minRead, ahead / 4));
        }
        const uint64_t toLimit = upTo > ring_->writeIndex() ? upTo - ring_->writeIndex() : 0;
        if (toLimit < space) {
            space = toLimit;  // exactly to the limit, however little
            minRead = 1;
        }
        if (space < minRead || space == 0) return;
        const int64_t want = static_cast<int64_t>(std::min<uint64_t>(space, scratch_.size() / channels_));
        const int64_t got = readSource(scratch_.data(), want);
        if (got > 0) {
            keepDry(scratch_.data(), got);
            markPasses(ring_->writeIndex(), got);
            writeFrames(got);
            sourceGave(got);
            sinceSeam += static_cast<uint64_t>(got);
            continue;
        }
        if (got == 0 && beforeEnd(1) > 0 && reader_.stalled()) return;  // waiting for data, not at the end
        if (!seams_.push(ring_->writeIndex())) return;  // too many seams ahead: later
        if (endIsTheSources()) sourceEndedHere();
        if (got == 0 && (flags_.load() & VP_SAMPLE_LOOP) && endIsTheSources() && sinceSeam > 0 && seekSource(0)) {
            sinceSeam = 0;
            continue;
        }
        sourceEnded_.store(true);
        return;
    }
}

void Channel::effectsChanged() {
    // A channel not heard yet (or paused, or stopped) decodes again from where it stands, so
    // what it plays next has the new effects from its first frame, and the effects start with
    // nothing in their memory. One being heard replaces its read-ahead from about one device
    // period on, its source's frames going through the new effects again.
    if (decoding() || ended_.load()) return;
    {
        std::unique_lock control(controlMutex_);
        if (ended_.load()) return;
        if (playing() && heard_.load()) {
            control.unlock();
            replaceSoon(false);
            return;
        }
    }
    effects_.restart(ringRate_, channels_);
    dropUnheard();
}

bool Channel::readyFor(uint32_t deviceFrames, uint32_t deviceRate) {
    if (!ring_ || state_.load() != PlayState::Playing || fadeOutDone_.load() || sourceEnded_.load() ||
        source_->stalled())
        return true;
    const double ratio = ringStep(mixValues_.freq, deviceRate);
    uint64_t needed = static_cast<uint64_t>(deviceFrames * ratio) + 2;
    needed = std::min(needed, ring_->capacity() / 2);
    if (const uint64_t ahead = reader_.readAheadFrames(); ahead > 0) needed = std::min(needed, ahead / 2);
    // Up to a replacement's fence only: beyond it, the frames are being made again.
    const uint64_t gate = gate_.load(std::memory_order_acquire);
    const uint64_t readable = gate & kFenced ? std::min(ring_->published(), gate & ~kFenced) : ring_->published();
    return readable >= ring_->readIndex() + needed;
}

int64_t Channel::readDecoded(float *out, int64_t frames) {
    std::lock_guard lock(sourceMutex_);
    int64_t total = 0;
    bool restarted = false;
    while (total < frames && !decodedEnd_) {
        const int64_t got = readSource(out + total * channels_, frames - total);
        if (got > 0) {
            effects_.process(out + total * channels_, static_cast<uint32_t>(got));
            total += got;
            played_.fetch_add(static_cast<uint64_t>(got));
            sourceGave(got);
            restarted = false;
            continue;
        }
        if (got == 0 && beforeEnd(1) > 0 && source_->stalled()) break;  // a short read: the data has not come yet
        if (endIsTheSources()) sourceEndedHere();
        runtime().post({handle_, VP_SYNC_END, 0});
        if (got == 0 && !restarted && (flags_.load() & VP_SAMPLE_LOOP) && endIsTheSources() && seekSource(0)) {
            restarted = true;
            positionSeq_.fetch_add(1);
            seekTarget_.store(0);
            played_.store(0);
            positionSeq_.fetch_add(1);
            continue;
        }
        decodedEnd_ = true;
        ended_.store(true);
    }
    return total;
}

}  // namespace velmor::platform
