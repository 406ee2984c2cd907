#include "bpm_detector.h"

#include <algorithm>
#include <cmath>

#include <BPMDetect.h>

namespace velmor::platform::fx {

namespace {

constexpr double kEnvelopeRate = 500.0;      // onset values per second
constexpr double kSilentEnergy = 1e-9;       // mean square below which a hop is silence
constexpr double kMinPeriodicity = 0.1;      // autocorrelation / energy of a real beat
constexpr double kFasterBeatShare = 0.6;     // a faster beat this strong is the tempo
constexpr double kSlowestBpm = 10.0;         // beats looked at around the first estimate
constexpr double kFastestBpm = 500.0;
// Multiples of the first estimate that may be the beat: octaves, and thirds for an estimate
// that locked onto every third or every second of three beats.
constexpr double kMultiples[] = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0, 3.0 / 2, 2.0, 3.0, 4.0, 6.0, 8.0};

}  // namespace

BpmDetector::BpmDetector(uint32_t sampleRate, uint32_t channels)
    : channels_(std::max<uint32_t>(channels, 1)),
      coarse_(std::make_unique<soundtouch::BPMDetect>(static_cast<int>(channels_), static_cast<int>(sampleRate))),
      hop_(std::max<int64_t>(1, std::llround(sampleRate / kEnvelopeRate))),
      envelopeRate_(static_cast<double>(sampleRate) / static_cast<double>(hop_)) {}

BpmDetector::~BpmDetector() = default;

void BpmDetector::add(const float *interleaved, int64_t frames) {
    // SoundTouch's detector may overwrite what it is given.
    scratch_.assign(interleaved, interleaved + frames * channels_);
    coarse_->inputSamples(scratch_.data(), static_cast<int>(frames));

    for (int64_t f = 0; f < frames; ++f) {
        double mono = 0.0;
        for (uint32_t c = 0; c < channels_; ++c) mono += interleaved[f * channels_ + c];
        mono /= channels_;
        hopEnergy_ += mono * mono;
        if (++hopFill_ < hop_) continue;
        // Rises of the RMS level over a window long enough to hold a bass note's cycle:
        // strong beats outweigh the light notes between them, which keeps a busy hi-hat from
        // doubling the tempo.
        const double energy = hopEnergy_ / static_cast<double>(hop_);
        windowEnergy_ += energy - recentEnergies_[recentIndex_];
        recentEnergies_[recentIndex_] = energy;
        recentIndex_ = (recentIndex_ + 1) % recentEnergies_.size();
        const double level = std::sqrt(std::max(0.0, windowEnergy_) / static_cast<double>(recentEnergies_.size()));
        onsets_.push_back(static_cast<float>(std::max(0.0, level - previousLevel_)));
        peakEnergy_ = std::max(peakEnergy_, energy);
        previousLevel_ = level;
        hopEnergy_ = 0.0;
        hopFill_ = 0;
    }
}

void BpmDetector::smoothOnsets() {
    // A triangle a few hops wide spreads each onset, so that the autocorrelation peaks span
    // several lags and their tops can be placed between lags.
    constexpr float kKernel[] = {1.0f, 2.0f, 3.0f, 2.0f, 1.0f};
    constexpr int kHalf = 2;
    const auto n = static_cast<int64_t>(onsets_.size());
    centered_.assign(onsets_.size(), 0.0f);
    double mean = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int k = -kHalf; k <= kHalf; ++k)
            if (i + k >= 0 && i + k < n) sum += kKernel[k + kHalf] * onsets_[static_cast<size_t>(i + k)];
        centered_[static_cast<size_t>(i)] = sum / 9.0f;
        mean += sum / 9.0f;
    }
    mean /= static_cast<double>(n);
    for (float &v : centered_) v = static_cast<float>(v - mean);
}

double BpmDetector::autocorrelation(int64_t lag) const {
    const auto n = static_cast<int64_t>(centered_.size());
    if (lag < 0 || lag >= n) return 0.0;
    double sum = 0.0;
    for (int64_t i = 0; i + lag < n; ++i) sum += static_cast<double>(centered_[i]) * centered_[i + lag];
    return sum / static_cast<double>(n - lag);
}

double BpmDetector::peakLag(double around, double halfWidth) const {
    const auto first = std::max<int64_t>(1, std::llround(around - halfWidth));
    const auto last = std::llround(around + halfWidth);
    int64_t best = first;
    double bestValue = -1e300;
    for (int64_t lag = first; lag <= last; ++lag) {
        const double v = autocorrelation(lag);
        if (v > bestValue) bestValue = v, best = lag;
    }
    // A parabola through the peak and its neighbours places it between lags.
    const double left = autocorrelation(best - 1), right = autocorrelation(best + 1);
    const double curvature = left - 2.0 * bestValue + right;
    const double shift = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    return static_cast<double>(best) + std::clamp(shift, -0.5, 0.5);
}

double BpmDetector::peakHeight(double lag) const {
    // Linear interpolation between the two lags around a peak placed between them.
    const auto below = static_cast<int64_t>(std::floor(lag));
    const double fraction = lag - static_cast<double>(below);
    return (1.0 - fraction) * autocorrelation(below) + fraction * autocorrelation(below + 1);
}

double BpmDetector::strongestPeriod(const BpmRange &range) const {
    const auto first = static_cast<int64_t>(std::floor(framesPerMinute() / range.maximum));
    const auto last = static_cast<int64_t>(std::ceil(framesPerMinute() / range.minimum));
    int64_t best = 0;
    double bestValue = 0.0;
    for (int64_t lag = std::max<int64_t>(first, 1); lag <= last; ++lag) {
        const double v = autocorrelation(lag);
        if (v > bestValue) bestValue = v, best = lag;
    }
    return best ? peakLag(static_cast<double>(best), 1.0) : 0.0;
}

double BpmDetector::chooseOctave(double period, const BpmRange &range) const {
    const double energy = autocorrelation(0);
    if (energy <= 0.0) return 0.0;
    struct Candidate {
        double lag, periodicity;
        bool inRange;
    };
    std::vector<Candidate> candidates;
    double best = 0.0;
    for (double factor : kMultiples) {
        const double p = period * factor;
        const double bpm = framesPerMinute() / p;
        if (bpm < kSlowestBpm || bpm > kFastestBpm) continue;
        const double lag = peakLag(p, std::max(2.0, 0.01 * p));
        const double periodicity = peakHeight(lag) / energy;
        candidates.push_back({lag, periodicity, bpm >= range.minimum && bpm <= range.maximum});
        best = std::max(best, periodicity);
    }
    if (best < kMinPeriodicity) return 0.0;
    // The fastest beat that repeats about as strongly as the best one: a steady beat also
    // repeats every two beats, which must not halve the tempo. Preferably inside the range.
    auto fastest = [&](bool inRangeOnly) {
        double chosen = 0.0;
        for (const Candidate &c : candidates)
            if ((c.inRange || !inRangeOnly) && c.periodicity >= kFasterBeatShare * best && (chosen == 0.0 || c.lag < chosen))
                chosen = c.lag;
        return chosen;
    };
    if (const double chosen = fastest(true); chosen > 0.0) return chosen;
    return fastest(false);
}

double BpmDetector::foldIntoRange(double period, const BpmRange &range) const {
    double bpm = framesPerMinute() / period;
    while (bpm > range.maximum && bpm / 2.0 >= range.minimum * 0.99) bpm /= 2.0;
    while (bpm < range.minimum && bpm * 2.0 <= range.maximum * 1.01) bpm *= 2.0;
    return bpm >= range.minimum * 0.99 && bpm <= range.maximum * 1.01 ? bpm : 0.0;
}

double BpmDetector::refinePeriod(double period) const {
    // The n-th repetition lies at n periods: finding it over many beats divides the error of
    // one lag by n. Each found repetition sharpens the estimate used to find the next.
    const double span = static_cast<double>(centered_.size()) / 2.0;
    double weighted = 0.0, weights = 0.0, estimate = period;
    for (int n = 1; n * estimate < span; ++n) {
        const double lag = peakLag(n * estimate, std::max(2.0, 0.01 * estimate));
        if (autocorrelation(std::llround(lag)) <= 0.0) continue;
        weighted += n * lag;
        weights += static_cast<double>(n) * n;
        estimate = weighted / weights;
    }
    return estimate;
}

float BpmDetector::detect(const BpmRange &range) {
    if (!range.valid() || peakEnergy_ < kSilentEnergy || onsets_.size() < 4) return 0.0f;
    smoothOnsets();

    const float first = coarse_->getBpm();
    BpmRange wide{std::max(range.minimum / 2.0f, 10.0f), range.maximum * 2.0f};
    double period = first > 0.0f ? framesPerMinute() / first : strongestPeriod(wide);
    if (period <= 0.0) return 0.0f;
    period = chooseOctave(period, range);
    if (period <= 0.0) return 0.0f;
    return static_cast<float>(foldIntoRange(refinePeriod(period), range));
}

}  // namespace velmor::platform::fx
