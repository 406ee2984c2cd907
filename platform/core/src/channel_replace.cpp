// Replacing what a channel decoded ahead while it is heard: a tempo, pitch or rate, an effect or
// its parameters changed, and the listener should hear it within about one device period, not
// after the ring has played out.
//
// The mixer and the producer agree where the new sound starts through `gate_`, without either
// waiting for the other. Before each pass the mixer raises the gate to the last ring index the
// pass can read (a claim) and reads no further. A replacement sets the gate, by compare-and-swap,
// to a fence at the later of the point it wants (what the output renders in one go, ahead of
// what was played) and the mixer's claim: from then on the mixer reads nothing at or beyond the
// fence, and nothing it has read, or may still read in a pass under way, lies there. The
// decoder thread makes the replacement (asked by the caller that made the change): it takes
// the ring back to the fence, makes the sound again from there, cross-fades the first frames
// out of the old ones it saved, writes them, opens the gate and goes on with the rest. A mixer that reaches the fence before it opens underruns there as it would on a
// late decoder (a virtual output waits for it, through readyFor).
//
// What is made again: the source from the frame at the fence (Source::takeBack) when its sound
// changed, or only the effects over the source's frames kept for that (`dry_`). Either way the
// effects start afresh, warmed up on the frames before the fence, so their memory (an echo, a
// filter's state) is what it was there.
//
// A loop region does not stop a replacement: the source goes back to the cut's place on the
// unrolled timeline (folded into the region where the region is read here), and the passes
// marked beyond the cut are marked again as the new sound is written. The mixer learns of each
// cut through `cuts_`: at its frame it drops the seams and pass marks queued for the frames
// replaced.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "channel.h"
#include "device.h"
#include "runtime.h"

namespace velmor::platform {

namespace {

// How far beyond what the output renders in one go the fence goes: the mixer's pass in
// progress, plus the time the replacement takes to write its first frames (measured on each,
// see replaceMs_).
constexpr double kCutAheadMs = 3.0;
// Written before the gate opens, beyond the cross-fade: the decoder thread takes over from there.
constexpr double kFirstWriteMs = 10.0;
// Frames before the fence the fresh effects run over, to hold what the old ones held.
constexpr uint32_t kWarmMs = 200;
// The least time between two replacements of one channel; changes in between are gathered.
constexpr auto kReplaceGap = std::chrono::milliseconds(20);
constexpr uint32_t kPendingEffects = 1, kPendingSource = 2;

}  // namespace

uint64_t Channel::framesAhead(double milliseconds) {
    const uint32_t deviceRate = device_->rate();
    const double ratio = ringStep(attributes_.valuesAt(clock()).freq, deviceRate);
    const uint32_t burst = std::max(device_->mixer().periodFrames(), device_->burstFrames());
    const double deviceFrames = burst + milliseconds * deviceRate / 1000.0;
    return static_cast<uint64_t>(std::ceil(deviceFrames * ratio)) + 2;
}

uint64_t Channel::agreeCut(uint64_t earliest) {
    uint64_t gate = gate_.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t cut = std::max(earliest, gate & ~kFenced);
        if (gate_.compare_exchange_weak(gate, cut | kFenced, std::memory_order_acq_rel, std::memory_order_acquire))
            return cut;
    }
}

uint64_t Channel::claimUpTo(uint64_t want) noexcept {
    uint64_t gate = gate_.load(std::memory_order_acquire);
    for (;;) {
        if (gate & kFenced) return gate & ~kFenced;
        if (gate >= want) return gate;
        if (gate_.compare_exchange_weak(gate, want, std::memory_order_acq_rel, std::memory_order_acquire)) return want;
    }
}

double Channel::replaceLeadMs(bool sourceChanged) const { return kCutAheadMs + replaceMs_[sourceChanged]; }

void Channel::tookReplace(bool sourceChanged, std::chrono::steady_clock::time_point began) {
    // The next cut leaves room for as long as this one took (a slow stretcher starting again);
    // a single quick one does not take all of that room away at once.
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    replaceMs_[sourceChanged] = std::max(took, replaceMs_[sourceChanged] / 2);
}

void Channel::writeFirstFrames(uint64_t at) { fillLocked(at + crossfadeLength_ + framesAhead(kFirstWriteMs)); }

bool Channel::replaceAhead(bool sourceChanged) {
    const auto began = std::chrono::steady_clock::now();
    lastReplace_ = began;
    // A source made again goes through the effects again too.
    pendingReplace_.fetch_and(sourceChanged ? 0 : ~kPendingEffects, std::memory_order_acq_rel);
    const uint64_t written = ring_->writeIndex();
    const uint64_t cut = agreeCut(ring_->readIndex() + framesAhead(replaceLeadMs(sourceChanged)));
    // The source goes back only within its current pass: not past the end it reported (the
    // end is queued for the mixer), nor to before a looped sound's restart. Nor past an end
    // mark read here, whose frame count the source's own rewind does not follow.
    const bool canGoBack = !sourceEnded_.load() && ringAtMove_ <= cut && endAt_ == 0 && !cuts_.full();
    if (cut >= written || (sourceChanged && !canGoBack)) {
        openGate(cut);
        return false;
    }
    keepCrossfade(cut);
    if (sourceChanged) {
        const uint64_t since = cut - ringAtMove_;
        const bool back = readsLoop_ ? readFromUnrolled(reader_.positionOf(decodeFrom_, since))
                                     : reader_.takeBack(decodeFrom_, since);
        if (!back) {
            crossfadeLength_ = 0;
            openGate(cut);
            return false;
        }
        pushCut(cut);
        passesFrom(since);
        replayFrom_ = replayEnd_ = 0;
    } else {
        replayEnd_ = std::max(replayEnd_, written);
        replayFrom_ = cut;
    }
    warmEffects(cut);
    ring_->truncate(cut);
    writeFirstFrames(cut);
    openGate(cut);
    tookReplace(sourceChanged, began);
    return true;
}

bool Channel::pushCut(uint64_t index, bool moved, uint64_t target, uint64_t held) {
    // Before anything is written from the cut: what is queued up to now was for the old frames.
    // A move is told to the heard positions (for the caller, which waits under the control lock).
    const uint64_t move = moved ? heardPositions_.requestMove(target) : 0;
    return cuts_.push({index, seams_.pushed(), passMarks_.pushed(), moved, target, held, move});
}

void Channel::applyCut() noexcept {
    // Every seam and pass mark before the cut's frame has been taken by now (they are taken as
    // their frame is reached); those left from before the cut marked the frames replaced.
    while (const Cut *cut = cuts_.front()) {
        if (cut->index > readLocal_) break;
        while (seams_.popped() < cut->seams && seams_.front()) seams_.pop();
        while (passMarks_.popped() < cut->marks && passMarks_.front()) passMarks_.pop();
        if (cut->moved) {
            moveAt_ = readLocal_;
            moveTarget_ = cut->target;
            moveHeld_ = cut->held;
            moveNumber_ = cut->move;
        }
        cuts_.pop();
    }
}

void Channel::replaceSoon(bool sourceChanged) {
    pendingReplace_.fetch_or(sourceChanged ? kPendingSource : kPendingEffects, std::memory_order_release);
    runtime().wakeDecoder();
}

void Channel::replacePending() {
    // The decoder thread: a control operation under way (it may wait for the mixer) is not
    // waited for; the next round comes back. A channel no longer heard keeps its change
    // pending until it is heard again.
    std::unique_lock control(controlMutex_, std::try_to_lock);
    if (!control || !playing() || !heard_.load() || ended_.load()) return;
    std::lock_guard lock(sourceMutex_);
    if (std::chrono::steady_clock::now() - lastReplace_ < kReplaceGap) return;
    replaceAhead(pendingReplace_.load(std::memory_order_acquire) & kPendingSource);
}

void Channel::keepCrossfade(uint64_t cut) {
    crossfadeLength_ = std::min<uint64_t>(fadeFrames(ringRate_), ring_->writeIndex() - cut);
    crossfadeAt_ = 0;
    for (uint64_t f = 0; f < crossfadeLength_; ++f)
        std::copy_n(ring_->frame(cut + f), channels_, crossfade_.data() + f * channels_);
}

void Channel::warmEffects(uint64_t cut) {
    if (effects_.empty()) return;
    effects_.restart(ringRate_, channels_);
    const uint64_t warm = uint64_t{ringRate_} * kWarmMs / 1000;
    const uint64_t chunk = scratch_.size() / channels_;
    for (uint64_t at = cut > warm ? cut - warm : 0; at < cut;) {
        const uint64_t n = std::min(cut - at, chunk);
        copyDry(at, n, scratch_.data());
        effects_.process(scratch_.data(), static_cast<uint32_t>(n));
        at += n;
    }
}

void Channel::keepDry(const float *frames, int64_t count) {
    uint64_t at = ring_->writeIndex();
    for (int64_t f = 0; f < count; ++f, ++at)
        std::copy_n(frames + f * channels_, channels_, dry_.data() + (at % dryFrames_) * channels_);
}

void Channel::copyDry(uint64_t from, uint64_t count, float *out) const {
    for (uint64_t f = 0; f < count; ++f)
        std::copy_n(dry_.data() + ((from + f) % dryFrames_) * channels_, channels_, out + f * channels_);
}

bool Channel::replayDry(uint64_t upTo) {
    const uint64_t chunk = scratch_.size() / channels_;
    while (replayFrom_ < replayEnd_) {
        const uint64_t at = ring_->writeIndex();
        const uint64_t n = std::min({replayEnd_ - replayFrom_, chunk, upTo > at ? upTo - at : 0, ring_->space()});
        if (n == 0) return false;
        copyDry(replayFrom_, n, scratch_.data());
        replayFrom_ += n;
        writeFrames(static_cast<int64_t>(n));
    }
    return true;
}

void Channel::writeFrames(int64_t frames) {
    float *samples = scratch_.data();
    effects_.process(samples, static_cast<uint32_t>(frames));
    // The first frames made again come in as the old ones go out.
    const auto length = static_cast<float>(crossfadeLength_ + 1);
    for (int64_t f = 0; f < frames && crossfadeAt_ < crossfadeLength_; ++f, ++crossfadeAt_) {
        const float in = static_cast<float>(crossfadeAt_ + 1) / length;
        const float *old = crossfade_.data() + crossfadeAt_ * channels_;
        for (uint32_t c = 0; c < channels_; ++c)
            samples[f * channels_ + c] = samples[f * channels_ + c] * in + old[c] * (1.0f - in);
    }
    ring_->write(samples, static_cast<uint64_t>(frames));
}

}  // namespace velmor::platform
