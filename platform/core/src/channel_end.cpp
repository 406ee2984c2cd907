// A channel's end mark: the sound ends at a given frame of the source's timeline, cut where it
// is decoded (decoder thread, or the caller pulling a decoding channel), so the last frame
// heard is the one before the mark whatever the device holds, and the end is reported when the
// listener hears it (VP_SYNC_END, as at the end of the source). The last few milliseconds fade
// out as a stop's cut does. A tempo stream passes the mark to its source's decoding channel:
// the stretcher then plays out what the source gave up to the mark.
//
// While a mark is set, a source that ends is taken to have ended at the mark: the channel's
// length is not learned from it and a looping channel does not go round.
#include <algorithm>

#include "channel.h"
#include "runtime.h"

namespace velmor::platform {

int32_t Channel::setEnd(uint64_t frame) {
    std::shared_ptr<Channel> upstream;
    if (const VpHandle handle = source_->upstreamChannel()) {
        upstream = runtime().channels.find(handle);
        if (!upstream) return VP_ERROR_HANDLE;
    }
    // A source converted to its device's rate is read in the device's frames, not the source's.
    if (frame != 0 && !upstream && converted_) return VP_ERROR_NOTAVAIL;
    bool stale = false;
    {
        std::lock_guard control(controlMutex_);
        std::lock_guard lock(sourceMutex_);
        stale = endMarked_.load() && ended_.load();  // it stopped at the mark it had
        endMarked_.store(frame != 0);
        if (!upstream) {
            stale = stale || decodedAcross(endAt_, frame);
            endAt_ = frame;
        }
    }
    if (upstream) {
        if (const int32_t result = upstream->setEnd(frame); result != VP_OK) return result;
        stale = stale || upstream->markMovedAcrossReads();
    }
    // What was decoded ahead no longer fits the mark: a channel not playing decodes again from
    // where it stands (one that stopped at its mark goes on from there, not from the start). A
    // playing one keeps its read-ahead: the mark applies from its next move.
    if (!stale || decoding() || playing()) return VP_OK;
    return setPosition(positionFrames());
}

bool Channel::decodedAcross(uint64_t before, uint64_t after) {
    // Caller holds sourceMutex_. Read beyond the new mark, or cut at the old one.
    movedAcross_ = (after != 0 && readAt_ > after) || (before != 0 && before != after && readAt_ >= before);
    return movedAcross_;
}

void Channel::setStartGap(uint64_t frames, uint64_t after) {
    std::lock_guard control(controlMutex_);
    startGap_ = frames;
    startAfter_ = after;
}

int64_t Channel::beforeEnd(int64_t frames) const {
    if (endAt_ == 0) return frames;
    return readAt_ >= endAt_ ? 0 : std::min<int64_t>(frames, static_cast<int64_t>(endAt_ - readAt_));
}

void Channel::fadeToEnd(float *out, int64_t frames) const {
    if (endAt_ == 0) return;
    const uint64_t fade = fadeFrames(rate_);
    const uint64_t fadeFrom = endAt_ > fade ? endAt_ - fade : 0;
    for (int64_t i = 0; i < frames; ++i) {
        const uint64_t at = readAt_ + static_cast<uint64_t>(i);
        if (at < fadeFrom || at >= endAt_) continue;
        const float gain = static_cast<float>(endAt_ - at) / static_cast<float>(fade + 1);
        for (uint32_t c = 0; c < channels_; ++c) out[i * channels_ + c] *= gain;
    }
}

}  // namespace velmor::platform
