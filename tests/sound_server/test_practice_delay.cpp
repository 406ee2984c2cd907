// Tarvio's pause before each repeat of a section on a real sound server: the silence heard
// between two passes is the delay set, whatever the device holds, and every pass is the section.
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

TEST(PracticeOnServer, ThePauseHeardBeforeEachRepeatIsTheDelay) {
    const std::string why = connectToTestServer();
    if (!why.empty()) GTEST_SKIP() << why;
    int argc = 1;
    char name[] = "practice";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TempDir dir;
    // The program's folder, left again however the test ends.
    const std::unique_ptr<const QString, void (*)(const QString *)> previous(
        new QString(QDir::currentPath()), [](const QString *path) {
            QDir::setCurrent(*path);
            delete path;
        });
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    const RampSong song(4.0);
    ASSERT_TRUE(song.write(dir / "ramp.wav"));
    constexpr int kPasses = 4, kStartMs = 1000, kEndMs = 1600, kDelayMs = 2000;
    Audio recorded;
    {
        tarvio::DjPlayerControl control;
        tarvio::PracticePlayer player(control);
        ASSERT_TRUE(player.start(0));
        tarvio::ConfigValues config;
        config.delayOn = true;
        config.delayMs = kDelayMs;
        config.volume = 100;
        player.applyConfig(config);
        ASSERT_TRUE(player.addFiles({QString::fromStdString((dir / "ramp.wav").string())}));
        player.select(0);
        tarvio::PracticeAids aids;
        aids.repeatLimit = kPasses;
        player.setAids(aids);
        player.setSection(kStartMs, kEndMs);

        MonitorRecorder recorder(dir / "monitor.wav");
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
        const double pauseMs = static_cast<double>(runs[i].first - runs[i - 1].end) * 1000.0 / RampSong::kRate;
        EXPECT_NEAR(pauseMs, kDelayMs, 15.0) << "before pass " << i + 1;
    }
}

}  // namespace
}  // namespace velmor::test
