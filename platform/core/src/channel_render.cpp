// The consumer side of a channel: the mixer reads the ring (at the device's rate, or at the
// source's own when it is the device's), follows the rate attribute (linear interpolation),
// applies ramped volume and pan and adds the result to the mix. A cut fades the sound out over a
// few milliseconds of what is already in the ring; a seek while playing fades the new sound in.
// Real-time: no locks are waited on, nothing is allocated.
#include <algorithm>
#include <utility>

#include "channel.h"

namespace velmor::platform {

Channel::Fetch Channel::fetch(float *frame) noexcept {
    // Never beyond what this pass claimed, nor a replacement's fence (channel_replace.cpp).
    uint64_t published = std::min(ring_->published(), limit_);
    if (readLocal_ == published) {
        const uint64_t *seam = seams_.front();
        const bool ended = sourceEnded_.load(std::memory_order_acquire);
        published = std::min(ring_->published(), limit_);
        if (readLocal_ == published) return ended && seam && *seam == readLocal_ ? Fetch::End : Fetch::Underrun;
    }
    // Seen once the frame is: a cut is queued before its frames are written.
    if (const Cut *cut = cuts_.front(); cut && cut->index <= readLocal_) applyCut();
    std::copy_n(ring_->frame(readLocal_), channels_, frame);
    ++readLocal_;
    return Fetch::Ok;
}

void Channel::finish(const MixContext &context, uint64_t clock) noexcept {
    if (seams_.front()) seams_.pop();
    state_.store(PlayState::Stopped, std::memory_order_release);
    ended_.store(true, std::memory_order_release);
    // Found at the start of a block, the end may have come after the last frame of an earlier
    // one (the seam came later than those frames): it is heard where that frame ended.
    const uint64_t at = clock == context.clockStart && outputUntil_ != 0 ? std::min(clock, outputUntil_) : clock;
    endedAt_.store(at, std::memory_order_release);
    endHeardAt_.store(at, std::memory_order_release);
    context.events->push({handle_, VP_SYNC_END, 0, at});
}

void Channel::publishPosition() noexcept {
    positionSeq_.fetch_add(1, std::memory_order_acq_rel);
    seekTarget_.store(seekLocal_, std::memory_order_release);
    played_.store(playedLocal_, std::memory_order_release);
    positionSeq_.fetch_add(1, std::memory_order_acq_rel);
}

bool Channel::nextFadeGain(uint32_t rampFrames, float *gain) noexcept {
    // Both ramps end on a non-zero gain, so every frame consumed is heard.
    *gain = 1.0f;
    if (fadingOut_) {
        if (fadeOutLeft_ == 0) return false;
        *gain = static_cast<float>(fadeOutLeft_--) / static_cast<float>(rampFrames);
    }
    if (fadeInLeft_ > 0) *gain *= static_cast<float>(rampFrames - --fadeInLeft_) / static_cast<float>(rampFrames);
    return true;
}

void Channel::render(float *mix, uint32_t frames, const MixContext &blockContext) noexcept {
    const uint32_t rampFrames = fadeFrames(blockContext.rate);
    bool slideEnded = false;
    attributes_.tryAdvance(blockContext.clockEnd, &mixValues_, &slideEnded);
    if (slideEnded) blockContext.events->push({handle_, VP_SYNC_SLIDE, 0});
    if (state_.load(std::memory_order_acquire) != PlayState::Playing) return;
    // A sound asked to begin at a later clock is silent until then, and begins there to the frame.
    MixContext context = blockContext;
    if (const uint64_t startAt = startAt_.load(std::memory_order_acquire); startAt > context.clockStart) {
        if (startAt >= context.clockEnd) return;
        const auto skip = static_cast<uint32_t>(startAt - context.clockStart);
        mix += static_cast<size_t>(skip) * 2;
        frames -= skip;
        context.clockStart = startAt;
    }
    if (fadeOutRequested_.load(std::memory_order_acquire) && !fadingOut_) {
        fadingOut_ = true;
        fadeOutLeft_ = rampFrames;
    }
    if (fadingOut_ && fadeOutLeft_ == 0) return;  // faded out: silent until the caller takes over

    const double ratio = ringStep(mixValues_.freq, context.rate);
    const float volume = mixValues_.volume, pan = mixValues_.pan;
    const float targetL = volume * std::min(1.0f, 1.0f - pan);
    const float targetR = volume * std::min(1.0f, 1.0f + pan);
    if (!gainsPrimed_) {
        gainL_ = targetL;
        gainR_ = targetR;
        gainsPrimed_ = true;
    }
    const float stepL = (targetL - gainL_) / static_cast<float>(frames);
    const float stepR = (targetR - gainR_) / static_cast<float>(frames);
    // The most this pass can read: the frames the phase moves over, frames a and b, one spare.
    limit_ = claimUpTo(readLocal_ + static_cast<uint64_t>(phase_ + frames * ratio) + 3);

    uint32_t output = 0;  // frames output so far in this block
    notePosition(context.clockStart);
    // When frame a begins a pass of the loop region, the pass is reported. When it is where the
    // source starts again (a looped sound), the position restarts and the end is reported.
    auto passSeam = [&]() {
        if (indexA_ == moveAt_) {
            // The moved sound: the position counts from its target.
            notePosition(context.clockStart + output);
            seekLocal_ = moveTarget_;
            playedLocal_ = 0;
            heardPositions_.adopt(moveNumber_);
            notePosition(context.clockStart + output);
            moveAt_ = UINT64_MAX;
            releaseHeld_ = moveHeld_;
        }
        if (const uint64_t *mark = passMarks_.front(); mark && *mark == indexA_) {
            passMarks_.pop();
            context.events->push({handle_, VP_SYNC_LOOP, 0, context.clockStart + output});
        }
        const uint64_t *seam = seams_.front();
        if (!seam || *seam != indexA_) return;
        seams_.pop();
        notePosition(context.clockStart + output);
        seekLocal_ = 0;
        playedLocal_ = 0;
        notePosition(context.clockStart + output);
        context.events->push({handle_, VP_SYNC_END, 0, context.clockStart + output});
    };
    // Loads frame a (and the seam it may start), returns false on underrun or at the end.
    auto loadA = [&]() {
        const Fetch f = fetch(a_.data());
        if (f == Fetch::End) {
            finish(context, context.clockStart + output);
            return false;
        }
        if (f == Fetch::Underrun) return false;
        haveA_ = true;
        indexA_ = readLocal_ - 1;
        passSeam();
        return true;
    };
    // Consumes frame a. False once the channel has ended.
    auto shift = [&]() {
        ++playedLocal_;
        if (bIsEnd_) {
            finish(context, context.clockStart + output);
            return false;
        }
        haveA_ = false;
        if (haveB_) {
            std::swap(a_, b_);
            haveB_ = false;
            haveA_ = true;
            ++indexA_;
            passSeam();
        }
        return true;
    };
    // Pays the frames owed by the phase. False when the block must stop here.
    auto settle = [&]() {
        while (phase_ >= 1.0) {
            if (!haveA_ && !loadA()) return false;
            phase_ -= 1.0;
            if (!shift()) return false;
        }
        return true;
    };

    for (uint32_t i = 0; i < frames; ++i) {
        if (!settle()) break;
        if (!haveA_ && !loadA()) break;
        if (!haveB_ && !bIsEnd_) {
            const Fetch f = fetch(b_.data());
            if (f == Fetch::Ok) haveB_ = true;
            else if (f == Fetch::End) bIsEnd_ = true;
            else if (phase_ != 0.0) break;  // underrun: b is needed to interpolate
        }
        const float t = static_cast<float>(phase_);
        for (uint32_t c = 0; c < channels_; ++c)
            out_[c] = haveB_ && t != 0.0f ? a_[c] + (b_[c] - a_[c]) * t : a_[c];
        float fade;
        if (!nextFadeGain(rampFrames, &fade)) break;
        const float n = static_cast<float>(i + 1);
        const float gl = (gainL_ + stepL * n) * fade, gr = (gainR_ + stepR * n) * fade;
        const float left = out_[0] * gl;
        const float right = (channels_ > 1 ? out_[1] : out_[0]) * gr;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
        // What the device was given, in the channel's own layout: levels and FFT match what is heard.
        if (channels_ == 1) {
            out_[0] *= 0.5f * (gl + gr);
        } else {
            out_[0] = left;
            out_[1] = right;
            for (uint32_t c = 2; c < channels_; ++c) out_[c] *= volume;
        }
        history_.push(out_.data());
        ++output;
        phase_ += ratio;
        if (!settle()) break;
    }
    gainL_ = targetL;
    gainR_ = targetR;
    ring_->release(readLocal_);
    history_.publish();
    publishPosition();
    notePosition(context.clockStart + output);
    if (releaseHeld_ != 0) {
        // Published from the moved sound on: the target need not be held any more (unless a
        // later move holds its own).
        held_.compare_exchange_strong(releaseHeld_, 0, std::memory_order_acq_rel);
        releaseHeld_ = 0;
    }
    if (output > 0) {
        heard_.store(true, std::memory_order_release);
        outputUntil_ = context.clockStart + output;
    }
    if (fadingOut_ && fadeOutLeft_ == 0) fadeOutDone_.store(true, std::memory_order_release);
}

}  // namespace velmor::platform
