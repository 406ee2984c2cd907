#include "tempo_processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace velmor::platform::fx {

namespace {

// Output frames one fed block is worth: small blocks keep control changes audible at once.
constexpr double kBlockOutputFrames = 256.0;
constexpr int64_t kMinBlockFrames = 16;
constexpr int64_t kMaxBlockFrames = 2048;
constexpr int64_t kStretchedFrames = 1024;
constexpr int64_t kTailFrames = 8192;
constexpr int64_t kResampleStepFrames = 256;
// Below this fraction of the source rate the sound has stopped (end of a brake).
constexpr double kStandstillRateFactor = 0.01;
constexpr double kFadeInSeconds = 0.004;
// What each stage is asked to do at most; beyond, the sound would be meaningless anyway.
constexpr double kMinStretch = 0.01, kMaxStretch = 100.0;
constexpr double kMinResample = 1.0 / 256.0, kMaxResample = 256.0;

}  // namespace

TempoProcessor::TempoProcessor(FrameReader &upstream, uint32_t sampleRate, uint32_t channels,
                               const TempoControls &controls)
    : upstream_(upstream), channels_(channels), controls_(controls),
      block_(static_cast<size_t>(kMaxBlockFrames) * channels),
      stretched_(static_cast<size_t>(kStretchedFrames) * channels),
      tail_(static_cast<size_t>(kTailFrames) * channels),
      fadeInLength_(std::max<int64_t>(1, std::llround(kFadeInSeconds * sampleRate))) {
    int error = 0;
    resampler_ = src_new(SRC_SINC_FASTEST, static_cast<int>(channels), &error);
    if (!resampler_) throw std::bad_alloc();
    stretcher_.setChannels(channels);
    stretcher_.setSampleRate(sampleRate);
    appliedGeneration_ = controls_.generation() - 1;  // apply on the first block
    applyControls();
    positions_.reset(0);
}

TempoProcessor::~TempoProcessor() { src_delete(resampler_); }

void TempoProcessor::applyControls() {
    const uint32_t generation = controls_.generation();
    if (generation == appliedGeneration_) return;
    appliedGeneration_ = generation;
    const TempoValues v = controls_.values();
    const double tempo = 1.0 + v.tempoPercent / 100.0;
    const double rate = controls_.sourceRate() ? v.rateHz / controls_.sourceRate() : 1.0;
    const double pitch = std::exp2(v.pitchSemitones / 12.0);
    standstill_ = rate < kStandstillRateFactor;
    if (standstill_) return;
    const double stretch = std::clamp(tempo / pitch, kMinStretch, kMaxStretch);
    const double resample = std::clamp(rate * pitch, kMinResample, kMaxResample);
    stretcher_.setTempo(stretch);
    resampleRatio_ = 1.0 / resample;
    ratio_ = stretch * resample;
}

void TempoProcessor::feedStretcher() {
    if (sourceEnded_) {
        feedPadding();
        return;
    }
    const int64_t frames = std::clamp<int64_t>(std::llround(kBlockOutputFrames * ratio_), kMinBlockFrames, kMaxBlockFrames);
    const int64_t got = upstream_.read(block_.data(), frames);
    if (got <= 0) {
        failed_ = got < 0;
        sourceEnded_ = true;
        feedPadding();
        return;
    }
    stretcher_.putSamples(block_.data(), static_cast<unsigned>(got));
    keepTail(block_.data(), got);
    sourceFrame_ += static_cast<uint64_t>(got);
    idealOutput_ += static_cast<double>(got) / ratio_;
    positions_.append(idealOutput_, sourceFrame_);
}

void TempoProcessor::keepTail(const float *frames, int64_t count) {
    for (int64_t f = 0; f < count; ++f) {
        std::memcpy(&tail_[static_cast<size_t>(tailNext_ * channels_)], frames + f * channels_, channels_ * sizeof(float));
        tailNext_ = (tailNext_ + 1) % kTailFrames;
    }
    tailFill_ = std::min(kTailFrames, tailFill_ + count);
}

void TempoProcessor::feedPadding() {
    // Back and forth over the tail, starting from the last frame backwards: no jump where
    // the source ends. An empty tail (nothing was played) pads with silence.
    const int64_t frames = kMinBlockFrames * 16;
    for (int64_t f = 0; f < frames; ++f) {
        float *to = &block_[static_cast<size_t>(f * channels_)];
        if (tailFill_ == 0) {
            std::fill(to, to + channels_, 0.0f);
            continue;
        }
        const int64_t cycle = std::max<int64_t>(1, 2 * tailFill_ - 2);
        const int64_t step = paddingStep_++ % cycle;
        const int64_t back = step < tailFill_ ? step : cycle - step;  // frames back from the last
        const int64_t index = ((tailNext_ - 1 - back) % kTailFrames + kTailFrames) % kTailFrames;
        std::memcpy(to, &tail_[static_cast<size_t>(index * channels_)], channels_ * sizeof(float));
    }
    stretcher_.putSamples(block_.data(), static_cast<unsigned>(frames));
}

void TempoProcessor::refillStretched() {
    const unsigned got = stretcher_.receiveSamples(stretched_.data(), static_cast<unsigned>(kStretchedFrames));
    if (got == 0) {
        feedStretcher();
        return;
    }
    stretchedBegin_ = 0;
    stretchedEnd_ = got;
}

int64_t TempoProcessor::resample(float *out, int64_t frames) {
    SRC_DATA data{};
    data.data_in = stretched_.data() + stretchedBegin_ * channels_;
    data.input_frames = static_cast<long>(stretchedEnd_ - stretchedBegin_);
    data.data_out = out;
    data.output_frames = static_cast<long>(frames);
    data.end_of_input = 0;
    data.src_ratio = resampleRatio_;
    if (src_process(resampler_, &data) != 0) return -1;
    stretchedBegin_ += data.input_frames_used;
    return data.output_frames_gen;
}

int64_t TempoProcessor::remainingAtEnd() const {
    const auto total = static_cast<uint64_t>(std::llround(idealOutput_));
    return total > emitted_ ? static_cast<int64_t>(total - emitted_) : 0;
}

int64_t TempoProcessor::read(float *out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        applyControls();
        if (standstill_) {
            // Silence while the source waits; the position stands still through it.
            const int64_t rest = frames - done;
            std::memset(out + done * channels_, 0, static_cast<size_t>(rest * channels_) * sizeof(float));
            done = frames;
            idealOutput_ += static_cast<double>(rest);
            emitted_ += static_cast<uint64_t>(rest);
            positions_.append(idealOutput_, sourceFrame_);
            break;
        }
        // Once the source has ended, play exactly what it is worth.
        const int64_t want = sourceEnded_ ? std::min(frames - done, remainingAtEnd()) : frames - done;
        if (want == 0) break;
        // Small steps: the resampler glides to a new ratio over one step.
        const int64_t got = resample(out + done * channels_, std::min(want, kResampleStepFrames));
        if (got < 0) {
            // The resampler refused (it does not on valid input): end here rather than spin.
            failed_ = sourceEnded_ = true;
            idealOutput_ = static_cast<double>(emitted_);
            break;
        }
        done += got;
        emitted_ += static_cast<uint64_t>(got);
        if (got == 0 && stretchedBegin_ == stretchedEnd_) refillStretched();
    }
    fadeIn(out, done);
    if (done == 0 && failed_ && emitted_ == 0) return -1;
    return done;
}

void TempoProcessor::restart(uint64_t sourceFrame) {
    stretcher_.clear();
    src_reset(resampler_);
    stretchedBegin_ = stretchedEnd_ = 0;
    sourceFrame_ = sourceFrame;
    idealOutput_ = 0.0;
    emitted_ = 0;
    sourceEnded_ = failed_ = false;
    tailNext_ = tailFill_ = paddingStep_ = 0;
    fadeInLeft_ = fadeInLength_;
    positions_.reset(sourceFrame);
}

void TempoProcessor::fadeIn(float *out, int64_t frames) {
    for (int64_t f = 0; f < frames && fadeInLeft_ > 0; ++f, --fadeInLeft_) {
        const float gain = 1.0f - static_cast<float>(fadeInLeft_) / static_cast<float>(fadeInLength_);
        for (uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] *= gain;
    }
}

}  // namespace velmor::platform::fx
