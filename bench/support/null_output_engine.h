// One engine for a whole benchmark run, on a null output, with a long sine written to play.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "dj_api.h"
#include "fixtures.h"

namespace velmor::bench {

class NullOutputEngine {
public:
    NullOutputEngine(double hz, int rate, double amplitude) {
        setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
        test::writeAudio(sound_, test::sine(hz, 120.0, rate, 2, amplitude), test::FileFormat::Wav16);
        djInit(1);
        djInitOutputs(0, 500);
    }
    ~NullOutputEngine() { djExit(); }
    NullOutputEngine(const NullOutputEngine &) = delete;
    NullOutputEngine &operator=(const NullOutputEngine &) = delete;

    // The two-minute sound.
    const std::filesystem::path &sound() const { return sound_; }

private:
    test::TempDir folder_;
    std::filesystem::path sound_ = folder_ / "long.wav";
};

}  // namespace velmor::bench
