// Positions read while a ramp song plays, set against the song time the sink played at the
// moment of each reading (told by the song's own sound in a timed recording of the sink).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ramp_song.h"
#include "server.h"

namespace velmor::test {

class PositionReadings {
public:
    using Clock = TimedMonitorRecorder::Clock;

    explicit PositionReadings(std::function<double()> reportedMs) : reportedMs_(std::move(reportedMs)) {}

    // Reads every 20 ms for `span`; the readings of the first `settle` (the sound starting, a
    // jump) are left out of the comparison.
    void readFor(std::chrono::milliseconds span, std::chrono::milliseconds settle = std::chrono::milliseconds(300)) {
        const auto from = Clock::now(), until = from + span;
        for (auto now = from; now < until; now = Clock::now()) {
            const double reported = reportedMs_();
            const auto when = Clock::now();
            if (when - from >= settle) readings_.push_back({when, reported});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Whether the readings, taken together (their median), are what was heard within
    // `toleranceMs`: a reading the machine held up for a moment does not decide.
    ::testing::AssertionResult matchHeard(const TimedMonitorRecorder &recorder, const Audio &recorded,
                                          const RampSong &song, double toleranceMs = 15.0) const {
        const std::vector<double> found = errors(recorder, recorded, song);
        if (found.size() < 50)
            return ::testing::AssertionFailure() << "too little of the recording sounded steadily";
        const double median = found[found.size() / 2];
        auto result = median >= -toleranceMs && median <= toleranceMs ? ::testing::AssertionSuccess()
                                                                       : ::testing::AssertionFailure();
        return result << "reported - heard: median " << median << " ms, from " << found.front() << " to "
                      << found.back() << " ms";
    }

private:
    struct Reading {
        Clock::time_point when;
        double reportedMs;
    };

    // Reported minus heard, in ms and sorted, for the readings where the recording sounds
    // steadily (not within 10 ms of a hole a busy machine left in it).
    std::vector<double> errors(const TimedMonitorRecorder &recorder, const Audio &recorded, const RampSong &song) const {
        const auto runs = RampSong::soundingRuns(recorded, 1);
        const int64_t margin = recorded.rate / 100;
        auto steady = [&](int64_t frame) {
            return std::any_of(runs.begin(), runs.end(), [&](const RampSong::Run &run) {
                return frame >= run.first + margin && frame + margin < run.end;
            });
        };
        std::vector<double> errors;
        for (const Reading &reading : readings_) {
            const int64_t frame = recorder.frameAt(reading.when);
            if (frame >= 0 && steady(frame)) errors.push_back(reading.reportedMs - song.songMsAt(recorded, frame));
        }
        std::sort(errors.begin(), errors.end());
        return errors;
    }

    std::function<double()> reportedMs_;
    std::vector<Reading> readings_;
};

}  // namespace velmor::test
