// Tarvio's pauses on a real sound server: the silence heard between two passes of a section, and
// between a song and the next in continuous play, is the delay set, whatever the device holds;
// every pass is the section, every song heard whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "main_window/config_file.h"
#include "player_control/dj_player_control.h"
#include "practice/practice_player.h"
#include "ramp_song.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {
namespace {

bool spinUntil(const std::function<bool()> &done, std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Tarvio's practice player over the engine on the server, in a folder of the test's own (the
// program's settings file lands there), left again however the test ends.
class PracticeOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = connectToTestServer();
        if (!why.empty()) GTEST_SKIP() << why;
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path().string()));
    }
    void TearDown() override {
        if (!app_) return;
        QDir::setCurrent(previousDir_);
        app_.reset();
    }

    // Starts the player with the delay on, `paths` in its list and the first selected.
    static bool startPlayer(tarvio::PracticePlayer &player, int delayMs, const QStringList &paths) {
        if (!player.start(0)) return false;
        tarvio::ConfigValues config;
        config.delayOn = true;
        config.delayMs = delayMs;
        config.volume = 100;
        player.applyConfig(config);
        if (!player.addFiles(paths)) return false;
        player.select(0);
        return true;
    }

    QString songPath(const std::string &name) const { return QString::fromStdString((dir_ / name).string()); }

    // The time in ms between the end of one run and the start of the next.
    static double pauseMs(const RampSong::Run &before, const RampSong::Run &after) {
        return static_cast<double>(after.first - before.end) * 1000.0 / RampSong::kRate;
    }

    TempDir dir_;

private:
    int argc_ = 1;
    char name_[9] = "practice";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
    QString previousDir_;
};

TEST_F(PracticeOnServer, ThePauseHeardBeforeEachRepeatIsTheDelay) {
    const RampSong song(4.0);
    ASSERT_TRUE(song.write(dir_ / "ramp.wav"));
    constexpr int kPasses = 4, kStartMs = 1000, kEndMs = 1600, kDelayMs = 2000;
    Audio recorded;
    {
        tarvio::DjPlayerControl control;
        tarvio::PracticePlayer player(control);
        ASSERT_TRUE(startPlayer(player, kDelayMs, {songPath("ramp.wav")}));
        tarvio::PracticeAids aids;
        aids.repeatLimit = kPasses;
        player.setAids(aids);
        player.setSection(kStartMs, kEndMs);

        MonitorRecorder recorder(dir_ / "monitor.wav");
        ASSERT_TRUE(recorder.running());
        player.loopPlayNow();
        const bool done = spinUntil([&] { return player.state().passes >= kPasses && !player.state().loopActive; },
                                    std::chrono::seconds(60));
        spinUntil([] { return false; }, std::chrono::seconds(1));  // what is still on its way
        recorded = recorder.finish();
        player.shutdown();
        ASSERT_TRUE(done) << "passes " << player.state().passes;
    }

    // Holes a busy machine may leave inside a pass are far shorter than the pause.
    const auto runs = RampSong::soundingRuns(recorded, RampSong::kRate / 2);
    ASSERT_EQ(runs.size(), static_cast<size_t>(kPasses));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NEAR(song.songMsAt(recorded, runs[i].first), kStartMs, 15.0) << "pass " << i + 1;
        EXPECT_NEAR(song.songMsAt(recorded, runs[i].end - 1), kEndMs, 15.0) << "pass " << i + 1;
        if (i == 0) continue;
        EXPECT_NEAR(pauseMs(runs[i - 1], runs[i]), kDelayMs, 15.0) << "before pass " << i + 1;
    }
}

// Continuous play through the list: the first song is heard to its end, the silence heard after it
// is the delay set, and the next song is heard from its start.
TEST_F(PracticeOnServer, ThePauseHeardBeforeTheNextSongIsTheDelay) {
    const RampSong song(1.5);
    ASSERT_TRUE(song.write(dir_ / "first.wav"));
    ASSERT_TRUE(song.write(dir_ / "second.wav"));
    constexpr int kDelayMs = 1000;
    Audio recorded;
    {
        tarvio::DjPlayerControl control;
        tarvio::PracticePlayer player(control);
        ASSERT_TRUE(startPlayer(player, kDelayMs, {songPath("first.wav"), songPath("second.wav")}));

        MonitorRecorder recorder(dir_ / "monitor.wav");
        ASSERT_TRUE(recorder.running());
        player.playOrStop();
        const bool next = spinUntil([&] { return player.state().playing && player.state().playingIndex == 1; },
                                    std::chrono::seconds(30));
        spinUntil([] { return false; }, std::chrono::seconds(1));  // the next song heard for a while
        recorded = recorder.finish();
        player.shutdown();
        ASSERT_TRUE(next) << "the next song never started";
    }

    const auto runs = RampSong::soundingRuns(recorded, RampSong::kRate / 2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(song.songMsAt(recorded, runs[0].end - 1), 1500.0, 15.0) << "the first song's end";
    EXPECT_NEAR(song.songMsAt(recorded, runs[1].first), 0.0, 15.0) << "the next song's start";
    EXPECT_NEAR(pauseMs(runs[0], runs[1]), kDelayMs, 15.0);
}

}  // namespace
}  // namespace velmor::test
