/*
 * Stores checkpoints in a ring of kCapacity slots guarded by a sequence counter. The writer makes
 * the counter odd before a change and even after it. A reader repeats its lookup until it reads
 * the same even value before and after. Checkpoint i lives in slot i % kCapacity, so only the
 * newest kCapacity can be searched.
 */
#include "position_map.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace velmor::platform::fx {

void PositionMap::reset(uint64_t sourceFrame) {
    sequence_.fetch_add(1, std::memory_order_acq_rel);
    checkpoints_[0].output.store(0.0, std::memory_order_relaxed);
    checkpoints_[0].source.store(sourceFrame, std::memory_order_relaxed);
    // Older slots keep stale data, but a count of 1 puts them outside the searchable range.
    count_.store(1, std::memory_order_relaxed);
    sequence_.fetch_add(1, std::memory_order_release);
}

void PositionMap::append(double outputFrame, uint64_t sourceFrame) {
    sequence_.fetch_add(1, std::memory_order_acq_rel);
    store(count_.load(std::memory_order_relaxed), outputFrame, sourceFrame);
    sequence_.fetch_add(1, std::memory_order_release);
}

void PositionMap::cut(double outputFrame, uint64_t sourceFrame) {
    uint64_t count = count_.load(std::memory_order_relaxed);
    const uint64_t oldest = count > kCapacity ? count - kCapacity : 0;
    sequence_.fetch_add(1, std::memory_order_acq_rel);
    // Drops trailing checkpoints at or beyond the new output. Example: outputs 0, 100 and 200 cut
    // at 150 keep 0 and 100, and the new point takes slot 2.
    while (count > oldest && checkpoints_[(count - 1) % kCapacity].output.load(std::memory_order_relaxed) >= outputFrame)
        --count;
    store(count, outputFrame, sourceFrame);
    sequence_.fetch_add(1, std::memory_order_release);
}

void PositionMap::store(uint64_t count, double outputFrame, uint64_t sourceFrame) {
    Checkpoint &slot = checkpoints_[count % kCapacity];
    slot.output.store(outputFrame, std::memory_order_relaxed);
    slot.source.store(sourceFrame, std::memory_order_relaxed);
    // count_ rises only after the slot holds both values.
    count_.store(count + 1, std::memory_order_relaxed);
}

uint64_t PositionMap::sourceFrameAt(uint64_t outputFrame) const {
    for (;;) {
        const uint64_t before = sequence_.load(std::memory_order_acquire);
        if (before & 1) {
            std::this_thread::yield();  // the writer is between its two steps
            continue;
        }
        const uint64_t result = lookup(outputFrame, count_.load(std::memory_order_relaxed));
        // The fence keeps the slot loads before the second sequence read, so a write made during
        // the lookup forces a retry.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return result;
    }
}

uint64_t PositionMap::lookup(uint64_t outputFrame, uint64_t count) const {
    if (count == 0) return 0;
    const uint64_t oldest = count > kCapacity ? count - kCapacity : 0;
    auto output = [&](uint64_t i) { return checkpoints_[i % kCapacity].output.load(std::memory_order_relaxed); };
    auto source = [&](uint64_t i) { return checkpoints_[i % kCapacity].source.load(std::memory_order_relaxed); };
    const double target = static_cast<double>(outputFrame);
    // Targets outside the covered span take the nearest end checkpoint and are never extrapolated.
    if (target <= output(oldest)) return source(oldest);
    if (target >= output(count - 1)) return source(count - 1);
    // Binary search for the last checkpoint at or before the target.
    uint64_t lo = oldest, hi = count - 1;
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        (output(mid) <= target ? lo : hi) = mid;
    }
    const double span = output(hi) - output(lo);
    // Example: checkpoints (100, 1000) and (200, 1050) with target 150 give fraction 0.5 and
    // result 1025. A zero span takes the lower checkpoint.
    const double fraction = span > 0 ? (target - output(lo)) / span : 0.0;
    const double frames = static_cast<double>(source(hi) - source(lo)) * fraction;
    return source(lo) + static_cast<uint64_t>(std::llround(frames));
}

}  // namespace velmor::platform::fx
