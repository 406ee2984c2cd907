#include "heard_positions.h"

namespace velmor::platform {

HeardPositions::HeardPositions(uint32_t capacity)
    : capacity_(capacity), slots_(capacity ? std::make_unique<Slot[]>(capacity) : nullptr) {}

uint64_t HeardPositions::requestMove(uint64_t target) noexcept {
    const uint64_t number = requestMove_.load(std::memory_order_relaxed) + 1;
    requestSeq_.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    requestMove_.store(number, std::memory_order_relaxed);
    requestTarget_.store(target, std::memory_order_relaxed);
    requestSeq_.fetch_add(1, std::memory_order_release);
    return number;
}

void HeardPositions::mark(uint64_t clock, Position position) noexcept {
    const Mark mark{clock, position.target, position.played, move_};
    if (capacity_ == 0) return;
    // Standing still where the last mark left off adds nothing to tell.
    if (haveLast_ && last_.clock == mark.clock && last_.target == mark.target && last_.played == mark.played &&
        last_.move == mark.move)
        return;
    const uint64_t number = count_.load(std::memory_order_relaxed);
    Slot &slot = slots_[number & (capacity_ - 1)];
    slot.sequence.store(2 * number + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.clock.store(mark.clock, std::memory_order_relaxed);
    slot.target.store(mark.target, std::memory_order_relaxed);
    slot.played.store(mark.played, std::memory_order_relaxed);
    slot.move.store(mark.move, std::memory_order_relaxed);
    slot.sequence.store(2 * number + 2, std::memory_order_release);
    count_.store(number + 1, std::memory_order_release);
    last_ = mark;
    haveLast_ = true;
}

bool HeardPositions::read(uint64_t number, Mark *mark) const noexcept {
    const Slot &slot = slots_[number & (capacity_ - 1)];
    const uint64_t before = slot.sequence.load(std::memory_order_acquire);
    if (before != 2 * number + 2) return false;
    mark->clock = slot.clock.load(std::memory_order_relaxed);
    mark->target = slot.target.load(std::memory_order_relaxed);
    mark->played = slot.played.load(std::memory_order_relaxed);
    mark->move = slot.move.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.sequence.load(std::memory_order_relaxed) == before;
}

HeardPositions::Position HeardPositions::between(const Mark &mark, const Mark *next, uint64_t clock) noexcept {
    // Within one stretch of output the position moves evenly from one mark to the next; across
    // a jump, or past the newest mark, it stands where the mark put it.
    if (!next || next->move != mark.move || next->target != mark.target || next->played < mark.played ||
        next->clock <= mark.clock)
        return {mark.target, mark.played};
    const double part = static_cast<double>(clock - mark.clock) / static_cast<double>(next->clock - mark.clock);
    const auto moved = static_cast<uint64_t>(part * static_cast<double>(next->played - mark.played));
    return {mark.target, mark.played + moved};
}

HeardPositions::Position HeardPositions::at(uint64_t clock) const noexcept {
    // The move is read before the marks: marks of a later move than the one read are newer
    // still, and count as heard.
    uint64_t move;
    Position target;
    for (;;) {
        const uint32_t before = requestSeq_.load(std::memory_order_acquire);
        move = requestMove_.load(std::memory_order_relaxed);
        target = {requestTarget_.load(std::memory_order_relaxed), 0};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && requestSeq_.load(std::memory_order_relaxed) == before) break;
    }
    if (capacity_ == 0) return target;
    // A reader held up while the writer went round the whole history reads it again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint64_t count = count_.load(std::memory_order_acquire);
        const uint64_t oldest = count > capacity_ ? count - capacity_ : 0;
        Mark next{};
        bool haveNext = false, overwritten = false;
        for (uint64_t number = count; number > oldest; --number) {
            Mark mark;
            if (!read(number - 1, &mark)) {
                overwritten = true;
                break;
            }
            if (mark.clock <= clock)
                return mark.move < move ? target : between(mark, haveNext ? &next : nullptr, clock);
            next = mark;
            haveNext = true;
        }
        // Nothing kept is as old as `clock`. When older marks of the current move were lost to
        // newer ones (a delay longer than the marks reach), the oldest kept is the best answer;
        // otherwise the moved sound is not heard yet.
        if (!haveNext) {
            if (overwritten) continue;
            return target;
        }
        return next.move >= move && (overwritten || oldest > 0) ? Position{next.target, next.played} : target;
    }
    return target;
}

}  // namespace velmor::platform
