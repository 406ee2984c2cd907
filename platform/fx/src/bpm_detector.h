// Tempo detection of a stretch of sound.
//
// SoundTouch's detector gives a first estimate. Our own onset envelope (the rise of the
// short-time spectrum, so that steady notes and their beating do not count) gives another,
// settles which multiple of the beat is the tempo within the caller's range (the fastest one
// the sound really repeats at) and refines the period over many beats, which gets well below
// a tenth of a BPM on a steady beat.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class BPMDetect;
}

namespace velmor::platform::fx {

struct BpmRange {
    float minimum = 50.0f;
    float maximum = 220.0f;
    bool valid() const { return minimum > 0.0f && minimum <= maximum; }
};

// Single-threaded: add the sound with `add`, then call `detect`.
class BpmDetector {
public:
    BpmDetector(uint32_t sampleRate, uint32_t channels);
    ~BpmDetector();
    BpmDetector(const BpmDetector &) = delete;
    BpmDetector &operator=(const BpmDetector &) = delete;

    void add(const float *interleaved, int64_t frames);

    // Beats per minute within `range`, or 0 when the sound has no steady beat there.
    float detect(const BpmRange &range);

private:
    void smoothOnsets();
    double autocorrelation(int64_t lag) const;
    double peakHeight(double lag) const;
    double peakLag(double around, double halfWidth) const;
    double refinePeriod(double period) const;
    double chooseOctave(const std::vector<double> &estimates, const BpmRange &range) const;
    double foldIntoRange(double period, const BpmRange &range) const;
    double strongestPeriod(const BpmRange &range) const;
    double framesPerMinute() const { return 60.0 * envelopeRate_; }

    const uint32_t channels_;
    std::unique_ptr<soundtouch::BPMDetect> coarse_;
    std::vector<float> scratch_;

    void addMono(float sample);
    void analyseFrame();

    // Onset envelope: spectral flux of windowed frames of the mono sound, decimated to about
    // 22 kHz, one value per hop.
    const int decimation_;
    const int64_t hop_;
    const double envelopeRate_;
    std::vector<float> window_;
    std::vector<float> pending_;       // decimated mono samples not yet fully analysed
    float decimatedSum_ = 0.0f;
    int decimatedCount_ = 0;
    float *fftIn_ = nullptr;
    void *fftOut_ = nullptr;           // fftwf_complex[kFrame / 2 + 1]
    void *plan_ = nullptr;             // fftwf_plan
    std::vector<float> previousMagnitudes_;
    std::vector<float> onsets_;
    std::vector<float> centered_;      // onsets less their mean, made by detect
    double peakEnergy_ = 0.0;
};

}  // namespace velmor::platform::fx
