// Signal measurements for tests that check sound as sound.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "fixtures.h"

namespace velmor::test {

// One channel of interleaved audio, frames [begin, end).
std::vector<float> channel(const Audio &audio, int index, int64_t begin = 0, int64_t end = -1);

// Dominant frequency in Hz, by zero crossings interpolated between samples (good to well under
// 0.1 % on a clean tone of a few hundred milliseconds).
double frequency(const std::vector<float> &mono, int rate);

double rms(const std::vector<float> &mono);
double peak(const std::vector<float> &mono);

// Index of the first frame whose absolute value exceeds `threshold`, or -1.
int64_t firstAbove(const std::vector<float> &mono, float threshold, int64_t from = 0);
// Index of the last frame whose absolute value exceeds `threshold`, or -1.
int64_t lastAbove(const std::vector<float> &mono, float threshold);

// Largest absolute difference between neighbouring samples: a click shows as a jump far above
// what the tone itself produces (2*pi*f/rate*amplitude).
double largestStep(const std::vector<float> &mono, int64_t begin = 0, int64_t end = -1);

// Sound as played through a real-time output, where a block the busy machine missed is a gap
// of silence: counted in 10 ms blocks, those without sound left out.
// The frame of `mono` at which `frames` frames of sound have played after frame `from`.
int64_t frameAfterSound(const std::vector<float> &mono, int rate, int64_t frames, int64_t from = 0);
// Frames of sound between two frames of `mono`.
int64_t soundBetween(const std::vector<float> &mono, int rate, int64_t from, int64_t to);

// Polls `condition` every millisecond until it holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace velmor::test
