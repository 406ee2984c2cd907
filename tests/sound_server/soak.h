// The soak of the engine on the private sound server: a tempo stream at -20 % whose speed
// changes every 5 s, played while every core of the machine is busy, and the signal checks of
// what the sink received (holes, and steps no tone of the soak makes). Shared by the soak test
// and the long soak benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velmor::test {

constexpr double kSoakToneHz = 440.0;
constexpr float kSoakAmplitude = 0.5f;

struct SoakRun {
    Audio heard;          // what the sink's monitor received
    std::string failure;  // why the soak could not be played (empty when it was)
    int notPlaying = 0;   // speed changes at which the player was not playing
};

// Plays `seconds` of the soak with its files in `dir`. The caller has connected this process to
// the test server (connectToTestServer) and the engine is not started.
SoakRun runSoak(const std::filesystem::path &dir, int seconds);

// A run of near-silent frames between the first and the last sounding frame.
struct Hole {
    int64_t frames = 0;
    int64_t end = 0;  // frame after it
};
// The holes longer than `minFrames`, in order. A steady tone is near zero only for a fraction of
// a sample at each crossing.
std::vector<Hole> holesIn(const std::vector<float> &mono, int64_t minFrames);

// A step between neighbouring samples larger than the soak's tone allows.
struct Step {
    int64_t at = 0;  // frame after it
    float size = 0;
};
// The tone's own steepest step at `rate`, with room for the stretcher's splices.
double allowedStep(int rate);
// The steps larger than `allowed` between the first and the last sounding frame, in order.
std::vector<Step> stepsIn(const std::vector<float> &mono, double allowed);

}  // namespace velmor::test
