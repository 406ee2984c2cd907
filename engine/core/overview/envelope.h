// The envelope of a sound: minimum and maximum sample values per short stretch of time, and its
// reduction to any number of points for a picture.
//
// Thread contract: plain values; no locking of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmor::engine {

class Envelope {
public:
    // `framesPerBin` frames (all channels together) make one stretch.
    explicit Envelope(uint32_t framesPerBin);

    // Adds interleaved 16-bit samples of `channels` channels; a frame split between two calls
    // is not expected (the caller hands whole frames).
    void add(const int16_t *samples, std::size_t count, uint32_t channels);
    // Closes the last, partly filled stretch.
    void finish();

    std::size_t bins() const { return minima_.size(); }
    // `points` pairs (min, max) in -1..1 over the whole sound into `out` (2 * points floats).
    // Every point covers its share of the stretches; with fewer stretches than points a stretch
    // spreads over several points. An empty envelope gives zeros.
    void reduce(std::size_t points, float *out) const;

private:
    uint32_t framesPerBin_;
    uint32_t framesInBin_ = 0;
    int16_t low_ = 0, high_ = 0;
    std::vector<int16_t> minima_, maxima_;
};

}  // namespace velmor::engine
