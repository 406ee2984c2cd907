#include "bpm_detector.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <BPMDetect.h>
#include <fftw3.h>

#include <mutex>

namespace velmor::platform::fx {

namespace {

constexpr double kEnvelopeRate = 250.0;      // onset values per second
constexpr double kAnalysisRate = 22050.0;    // the sound is decimated to about this rate
constexpr int64_t kFrame = 1024;             // 46 ms at 22 kHz: neighbouring notes apart
constexpr double kSilentEnergy = 1e-9;       // mean square below which the sound is silence
constexpr double kMinPeriodicity = 0.1;      // autocorrelation / energy of a real beat
constexpr double kFasterBeatShare = 0.6;     // a faster beat this strong is the tempo
constexpr float kSlowestBpm = 10.0f;         // beats looked at around the first estimates
constexpr float kFastestBpm = 500.0f;
// Multiples of the first estimate that may be the beat: octaves, and thirds for an estimate
// that locked onto every third or every second of three beats.
constexpr double kMultiples[] = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0, 3.0 / 2, 2.0, 3.0, 4.0, 6.0, 8.0};

}  // namespace

// FFTW's planner is shared by everything in the process; this makes its planning calls safe
// from any thread (the core's spectrum does the same before its first plan).
void makePlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

BpmDetector::BpmDetector(uint32_t sampleRate, uint32_t channels)
    : channels_(std::max<uint32_t>(channels, 1)),
      coarse_(std::make_unique<soundtouch::BPMDetect>(static_cast<int>(channels_), static_cast<int>(sampleRate))),
      decimation_(std::max(1, static_cast<int>(std::lround(sampleRate / kAnalysisRate)))),
      hop_(std::max<int64_t>(1, std::llround(sampleRate / decimation_ / kEnvelopeRate))),
      envelopeRate_(static_cast<double>(sampleRate) / decimation_ / static_cast<double>(hop_)),
      window_(kFrame),
      previousMagnitudes_(kFrame / 2 + 1, 0.0f) {
    for (int64_t i = 0; i < kFrame; ++i)
        window_[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrame));
    fftIn_ = fftwf_alloc_real(kFrame);
    fftOut_ = fftwf_alloc_complex(kFrame / 2 + 1);
    makePlannerThreadSafe();
    plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(kFrame), fftIn_, static_cast<fftwf_complex *>(fftOut_), FFTW_ESTIMATE);
    if (!fftIn_ || !fftOut_ || !plan_) throw std::bad_alloc();
}

BpmDetector::~BpmDetector() {
    if (plan_) fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(fftOut_);
    fftwf_free(fftIn_);
}

void BpmDetector::add(const float *interleaved, int64_t frames) {
    // SoundTouch's detector may overwrite what it is given.
    scratch_.assign(interleaved, interleaved + frames * channels_);
    coarse_->inputSamples(scratch_.data(), static_cast<int>(frames));

    for (int64_t f = 0; f < frames; ++f) {
        float mono = 0.0f;
        for (uint32_t c = 0; c < channels_; ++c) mono += interleaved[f * channels_ + c];
        mono /= static_cast<float>(channels_);
        peakEnergy_ = std::max(peakEnergy_, static_cast<double>(mono) * mono);
        addMono(mono);
    }
}

void BpmDetector::addMono(float sample) {
    decimatedSum_ += sample;
    if (++decimatedCount_ < decimation_) return;
    pending_.push_back(decimatedSum_ / static_cast<float>(decimation_));
    decimatedSum_ = 0.0f;
    decimatedCount_ = 0;
    if (static_cast<int64_t>(pending_.size()) < kFrame) return;
    analyseFrame();
    pending_.erase(pending_.begin(), pending_.begin() + hop_);
}

void BpmDetector::analyseFrame() {
    for (int64_t i = 0; i < kFrame; ++i) fftIn_[i] = pending_[static_cast<size_t>(i)] * window_[static_cast<size_t>(i)];
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    const auto *bins = static_cast<const fftwf_complex *>(fftOut_);
    // Spectral flux: how much the magnitudes rose since the last frame. A held note keeps its
    // bins and adds nothing; a hit raises many bins at once.
    double flux = 0.0;
    for (int64_t k = 0; k <= kFrame / 2; ++k) {
        const float magnitude = std::sqrt(bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1]);
        flux += std::max(0.0f, magnitude - previousMagnitudes_[static_cast<size_t>(k)]);
        previousMagnitudes_[static_cast<size_t>(k)] = magnitude;
    }
    onsets_.push_back(static_cast<float>(flux));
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

double BpmDetector::chooseOctave(const std::vector<double> &estimates, const BpmRange &range) const {
    const double energy = autocorrelation(0);
    if (energy <= 0.0) return 0.0;
    struct Candidate {
        double lag, periodicity;
        bool inRange;
    };
    std::vector<Candidate> candidates;
    double best = 0.0;
    for (double period : estimates) {
        for (double factor : kMultiples) {
            const double p = period * factor;
            const double bpm = framesPerMinute() / p;
            if (bpm < kSlowestBpm || bpm > kFastestBpm) continue;
            const double lag = peakLag(p, std::max(2.0, 0.01 * p));
            const double periodicity = peakHeight(lag) / energy;
            candidates.push_back({lag, periodicity, bpm >= range.minimum && bpm <= range.maximum});
            best = std::max(best, periodicity);
        }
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

    // Two first estimates: SoundTouch's, and the strongest repetition of our own envelope;
    // their multiples compete.
    std::vector<double> estimates;
    if (const float first = coarse_->getBpm(); first > 0.0f) estimates.push_back(framesPerMinute() / first);
    const BpmRange wide{std::max(range.minimum / 2.0f, kSlowestBpm), std::min(range.maximum * 2.0f, kFastestBpm)};
    if (const double own = strongestPeriod(wide); own > 0.0) estimates.push_back(own);
    const double period = chooseOctave(estimates, range);
    if (period <= 0.0) return 0.0f;
    return static_cast<float>(foldIntoRange(refinePeriod(period), range));
}

}  // namespace velmor::platform::fx
