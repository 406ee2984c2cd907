// A song whose sound tells where it came from: the right channel holds a steady level and the
// left a ramp over the whole song, so the ratio of the two in any frame heard is the song time
// it was played from, whatever the server's timing, a volume or a fade did to the level.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fixtures.h"

namespace velmor::test {

class RampSong {
public:
    static constexpr int kRate = 44100;
    static constexpr float kLevel = 0.5f;

    explicit RampSong(double seconds) : frames_(static_cast<int64_t>(seconds * kRate)) {}

    bool write(const std::filesystem::path &path) const {
        Audio audio;
        audio.rate = kRate;
        audio.channels = 2;
        audio.samples.resize(static_cast<size_t>(frames_) * 2);
        for (int64_t f = 0; f < frames_; ++f) {
            audio.samples[static_cast<size_t>(f) * 2] = kLevel * 0.9f * static_cast<float>(f) / static_cast<float>(frames_);
            audio.samples[static_cast<size_t>(f) * 2 + 1] = kLevel;
        }
        return writeAudio(path, audio, FileFormat::Wav16);
    }

    // Song time in ms of recorded frame `frame` (which must be sounding).
    double songMsAt(const Audio &recorded, int64_t frame) const {
        const float left = recorded.samples[static_cast<size_t>(frame) * 2];
        const float right = recorded.samples[static_cast<size_t>(frame) * 2 + 1];
        return static_cast<double>(left / right / 0.9f) * static_cast<double>(frames_) * 1000.0 / kRate;
    }

    // The runs of the recording where the level is above half of the steady level heard:
    // [first, end) frames. A hole shorter than `shortestGap` frames (a busy machine's) belongs to
    // the run before it.
    struct Run {
        int64_t first, end;
    };
    static std::vector<Run> soundingRuns(const Audio &recorded, int64_t shortestGap) {
        const auto frames = static_cast<int64_t>(recorded.samples.size() / 2);
        const auto right = [&](int64_t f) { return recorded.samples[static_cast<size_t>(f) * 2 + 1]; };
        float steady = 0.0f;
        for (int64_t f = 0; f < frames; ++f) steady = std::max(steady, right(f));
        std::vector<Run> runs;
        if (steady <= 0.0f) return runs;
        for (int64_t f = 0; f < frames; ++f) {
            if (right(f) <= steady / 2) continue;
            int64_t end = f;
            while (end < frames && right(end) > steady / 2) ++end;
            if (!runs.empty() && f - runs.back().end < shortestGap) runs.back().end = end;
            else runs.push_back({f, end});
            f = end;
        }
        return runs;
    }

private:
    int64_t frames_;
};

}  // namespace velmor::test
