// Tempo detection of a stretch of sound.
//
// SoundTouch's detector gives the first estimate. Our own onset envelope then settles which
// multiple of that beat is the tempo within the caller's range (the fastest one the sound
// really repeats at) and refines the period over many beats, which gets well below a tenth
// of a BPM on a steady beat.
#pragma once

#include <array>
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
    double chooseOctave(double period, const BpmRange &range) const;
    double foldIntoRange(double period, const BpmRange &range) const;
    double strongestPeriod(const BpmRange &range) const;
    double framesPerMinute() const { return 60.0 * envelopeRate_; }

    const uint32_t channels_;
    std::unique_ptr<soundtouch::BPMDetect> coarse_;
    std::vector<float> scratch_;

    // Onset envelope: rise of the compressed energy, one value per hop.
    const int64_t hop_;
    const double envelopeRate_;
    std::vector<float> onsets_;
    std::vector<float> centered_;  // onsets less their mean, made by detect
    double hopEnergy_ = 0.0;
    std::array<double, 10> recentEnergies_{};  // the last hops, 20 ms
    size_t recentIndex_ = 0;
    double windowEnergy_ = 0.0;
    int64_t hopFill_ = 0;
    double previousLevel_ = 0.0;
    double peakEnergy_ = 0.0;
};

}  // namespace velmor::platform::fx
