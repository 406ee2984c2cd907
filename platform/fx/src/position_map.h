// Which source frame is heard at a given output frame of a tempo stream.
//
// The stretcher turns every source block of n frames at ratio r into n / r output frames; the
// map keeps one checkpoint (output frame, source frame) per block so that an output position
// converts back to a source position even after the speed changed several times.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace velmor::platform::fx {

// Thread contract: one writer (the render thread: `reset`, `append`), readers on any thread
// (`sourceFrameAt`), lock-free on both sides: the writer never waits; a reader retries when
// the writer changed the map under it.
class PositionMap {
public:
    // Starts over at `sourceFrame` (output frame 0 plays it), after a seek.
    void reset(uint64_t sourceFrame);

    // The output frame `outputFrame` (counted since the last reset, fractional) plays
    // `sourceFrame`. Both must not decrease.
    void append(double outputFrame, uint64_t sourceFrame);

    // Output frame `outputFrame` plays `sourceFrame` after all: checkpoints at or beyond it are
    // dropped (the sound they stood for will not be output) before it is appended.
    void cut(double outputFrame, uint64_t sourceFrame);

    // Source frame heard at output frame `outputFrame` since the last reset: interpolated
    // between checkpoints, the oldest checkpoint's frame before them, the newest one after.
    uint64_t sourceFrameAt(uint64_t outputFrame) const;

private:
    // Enough for many seconds of small blocks; older checkpoints are overwritten.
    static constexpr size_t kCapacity = 2048;

    struct Checkpoint {
        std::atomic<double> output{0.0};
        std::atomic<uint64_t> source{0};
    };

    uint64_t lookup(uint64_t outputFrame, uint64_t count) const;
    // Writes checkpoint number `count` (the writer is between its two sequence steps).
    void store(uint64_t count, double outputFrame, uint64_t sourceFrame);

    std::array<Checkpoint, kCapacity> checkpoints_;
    std::atomic<uint64_t> count_{0};     // checkpoints written since the last reset
    std::atomic<uint64_t> sequence_{0};  // odd while the writer changes the map
};

}  // namespace velmor::platform::fx
