// Access to the private sound server of the test run: connection settings and a recorder of the
// null sink's monitor.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace velmor::test {

// Points this process at the test run's server (before any audio library starts). Returns an
// empty text when the server is usable, otherwise why not.
std::string connectToTestServer();

// Tests on the server: each skips (with the reason) when the server is not usable.
class RealServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = connectToTestServer();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

// Takes the test run's server away (as if it had crashed) while it lives: `bringBack` starts it
// again, and so does the destructor when a test ended early, so later tests find it running.
class ServerOutage {
public:
    ServerOutage();
    ~ServerOutage();
    ServerOutage(const ServerOutage &) = delete;
    ServerOutage &operator=(const ServerOutage &) = delete;

    // Whether the server is gone now.
    bool serverGone() const { return gone_; }
    // Starts the server again; true once it answers.
    bool bringBack();

private:
    bool gone_ = false;
};

// Collects what this process writes to stderr while it lives (the descriptor itself, so the
// sound libraries' own output is caught too).
class StderrCapture {
public:
    explicit StderrCapture(const std::filesystem::path &file);
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture and returns what was written.
    std::string finish();

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

// Records the null sink's monitor with parec into a WAV file while it lives.
class MonitorRecorder {
public:
    explicit MonitorRecorder(std::filesystem::path wav);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    bool running() const { return pid_ > 0; }
    // Stops recording and returns what was recorded.
    Audio finish();

private:
    std::filesystem::path wav_;
    pid_t pid_ = -1;
};

// Records the null sink's monitor as it comes (parec through a pipe, with a short latency) and
// notes when each piece arrived, so the recorded frame played at a moment of this process's
// steady clock can be told.
class TimedMonitorRecorder {
public:
    using Clock = std::chrono::steady_clock;

    TimedMonitorRecorder();
    ~TimedMonitorRecorder();
    TimedMonitorRecorder(const TimedMonitorRecorder &) = delete;
    TimedMonitorRecorder &operator=(const TimedMonitorRecorder &) = delete;

    bool running() const { return pid_ > 0; }
    // Stops recording and returns what was recorded.
    Audio finish();
    // After finish: the frame of the recording the sink played at `when`, or -1 when the
    // recording does not reach that far.
    int64_t frameAt(Clock::time_point when) const;

private:
    struct Arrival {
        Clock::time_point when;
        int64_t frames;  // recorded by then
    };
    void readPipe();
    void stop();

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::atomic<size_t> samplesSeen_{0};
    std::thread reader_;
    std::vector<int16_t> samples_;
    std::vector<Arrival> arrivals_;
};

// What `pactl ARGUMENTS` prints, run against the test run's server (after connectToTestServer).
std::string pactl(const std::string &arguments);
// The first percentage in a pactl volume line ("Volume: front-left: 32768 /  50% / ..."), or -1.
int firstPercent(const std::string &volumeText);

// Frames of `audio` from the first frame above `threshold` on channel 0, or -1.
int64_t firstSound(const Audio &audio, float threshold = 0.02f);

// A steady tone as a sound server delivered it. A busy machine can delay the client for a moment,
// and the server then plays silence in between, so the tone is measured over its sounding 50 ms
// windows only: how long it sounded, and its median frequency and RMS per channel.
struct ToneStats {
    double soundingSeconds = 0;
    double frequency = 0;
    double rmsLeft = 0;
    double rmsRight = 0;
};
ToneStats analyseTone(const Audio &audio);

}  // namespace velmor::test
