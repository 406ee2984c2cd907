// Shared by the playback, position and tempo tests: an engine on a virtual WAV output with one
// player, fixture sounds whose samples say where in the sound they come from, and helpers to
// read the rendered output back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "dj_api.h"
#include "engine_host.h"
#include "fixtures.h"
#include "signal.h"

namespace velmor::test {

constexpr int kRate = 44100;

// A rising ramp: the sample at time t of a sound of `seconds` is 0.1 + 0.8 t / seconds on both
// channels, so any rendered sample tells the source time it came from (to far below 1 ms).
inline Audio ramp(double seconds, int rate = kRate) {
    Audio audio;
    audio.rate = rate;
    audio.channels = 2;
    const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
    audio.samples.resize(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f) {
        const float v = static_cast<float>(0.1 + 0.8 * static_cast<double>(f) / static_cast<double>(frames));
        audio.samples[static_cast<size_t>(f) * 2] = v;
        audio.samples[static_cast<size_t>(f) * 2 + 1] = v;
    }
    return audio;
}

// The source time in seconds of a ramp sample.
inline double rampTime(float sample, double seconds) { return (sample - 0.1) / 0.8 * seconds; }

// A sine sweep from `fromHz` to `toHz` over `seconds`: the local frequency tells the source time,
// and a time stretcher keeps it.
inline Audio sweep(double fromHz, double toHz, double seconds, int rate = kRate) {
    Audio audio;
    audio.rate = rate;
    audio.channels = 2;
    const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
    audio.samples.resize(static_cast<size_t>(frames) * 2);
    const double k = (toHz - fromHz) / seconds;
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const float v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (fromHz * t + 0.5 * k * t * t)));
        audio.samples[static_cast<size_t>(f) * 2] = v;
        audio.samples[static_cast<size_t>(f) * 2 + 1] = v;
    }
    return audio;
}

// The span of a rendering that holds sound: first and last frame above a small threshold.
struct Span {
    int64_t first = -1;
    int64_t last = -1;
    double seconds(int rate) const { return static_cast<double>(last - first + 1) / rate; }
};

inline Span soundSpan(const Audio &audio, float threshold = 0.01f) {
    const std::vector<float> left = channel(audio, 0);
    return Span{firstAbove(left, threshold), lastAbove(left, threshold)};
}

// An engine with the virtual WAV output initialised and one player on it. The rendering is
// read back after the engine has shut down (the output file is complete then).
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        player = djAddPlayer(0);
        ASSERT_GE(player, 0);
    }
    void TearDown() override { djExit(); }

    std::string writeSound(const std::string &name, const Audio &audio) {
        const auto path = host.file(name);
        EXPECT_TRUE(writeAudio(path, audio, FileFormat::Wav16));
        return path.string();
    }

    // Shuts the engine down and returns what the WAV output played.
    Audio rendered() {
        djExit();
        return readAudio(host.wavOutput());
    }

    bool waitForEvent(int32_t event, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitUntil([&] { return events.count(event) >= count; }, timeout);
    }

    // The event codes received so far, in order.
    std::vector<int32_t> eventCodes() const {
        std::vector<int32_t> codes;
        for (const RecordedEvent &e : events.events()) codes.push_back(e.event);
        return codes;
    }

    static void pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

    EngineHost host;
    EventRecorder events;
    int16_t player = -1;
};

}  // namespace velmor::test
