// The map from a device's clock to where a channel stood then, as the mixer marks it: the
// position between marks, across gaps and jumps, after moves, once the marks wrap round, and
// read while the mixer writes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "heard_positions.h"

namespace velmor::platform {
namespace {

using Position = HeardPositions::Position;

struct Mark {
    uint64_t clock, target, played;
};

void write(HeardPositions &positions, const std::vector<Mark> &marks) {
    for (const Mark &m : marks) positions.mark(m.clock, {m.target, m.played});
}

struct Case {
    const char *what;
    std::vector<Mark> marks;
    uint64_t clock;
    Position expected;
};

TEST(HeardPositions, PositionAtAClockFollowsTheMarks) {
    // Blocks of 512 frames, played at the device's rate unless said otherwise.
    const std::vector<Mark> steady = {{0, 100, 0}, {512, 100, 512}, {1024, 100, 1024}};
    const std::vector<Mark> halfSpeed = {{0, 0, 0}, {512, 0, 256}};
    // Output stopped at 512 (an underrun, a pause) and went on at 2048.
    const std::vector<Mark> gap = {{0, 0, 0}, {512, 0, 512}, {2048, 0, 512}, {2560, 0, 1024}};
    // A looped sound started again 300 frames into a block.
    const std::vector<Mark> jump = {{0, 0, 4000}, {300, 0, 4300}, {300, 0, 0}, {512, 0, 212}};
    const std::vector<Case> cases = {
        {"at a mark", steady, 512, {100, 512}},
        {"within a block", steady, 700, {100, 700}},
        {"at the rate played", halfSpeed, 256, {0, 128}},
        {"past the newest mark", steady, 5000, {100, 1024}},
        {"while nothing was output", gap, 1500, {0, 512}},
        {"after output went on", gap, 2304, {0, 768}},
        {"just before a jump", jump, 299, {0, 4299}},
        {"at a jump", jump, 300, {0, 0}},
        {"after a jump", jump, 400, {0, 100}},
        {"before anything was output", {{1000, 0, 0}, {1512, 0, 512}}, 999, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeardPositions positions(64);
        write(positions, c.marks);
        const Position heard = positions.at(c.clock);
        EXPECT_EQ(heard.target, c.expected.target);
        EXPECT_EQ(heard.played, c.expected.played);
    }
}

TEST(HeardPositions, AMoveReportsItsTargetUntilTheMovedSoundIsHeard) {
    HeardPositions positions(64);
    write(positions, {{0, 0, 0}, {512, 0, 512}, {1024, 0, 1024}});
    // A move asked for while the old sound plays on (cut into it later) and one made at once
    // (the writer adopts it before writing anything of the new sound) answer alike.
    const uint64_t move = positions.requestMove(9000);
    EXPECT_EQ(positions.at(700).target, 9000u);
    EXPECT_EQ(positions.at(700).played, 0u);
    write(positions, {{1536, 0, 1536}});  // the old sound up to the cut
    positions.adopt(move);
    write(positions, {{1536, 9000, 0}, {2048, 9000, 512}});
    EXPECT_EQ(positions.at(1500).target, 9000u) << "the old sound still heard counts no longer";
    EXPECT_EQ(positions.at(1500).played, 0u);
    EXPECT_EQ(positions.at(1792).target, 9000u);
    EXPECT_EQ(positions.at(1792).played, 256u);

    // A second move before the first one's sound is heard: its target wins.
    positions.adopt(positions.requestMove(20));
    EXPECT_EQ(positions.at(1792).target, 20u);
    EXPECT_EQ(positions.at(1792).played, 0u);
}

TEST(HeardPositions, MarksLostToNewerOnesLeaveTheOldestKept) {
    HeardPositions positions(16);
    for (uint64_t block = 0; block < 40; ++block) positions.mark(block * 100, {0, block * 100});
    // Marks 24..39 are kept: a clock older than all of them stands at the oldest.
    EXPECT_EQ(positions.at(50).played, 2400u);
    EXPECT_EQ(positions.at(3050).played, 3050u);
    // A decoding channel keeps no marks: it stands at its move's target.
    HeardPositions none(0);
    none.mark(0, {0, 0});
    none.adopt(none.requestMove(77));
    EXPECT_EQ(none.at(0).target, 77u);
}

TEST(HeardPositions, ReadersRacingTheWriterGetConsistentAnswers) {
    // The writer marks played == clock throughout, so every answer within the marks kept is
    // its own clock; a torn mark (a clock with another mark's position) would show.
    // Few marks, read near the oldest: the writer laps the readers often.
    HeardPositions positions(8);
    std::atomic<uint64_t> written{0}, wrong{0}, checked{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const uint64_t newest = written.load(std::memory_order_acquire);
                if (newest < 16 * 8) continue;
                const uint64_t clock = newest - 16 * 6 + 3;
                const Position heard = positions.at(clock);
                // Its own clock, or (the writer went past it meanwhile) the oldest mark kept.
                const bool exact = heard.played == clock || (heard.played > clock && heard.played % 16 == 0);
                if (heard.target != 5 || !exact) ++wrong;
                ++checked;
            }
        });
    }
    for (uint64_t clock = 1; checked.load() < 20000 || clock < 100000; ++clock) {
        positions.mark(clock * 16, {5, clock * 16});
        written.store(clock * 16, std::memory_order_release);
    }
    done.store(true);
    for (auto &reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
}  // namespace velmor::platform
