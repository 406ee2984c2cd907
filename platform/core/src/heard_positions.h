// Where a channel's sound stood at each moment of its device's clock, so the position can be
// told as the listener hears it: a real output plays what the mixer gave it one output delay
// later.
//
// The mixer writes marks (device clock, published position) where its output of the channel
// begins and ends in a block, and on both sides of a jump within one (a looped sound starting
// again); between two marks of one stretch the position moves evenly. A position is the
// channel's (seek target, frames played since), resolved by the caller.
//
// Moves: a caller that moves the channel (seek, play from the start) asks for a move and gets
// its number; the writer adopts that number where the moved sound begins. Until marks of the
// latest move are heard, the position is that move's target: the listener still hears the
// sound from before it, which no longer counts.
//
// Thread contract: one writer of marks at a time (the mixer, or a caller that owns the
// channel's consumer side); move requests from callers serialised by the channel's control
// lock; readers on any thread. Fixed size, no allocation after construction, no lock: each mark
// carries its own sequence number, so a reader never takes a half-written mark for a whole one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace velmor::platform {

class HeardPositions {
public:
    struct Position {
        uint64_t target = 0;
        uint64_t played = 0;
    };

    // `capacity` marks (a power of two; 0 for a channel no device plays).
    explicit HeardPositions(uint32_t capacity);

    // Caller (under the channel's control lock): a move to `target`. Returns its number.
    uint64_t requestMove(uint64_t target) noexcept;
    // Writer: what it outputs from now on belongs to move `move`.
    void adopt(uint64_t move) noexcept { move_ = move; }
    // Writer: at device clock `clock` the channel stands at `position`. Clocks never decrease.
    void mark(uint64_t clock, Position position) noexcept;

    // Any thread: the position heard at device clock `clock`.
    Position at(uint64_t clock) const noexcept;

private:
    struct Mark {
        uint64_t clock = 0, target = 0, played = 0, move = 0;
    };
    struct Slot {
        std::atomic<uint64_t> sequence{0};  // 2 * (mark number + 1), odd while written
        std::atomic<uint64_t> clock{0}, target{0}, played{0}, move{0};
    };
    // Reads mark `number`; false when it has been overwritten or is being written.
    bool read(uint64_t number, Mark *mark) const noexcept;
    static Position between(const Mark &mark, const Mark *next, uint64_t clock) noexcept;

    const uint32_t capacity_;
    const std::unique_ptr<Slot[]> slots_;
    std::atomic<uint64_t> count_{0};  // marks written
    // Writer's own: the move it outputs and the last mark it wrote.
    uint64_t move_ = 0;
    Mark last_{};
    bool haveLast_ = false;
    // The latest move asked for, guarded by a sequence counter (odd while a caller writes).
    std::atomic<uint32_t> requestSeq_{0};
    std::atomic<uint64_t> requestMove_{0}, requestTarget_{0};
};

}  // namespace velmor::platform
