/*
 * Takes one channel out of interleaved Audio and measures it: zero-crossing frequency, RMS, peak,
 * threshold crossings and the largest sample-to-sample step. frameAfterSound and soundBetween
 * count audio in 10 ms blocks and skip the silent ones, so gaps left by missed real-time blocks do
 * not shift the count. waitUntil polls for conditions set by other threads.
 */
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace velmor::test {

std::vector<float> channel(const Audio &audio, int index, int64_t begin, int64_t end) {
    const int64_t frames = audio.frames();
    // A negative or too-large end means all frames; begin is then clamped into [0, end].
    if (end < 0 || end > frames) end = frames;
    begin = std::clamp<int64_t>(begin, 0, end);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(end - begin));
    for (int64_t f = begin; f < end; ++f) out.push_back(audio.samples[static_cast<size_t>(f * audio.channels + index)]);
    return out;
}

double frequency(const std::vector<float> &mono, int rate) {
    // Rising zero crossings, each placed by linear interpolation.
    double first = -1, last = -1;
    int64_t count = 0;
    for (size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f) {
            // mono[i-1] is negative and mono[i] is not, so the fraction lies in (0, 1]: -0.25 then
            // 0.75 puts the crossing a quarter of a sample past i-1.
            const double t = static_cast<double>(i - 1) + mono[i - 1] / static_cast<double>(mono[i - 1] - mono[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2) return 0.0;
    // count crossings span count-1 cycles: a 441 Hz tone at 44100 Hz crosses every 100 samples, so
    // 11 crossings over 1000 samples give 10 * 44100 / 1000 = 441.
    return static_cast<double>(count - 1) * rate / (last - first);
}

double rms(const std::vector<float> &mono) {
    if (mono.empty()) return 0.0;
    double sum = 0;
    for (float v : mono) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(mono.size()));
}

double peak(const std::vector<float> &mono) {
    double p = 0;
    for (float v : mono) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

int64_t firstAbove(const std::vector<float> &mono, float threshold, int64_t from) {
    for (size_t i = static_cast<size_t>(std::max<int64_t>(from, 0)); i < mono.size(); ++i)
        if (std::fabs(mono[i]) > threshold) return static_cast<int64_t>(i);
    return -1;
}

int64_t lastAbove(const std::vector<float> &mono, float threshold) {
    // i-- > 0 tests before it decrements, so the unsigned index never wraps below zero.
    for (size_t i = mono.size(); i-- > 0;)
        if (std::fabs(mono[i]) > threshold) return static_cast<int64_t>(i);
    return -1;
}

double largestStep(const std::vector<float> &mono, int64_t begin, int64_t end) {
    if (end < 0 || end > static_cast<int64_t>(mono.size())) end = static_cast<int64_t>(mono.size());
    double step = 0;
    // Starts one past begin because each sample is compared with the one before it.
    for (int64_t i = std::max<int64_t>(begin, 0) + 1; i < end; ++i)
        step = std::max(step, static_cast<double>(std::fabs(mono[i] - mono[i - 1])));
    return step;
}

namespace {
// Whether the 10 ms block of `mono` at `at` holds sound.
bool blockHasSound(const std::vector<float> &mono, int rate, int64_t at) {
    // Blocks are rate/100 frames (441 at 44100 Hz); the last one is cut at the end of mono, and a
    // block starting at or past the end has no sound.
    const auto end = std::min<int64_t>(static_cast<int64_t>(mono.size()), at + rate / 100);
    return at < end && peak(std::vector<float>(mono.begin() + at, mono.begin() + end)) > 0.01;
}
}  // namespace

int64_t frameAfterSound(const std::vector<float> &mono, int rate, int64_t frames, int64_t from) {
    const int64_t block = rate / 100;
    int64_t at = from;
    for (; at < static_cast<int64_t>(mono.size()) && frames > 0; at += block)
        if (blockHasSound(mono, rate, at)) frames -= block;
    // frames ends at zero or below, and adding it takes back the overshoot. At 44100 Hz, asking
    // for 1000 frames over three sounding blocks leaves at 1323 and frames -323, giving 1000; each
    // silent block adds 441 more. If mono runs out first, the frames still owed are added past its
    // end.
    return at + frames;
}

int64_t soundBetween(const std::vector<float> &mono, int rate, int64_t from, int64_t to) {
    const int64_t block = rate / 100;
    int64_t frames = 0;
    for (int64_t at = from; at < to; at += block)
        if (blockHasSound(mono, rate, at)) frames += std::min(block, to - at);
    return frames;
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // One last check after the deadline, so a condition that came true during the final sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace velmor::test
