// A channel's loop region: the source goes round [from, to) on the producer side (decoder
// thread, or the caller pulling a decoding channel), so the seam is sample-accurate and nothing
// is missing there; a short cross-fade joins what follows the region's end to its start.
//
// The frames given keep counting on across the seams (the unrolled timeline): a tempo stream
// over a looping decoding channel sees one unbroken source, so its stretcher and its map of
// positions run on undisturbed. Positions reported fold back into the region, and the frames
// where a pass begins are marked in the ring, so the mixer raises VP_SYNC_LOOP when each is heard.
#include <algorithm>

#include "channel.h"
#include "runtime.h"

namespace velmor::platform {

namespace {
constexpr uint32_t kSeamFadeMs = 5;
}

int32_t Channel::setLoop(uint64_t from, uint64_t to) {
    const bool looping = to > from;
    const int64_t length = lengthFrames();
    if (length >= 0) to = std::min(to, static_cast<uint64_t>(length));
    if (looping && to <= from) return VP_ERROR_POSITION;  // starts at or past the end
    std::shared_ptr<Channel> upstream;
    if (const VpHandle handle = source_->upstreamChannel()) {
        upstream = runtime().channels.find(handle);
        if (!upstream) return VP_ERROR_HANDLE;
    }
    // A source converted to its device's rate is not taken round yet (the region is in the
    // source's frames, the conversion's frames come out at the device's rate).
    if (looping && !upstream && converted_) return VP_ERROR_NOTAVAIL;
    uint64_t heard = 0;
    {
        std::lock_guard control(controlMutex_);
        heard = positionFrames();
        std::lock_guard lock(sourceMutex_);
        loopFrom_.store(looping ? from : 0);
        loopTo_.store(looping ? to : 0);
        readsLoop_ = looping && !upstream;
        const int64_t fade = std::max<int64_t>(1, int64_t{rate_} * kSeamFadeMs / 1000);
        if (readsLoop_) seamTail_.resize(static_cast<size_t>(fade) * channels_);
        seamTailFrames_ = 0;
        seamFadeAt_ = fade;
    }
    if (upstream) {
        if (const int32_t result = upstream->setLoop(from, to); result != VP_OK) return result;
    }
    // The timeline starts again where it is heard, unrolled from there: at the region's start,
    // or (the loop ended) where the last pass was heard.
    return setPosition(looping ? from : heard);
}

void Channel::passesFrom(uint64_t since) {
    // The first pass beginning after the last frame kept before the cut (the source's own map).
    decodedSinceMove_ = since;
    const uint64_t from = loopFrom_.load(), to = loopTo_.load();
    if (to <= from || decodeFrom_ > to) {
        nextPass_ = 0;
        return;
    }
    const uint64_t last = since == 0 ? 0 : reader_.positionOf(decodeFrom_, since - 1);
    nextPass_ = since == 0 || last < to ? to : to + ((last - to) / (to - from) + 1) * (to - from);
}

bool Channel::readFromUnrolled(uint64_t frame) {
    // Under sourceMutex_, the region read here: the source goes where the frame folds to, and
    // the frames given count on from it. No seam's cross-fade is under way there (a cut's
    // cross-fade joins what was read before).
    const uint64_t at = folded(frame, decodeFrom_);
    if (frame < decodeFrom_ || !reader_.seek(at)) return false;
    readAt_ = at;
    seamFadeAt_ = static_cast<int64_t>(seamTail_.size() / channels_);
    passesFrom(frame - decodeFrom_);
    return true;
}

int32_t Channel::takeBackDecoded(uint64_t frame) {
    if (!decoding()) return VP_ERROR_NOTAVAIL;
    if (loopTo_.load() <= loopFrom_.load()) return setPosition(frame);
    std::lock_guard control(controlMutex_);
    std::lock_guard lock(sourceMutex_);
    if (!readsLoop_ || endAt_ != 0 || frame < decodeFrom_ || frame - decodeFrom_ > decodedSinceMove_)
        return VP_ERROR_POSITION;
    if (!readFromUnrolled(frame)) return VP_ERROR_POSITION;
    decodedEnd_ = false;
    ended_.store(false);
    positionSeq_.fetch_add(1);
    played_.store(frame - seekTarget_.load());
    positionSeq_.fetch_add(1);
    return VP_OK;
}

void Channel::sourceMoved(uint64_t frame) {
    readAt_ = frame;
    seamFadeAt_ = static_cast<int64_t>(seamTail_.size() / channels_);
    const uint64_t from = loopFrom_.load(), to = loopTo_.load();
    nextPass_ = to > from && frame <= to ? to : 0;
}

uint64_t Channel::folded(uint64_t frame, uint64_t base) const {
    const uint64_t from = loopFrom_.load(std::memory_order_relaxed), to = loopTo_.load(std::memory_order_relaxed);
    if (to <= from || base > to || frame < to) return frame;
    return from + (frame - to) % (to - from);
}

int64_t Channel::readSource(float *out, int64_t frames) {
    const uint64_t to = loopTo_.load();
    const bool inLoop = readsLoop_ && readAt_ <= to;
    if (inLoop && readAt_ == to && !startPass()) return 0;
    const int64_t want = inLoop ? std::min<int64_t>(frames, static_cast<int64_t>(to - readAt_)) : beforeEnd(frames);
    if (want == 0) return 0;  // at the end mark
    const int64_t got = reader_.read(out, want);
    if (got == 0 && inLoop && !reader_.stalled() && readAt_ > loopFrom_.load()) {
        // The source ended before the region did: its end is the seam.
        readAt_ = to;
        return readSource(out, frames);
    }
    if (got <= 0) return got;
    if (!inLoop) fadeToEnd(out, got);
    readAt_ += static_cast<uint64_t>(got);
    crossfadeSeam(out, got);
    return got;
}

// At the region's end: keeps what follows it for the cross-fade and goes back to its start.
bool Channel::startPass() {
    const int64_t fade = static_cast<int64_t>(seamTail_.size() / channels_);
    int64_t tail = 0;
    while (tail < fade) {
        const int64_t got = reader_.read(seamTail_.data() + tail * channels_, fade - tail);
        if (got <= 0) break;
        tail += got;
    }
    if (!reader_.seek(loopFrom_.load())) return false;
    readAt_ = loopFrom_.load();
    seamTailFrames_ = tail;
    seamFadeAt_ = 0;
    return true;
}

void Channel::crossfadeSeam(float *out, int64_t frames) {
    const int64_t fade = static_cast<int64_t>(seamTail_.size() / channels_);
    for (int64_t i = 0; i < frames && seamFadeAt_ < fade; ++i, ++seamFadeAt_) {
        const float in = static_cast<float>(seamFadeAt_ + 1) / static_cast<float>(fade + 1);
        const float *tail = seamTail_.data() + seamFadeAt_ * channels_;
        for (uint32_t c = 0; c < channels_; ++c) {
            float &sample = out[i * channels_ + c];
            sample = sample * in + (seamFadeAt_ < seamTailFrames_ ? tail[c] * (1.0f - in) : 0.0f);
        }
    }
}

void Channel::markPasses(uint64_t firstIndex, int64_t frames) {
    const uint64_t length = loopTo_.load() - loopFrom_.load();
    if (nextPass_ == 0 || length == 0 || frames <= 0) return;
    // The unrolled source frame of the i-th frame just read (a tempo stream's own map).
    auto at = [&](int64_t i) { return reader_.positionOf(decodeFrom_, decodedSinceMove_ + static_cast<uint64_t>(i)); };
    while (at(frames - 1) >= nextPass_) {
        int64_t low = 0, high = frames - 1;
        while (low < high) {
            const int64_t middle = (low + high) / 2;
            if (at(middle) >= nextPass_) high = middle;
            else low = middle + 1;
        }
        passMarks_.push(firstIndex + static_cast<uint64_t>(low));
        nextPass_ += length;
    }
}

}  // namespace velmor::platform
