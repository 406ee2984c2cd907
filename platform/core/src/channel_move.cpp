// A seek while the channel is heard, made as a replacement (channel_replace.cpp): what the
// device plays within about one period is kept, the source moves to the new position, and the
// new sound is written from the cut on, cross-faded out of the old over 5 ms. Nothing goes
// silent: the old sound plays on until the new one takes over.
//
// The decoder thread makes the move, at its raised priority, for the caller, which waits for
// its answer holding controlMutex_ (so the channel's state cannot change under it, and a
// failed seek is reported as before). Where no replacement can be made (not heard, the end
// would be reached before the cut, too many cuts queued) the caller moves the old way: fade
// out, take the consumer side over, move, fill, play on.
//
// Positions: from the call on, the channel reports the target; the mixer restarts its count at
// the cut (the target plus the frames played since) and only then lets the held target go.
#include <chrono>
#include <thread>

#include "channel.h"
#include "device.h"
#include "runtime.h"

namespace velmor::platform {

namespace {

// How long a caller waits for the decoder thread before moving the old way. The decoder runs
// every few milliseconds; this only bounds a decoder that is gone (the runtime shutting down).
constexpr auto kMoveWait = std::chrono::seconds(2);
constexpr uint64_t kFrameBits = (uint64_t{1} << 48) - 1;

}  // namespace

Channel::Move Channel::moveWhileHeard(uint64_t frame) {
    // Caller holds controlMutex_.
    if (!ring_ || !playing() || !heard_.load() || ended_.load() || !runtime().hasDecoder() || frame > kFrameBits)
        return Move::Refused;
    if (++moveTag_ == 0) moveTag_ = 1;
    const uint64_t held = (uint64_t{moveTag_} << 48) | frame;
    held_.store(held, std::memory_order_release);
    moveTo_ = frame;
    Move answer = Move::Refused;
    if (runtime().onDecoderThread()) {
        std::lock_guard lock(sourceMutex_);
        answer = moveAhead(frame);
    } else {
        moveState_.store(kMoveAsked, std::memory_order_release);
        runtime().wakeDecoder();
        const auto deadline = std::chrono::steady_clock::now() + kMoveWait;
        for (;;) {
            const uint32_t state = moveState_.load(std::memory_order_acquire);
            if (state == kMoveAnswered) {
                answer = moveAnswer_;
                break;
            }
            uint32_t asked = kMoveAsked;
            if (state == kMoveAsked && std::chrono::steady_clock::now() >= deadline &&
                moveState_.compare_exchange_strong(asked, kMoveNone))
                break;  // never taken: Refused
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        moveState_.store(kMoveNone, std::memory_order_release);
    }
    // Not made: a move the old way follows, which sets the position itself, or the seek failed.
    if (answer != Move::Made) {
        uint64_t expected = held;
        held_.compare_exchange_strong(expected, 0);
    }
    return answer;
}

void Channel::takeMoveRequest() {
    // Decoder thread: the caller waits holding controlMutex_.
    uint32_t asked = kMoveAsked;
    if (!moveState_.compare_exchange_strong(asked, kMoveTaken, std::memory_order_acq_rel)) return;
    {
        std::lock_guard lock(sourceMutex_);
        moveAnswer_ = moveAhead(moveTo_);
    }
    moveState_.store(kMoveAnswered, std::memory_order_release);
}

Channel::Move Channel::moveAhead(uint64_t frame) {
    // Caller holds sourceMutex_; the thread that asked for the move holds controlMutex_.
    if (!playing() || ended_.load() || cuts_.full()) return Move::Refused;
    const auto began = std::chrono::steady_clock::now();
    lastReplace_ = began;
    const uint64_t written = ring_->writeIndex();
    const uint64_t cut = agreeCut(ring_->readIndex() + framesAhead(replaceLeadMs(true)));
    // The end decoded before the cut may be reached by the mixer before the move is made.
    if (cut >= written && sourceEnded_.load()) {
        openGate(cut);
        return Move::Refused;
    }
    // A decoder that fell behind has nothing written at the cut yet: the move begins there.
    const uint64_t at = std::min(cut, written);
    keepCrossfade(at);
    // Without a fade of the source's own: the cross-fade joins the two sounds.
    if (!reader_.rewind(frame)) {
        crossfadeLength_ = 0;
        openGate(cut);
        return Move::Failed;
    }
    warmEffects(at);
    ring_->truncate(at);
    replayFrom_ = replayEnd_ = 0;
    pushCut(at, true, frame, held_.load(std::memory_order_relaxed));
    sourceAt(frame);
    sourceEnded_.store(false, std::memory_order_release);
    writeFirstFrames(at);
    openGate(cut);
    tookReplace(true, began);
    return Move::Made;
}

}  // namespace velmor::platform
