#include "tempo_processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "rubberband_backend.h"
#include "soundtouch_backend.h"

namespace velmor::platform::fx {

namespace {

// Output frames one fed block is worth: small blocks keep control changes audible at once.
constexpr double kBlockOutputFrames = 256.0;
constexpr int64_t kMinBlockFrames = 16;
constexpr int64_t kMaxBlockFrames = 2048;
constexpr int64_t kPaddingFrames = 256;
// Source frames kept for going back: more than a back end holds at any speed it is given, plus
// a tempo stream's read-ahead at twice the normal speed (see TempoSource).
constexpr int64_t kKeptFrames = 65536;
// Output frames per step through a back end: controls are read again after each.
constexpr int64_t kStepFrames = 256;
constexpr int64_t kCrossfadeFrames = 256;
// Below this fraction of the source rate the sound has stopped (end of a brake).
constexpr double kStandstillRateFactor = 0.01;
constexpr double kFadeInSeconds = 0.004;
// What a back end is asked to do at most; beyond, the sound would be meaningless anyway.
constexpr double kMinStretch = 0.01, kMaxStretch = 100.0;
constexpr double kMinPitch = 1.0 / 256.0, kMaxPitch = 256.0;

}  // namespace

TempoProcessor::TempoProcessor(FrameReader &upstream, uint32_t sampleRate, uint32_t channels,
                               const TempoControls &controls)
    : sampleRate_(sampleRate), channels_(channels), controls_(controls), source_(upstream, channels, kKeptFrames),
      block_(static_cast<size_t>(std::max(kMaxBlockFrames, kPaddingFrames)) * channels),
      fadeInLength_(std::max<int64_t>(1, std::llround(kFadeInSeconds * sampleRate))),
      crossfade_(static_cast<size_t>(kCrossfadeFrames) * channels),
      crossfadeScratch_(static_cast<size_t>(kCrossfadeFrames) * channels) {
    // The standard back end is made here, not on the render thread when the first change comes:
    // a format it refuses fails the creation (freeing what was made) instead of the render.
    backend(0);
    restart(0, false);
}

TempoProcessor::~TempoProcessor() = default;

TempoProcessor::Route TempoProcessor::routeOfControls(bool *standstill) const {
    const TempoValues v = controls_.values();
    const uint32_t sourceRate = controls_.sourceRate();
    const double rate = sourceRate ? v.rateHz / sourceRate : 1.0;
    *standstill = rate < kStandstillRateFactor;
    Route route;
    route.direct = v.tempoPercent == 0.0f && v.pitchSemitones == 0.0f && v.rateHz == static_cast<float>(sourceRate);
    route.quality = controls_.quality() == kHighQuality ? kHighQuality : kStandardQuality;
    route.ratios.pitch = std::clamp(rate * std::exp2(v.pitchSemitones / 12.0), kMinPitch, kMaxPitch);
    const double stretch = std::clamp((1.0 + v.tempoPercent / 100.0) * rate / route.ratios.pitch, kMinStretch, kMaxStretch);
    route.ratios.speed = stretch * route.ratios.pitch;
    return route;
}

bool TempoProcessor::canStretch(uint32_t channels) { return SoundTouchBackend::canStretch(channels); }

StretchBackend &TempoProcessor::backend(uint32_t quality) {
    auto &slot = backends_[quality];
    if (slot) return *slot;
    if (quality == kHighQuality) slot = std::make_unique<RubberBandBackend>(sampleRate_, channels_);
    else slot = std::make_unique<SoundTouchBackend>(sampleRate_, channels_);
    return *slot;
}

void TempoProcessor::startRoute(const Route &route, bool changing) {
    route_ = route;
    active_ = nullptr;
    if (route.direct) return;
    active_ = &backend(route.quality);
    active_->start(route.ratios, changing);
}

void TempoProcessor::applyControls() {
    const uint32_t generation = controls_.generation();
    if (generation == appliedGeneration_) return;
    appliedGeneration_ = generation;
    const bool wasStandstill = standstill_;
    const Route next = routeOfControls(&standstill_);
    if (standstill_) return;
    const bool live = next.direct == route_.direct &&
                      (next.direct || (next.quality == route_.quality && active_->liveChange(route_.ratios, next.ratios)));
    if (!live) {
        rebuild(next, !wasStandstill, true);
        return;
    }
    route_.ratios = next.ratios;
    if (active_) active_->set(next.ratios);
}

void TempoProcessor::rebuild(const Route &route, bool crossfade, bool changing) {
    const uint64_t heard = positions_.sourceFrameAt(emitted_);
    if (crossfade && emitted_ > 0) {
        // The old route's next frames, faded out under the new one (with what is left of an
        // earlier crossfade still in them).
        const int64_t got = std::max<int64_t>(0, produce(crossfadeScratch_.data(), kCrossfadeFrames));
        this->crossfade(crossfadeScratch_.data(), got);
        std::swap(crossfade_, crossfadeScratch_);
        crossfadeLength_ = got;
    } else {
        crossfadeLength_ = 0;
    }
    crossfadeAt_ = 0;
    // From the frame being heard; when it is no longer kept, from the newest read (a skip,
    // which the crossfade smooths).
    source_.rewind(heard);
    sourceEnded_ = failed_ = false;
    idealOutput_ = static_cast<double>(emitted_);
    positions_.cut(idealOutput_, source_.position());
    startRoute(route, changing);
}

int64_t TempoProcessor::read(float *out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        applyControls();
        if (active_ && !standstill_ && active_->wantsRestart()) rebuild(route_, true, false);
        const int64_t step = route_.direct && !standstill_ ? frames - done : std::min(frames - done, kStepFrames);
        const int64_t got = produce(out + done * channels_, step);
        if (got <= 0) break;
        crossfade(out + done * channels_, got);
        done += got;
        emitted_ += static_cast<uint64_t>(got);
    }
    fadeIn(out, done);
    if (done == 0 && failed_ && emitted_ == 0) return -1;
    return done;
}

int64_t TempoProcessor::produce(float *out, int64_t frames) {
    if (standstill_) return produceStandstill(out, frames);
    return route_.direct ? produceDirect(out, frames) : produceStretched(out, frames);
}

int64_t TempoProcessor::produceStandstill(float *out, int64_t frames) {
    // Silence while the source waits; the position stands still through it.
    std::memset(out, 0, static_cast<size_t>(frames * channels_) * sizeof(float));
    idealOutput_ += static_cast<double>(frames);
    positions_.append(idealOutput_, source_.position());
    return frames;
}

int64_t TempoProcessor::produceDirect(float *out, int64_t frames) {
    if (sourceEnded_) return 0;
    const int64_t got = source_.read(out, frames);
    if (got <= 0) {
        readEnded(got);
        return 0;
    }
    idealOutput_ += static_cast<double>(got);
    positions_.append(idealOutput_, source_.position());
    return got;
}

int64_t TempoProcessor::produceStretched(float *out, int64_t frames) {
    for (;;) {
        // Once the source has ended, play exactly what it is worth.
        const int64_t want = sourceEnded_ ? std::min(frames, remainingAtEnd()) : frames;
        if (want == 0) return 0;
        const int64_t got = active_->take(out, want);
        if (got > 0) return got;
        if (got < 0) {
            // The back end refused (it does not on valid input): end here rather than spin.
            failed_ = sourceEnded_ = true;
            idealOutput_ = static_cast<double>(emitted_);
            return 0;
        }
        feed();
    }
}

void TempoProcessor::feed() {
    if (!sourceEnded_) {
        const int64_t frames = std::clamp<int64_t>(std::llround(kBlockOutputFrames * route_.ratios.speed), kMinBlockFrames,
                                                   kMaxBlockFrames);
        const int64_t got = source_.read(block_.data(), frames);
        if (got > 0) {
            active_->put(block_.data(), got);
            idealOutput_ += static_cast<double>(got) / route_.ratios.speed;
            positions_.append(idealOutput_, source_.position());
            return;
        }
        readEnded(got);
    }
    // Past the end the back end still needs input to finish the last frames.
    source_.pad(block_.data(), kPaddingFrames);
    active_->put(block_.data(), kPaddingFrames);
}

void TempoProcessor::readEnded(int64_t got) {
    failed_ = got < 0;
    sourceEnded_ = true;
}

int64_t TempoProcessor::remainingAtEnd() const {
    const auto total = static_cast<uint64_t>(std::llround(idealOutput_));
    return total > emitted_ ? static_cast<int64_t>(total - emitted_) : 0;
}

void TempoProcessor::restart(uint64_t sourceFrame, bool fade) {
    source_.restart(sourceFrame);
    idealOutput_ = 0.0;
    emitted_ = 0;
    sourceEnded_ = failed_ = false;
    crossfadeAt_ = crossfadeLength_ = 0;
    fadeInLeft_ = fade ? fadeInLength_ : 0;
    positions_.reset(sourceFrame);
    appliedGeneration_ = controls_.generation();
    startRoute(routeOfControls(&standstill_), false);
}

bool TempoProcessor::takeBack(uint64_t outputFrame) {
    outputFrame = std::min(outputFrame, emitted_);
    const uint64_t sourceFrame = positions_.sourceFrameAt(outputFrame);
    if (!source_.rewind(sourceFrame)) return false;
    resumeAt(outputFrame, sourceFrame);
    return true;
}

void TempoProcessor::takeBackTo(uint64_t outputFrame, uint64_t sourceFrame) {
    source_.restart(sourceFrame);
    resumeAt(std::min(outputFrame, emitted_), sourceFrame);
}

void TempoProcessor::resumeAt(uint64_t outputFrame, uint64_t sourceFrame) {
    // The caller cross-fades from what it kept into this sound: no fade of our own.
    emitted_ = outputFrame;
    idealOutput_ = static_cast<double>(outputFrame);
    sourceEnded_ = failed_ = false;
    crossfadeAt_ = crossfadeLength_ = 0;
    fadeInLeft_ = 0;
    positions_.cut(idealOutput_, sourceFrame);
    appliedGeneration_ = controls_.generation();
    startRoute(routeOfControls(&standstill_), true);  // taken back for a change: more may follow
}

void TempoProcessor::crossfade(float *out, int64_t frames) {
    const auto length = static_cast<float>(crossfadeLength_ + 1);
    for (int64_t f = 0; f < frames && crossfadeAt_ < crossfadeLength_; ++f, ++crossfadeAt_) {
        const float in = static_cast<float>(crossfadeAt_ + 1) / length;
        const float *old = &crossfade_[static_cast<size_t>(crossfadeAt_ * channels_)];
        for (uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] = out[f * channels_ + c] * in + old[c] * (1.0f - in);
    }
}

void TempoProcessor::fadeIn(float *out, int64_t frames) {
    for (int64_t f = 0; f < frames && fadeInLeft_ > 0; ++f, --fadeInLeft_) {
        const float gain = 1.0f - static_cast<float>(fadeInLeft_) / static_cast<float>(fadeInLength_);
        for (uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] *= gain;
    }
}

}  // namespace velmor::platform::fx
