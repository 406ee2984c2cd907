// The window over the real engine on a virtual output that writes what it plays to a WAV file:
// the mouse drives the window, the sound is checked in that file.
#include <QtTest>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "main_window/button_looks.h"
#include "signal.h"

#include <dj_api.h>
#include "engine_window_fixture.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;
namespace vt = velmor::test;

namespace {

constexpr int kRate = 44100;
constexpr int kWindowFrames = kRate / 1000;  // 1 ms

// A 440 Hz tone whose amplitude rises evenly from 0.05 to 0.95, so that every moment of the
// song has its own level and a jump back to an earlier moment shows as a drop.
vt::Audio risingTone(double seconds) {
    vt::Audio a = vt::sine(440, seconds, kRate, 2, 1.0);
    const int64_t frames = a.frames();
    for (int64_t f = 0; f < frames; ++f) {
        const auto level = static_cast<float>(0.05 + 0.9 * static_cast<double>(f) / static_cast<double>(frames));
        a.samples[static_cast<size_t>(2 * f)] *= level;
        a.samples[static_cast<size_t>(2 * f + 1)] *= level;
    }
    return a;
}

// RMS of the left channel in 1 ms windows.
std::vector<double> envelope(const vt::Audio &audio) {
    const std::vector<float> left = vt::channel(audio, 0);
    std::vector<double> env;
    for (size_t start = 0; start + kWindowFrames <= left.size(); start += kWindowFrames)
        env.push_back(vt::rms(std::vector<float>(left.begin() + static_cast<long>(start),
                                                 left.begin() + static_cast<long>(start + kWindowFrames))));
    return env;
}

// First window at or after `from` where sound starts after at least `quietMs` of silence.
int onsetAfterSilence(const std::vector<double> &env, int from, int quietMs, double threshold = 0.01) {
    int quiet = 0;
    for (int i = std::max(from, 0); i < static_cast<int>(env.size()); ++i) {
        if (env[static_cast<size_t>(i)] < threshold) {
            ++quiet;
        } else {
            if (quiet >= quietMs) return i;
            quiet = 0;
        }
    }
    return -1;
}

// Start of the next pass of a repeated section that began at `passStart` and is `lengthMs` long.
// The level rises through a pass; the next pass is where it has come back down to the section's
// first level (straight away, or after a dip or a pause).
int nextPassStart(const std::vector<double> &env, int passStart, int lengthMs) {
    const double startLevel = env[static_cast<size_t>(passStart + 5)];
    int i = passStart + lengthMs / 2;
    while (i < static_cast<int>(env.size()) && env[static_cast<size_t>(i)] > startLevel * 1.15) ++i;
    while (i < static_cast<int>(env.size()) && env[static_cast<size_t>(i)] < startLevel * 0.85) ++i;
    return i < static_cast<int>(env.size()) - 5 ? i : -1;
}

}  // namespace

class EngineWindowTest : public EngineWindowFixture {
    Q_OBJECT

    std::unique_ptr<MessageRecorder> messages;

    QString addSong(const QString &name, const vt::Audio &audio) {
        const QString path = song(name);
        if (!audio.samples.empty()) {
            const bool written = vt::writeAudio(path.toStdString(), audio, vt::FileFormat::Wav16);
            if (!written) return {};
        }
        control->playListAdd(0, path, control->playListCount(0));
        form->PlayListAddItem();
        return path;
    }

    // A song the window takes as the selected entry without going through the play list, and
    // started as Play / Stop starts it.
    void startSong(const QString &name, const vt::Audio &audio) {
        const QString path = song(name);
        QVERIFY(vt::writeAudio(path.toStdString(), audio, vt::FileFormat::Wav16));
        form->state.currentPath = path;
        form->StartPlay();
        QTRY_VERIFY(form->state.playing);
    }

    // Marks the section while the song plays, once the position has passed each mark.
    void markAt(int32_t startMs, int32_t endMs) {
        for (int32_t at : {startMs, endMs}) {
            QTRY_VERIFY_WITH_TIMEOUT(currentMs() >= at, 5000);
            click(form->cmdPunchInOut);
        }
        QVERIFY(form->state.loopStart > 0);
        QVERIFY(form->state.loopEnd > form->state.loopStart);
    }

    // Play / Stop while playing (what its release runs for the selected entry).
    void playStop() {
        QTest::mousePress(form->btnPlay, Qt::LeftButton, {}, QPoint(5, 5));
        form->StartPlay();
    }
    void stopAndWait() {
        playStop();
        QTRY_VERIFY(!form->state.playing);
    }

    // The first entry played through the window, a section marked in it, the song stopped, and
    // the section played with Loop Play until its first end.
    void loopPlayUntilThePause(const vt::Audio &audio, int32_t startMs, int32_t endMs) {
        addSong("song.wav", audio);
        clickRow(form->PlayList1, 0);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        markAt(startMs, endMs);
        click(form->btnPlay);
        QTRY_VERIFY(!form->state.playing);
        QTest::qWait(300);  // silence before the section
        click(form->btnLoopPlay);
        QVERIFY(form->state.loopActive);
        QTRY_VERIFY_WITH_TIMEOUT(form->player().delayTimer().isActive(), 3000);
        QVERIFY(!form->state.playing);
    }

    // Start of the section's first pass in the played sound: past the song's first playing
    // (at least `markedMs` long), after a pause.
    static int sectionOnset(const std::vector<double> &env, int32_t markedMs) {
        return onsetAfterSilence(env, onsetAfterSilence(env, 0, 0) + markedMs - 100, 200);
    }

private slots:
    void init() {
        setUpHome();
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        tearDownHome();
        messages.reset();
    }

    void loopPlayRepeatsTheSectionAtOnce() {
        open();
        startSong("song.wav", risingTone(1.5));
        markAt(300, 700);
        stopAndWait();
        QTest::qWait(300);  // silence before the section
        const int32_t lengthMs = form->state.loopEnd - form->state.loopStart;
        click(form->btnLoopPlay);
        QVERIFY(form->state.loopActive);
        // Two repeats, then Play / Stop ends the loop.
        QTest::qWait(lengthMs * 3 + 200);
        QVERIFY(form->state.loopActive);
        stopAndWait();
        QVERIFY(!form->state.loopActive);

        const vt::Audio out = closeAndRead();
        const std::vector<double> env = envelope(out);
        // Past the first playing (at least 700 ms) comes the pause, then the section.
        const int first = onsetAfterSilence(env, onsetAfterSilence(env, 0, 0) + 500, 200);
        QVERIFY2(first >= 0, "the section never started after the pause");
        const int second = nextPassStart(env, first, lengthMs);
        QVERIFY2(second >= 0, "the section did not repeat");
        const int third = nextPassStart(env, second, lengthMs);
        QVERIFY2(third >= 0, "the section did not repeat twice");
        const int gap1 = second - first - lengthMs, gap2 = third - second - lengthMs;
        // Around the restart the tone itself moves at most 2*pi*440/44100 of full scale a sample.
        const std::vector<float> left = vt::channel(out, 0);
        // From just before the section's end to just after the restart.
        const double step = vt::largestStep(left, (first + lengthMs - 10) * int64_t(kWindowFrames),
                                            (second + 5) * int64_t(kWindowFrames));
        // TARVIO_KEEP_OUTPUT=path keeps what was played, to look at.
        if (qEnvironmentVariableIsSet("TARVIO_KEEP_OUTPUT")) QFile::copy(outputPath, qEnvironmentVariable("TARVIO_KEEP_OUTPUT"));
        qInfo("loop restart without delay: gaps %d ms and %d ms after the section end; largest step at the restart %.3f "
              "(the tone alone: %.3f)", gap1, gap2, step, 2 * M_PI * 440 / kRate);
        QVERIFY2(gap1 < 250 && gap2 < 250, "the repeat waited");
    }

    void loopPlayWaitsTheDelayBeforeEachRepeat() {
        open("0\r\n50\r\n1\r\n1000\r\n");
        QVERIFY(form->state.delayOn);
        startSong("song.wav", risingTone(1.5));
        markAt(300, 600);
        stopAndWait();
        QTest::qWait(300);
        const int32_t lengthMs = form->state.loopEnd - form->state.loopStart;
        click(form->btnLoopPlay);
        QTRY_VERIFY_WITH_TIMEOUT(form->player().delayTimer().isActive(), 3000);
        QVERIFY(!form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 3000);  // the repeat after the delay
        QTRY_VERIFY_WITH_TIMEOUT(form->player().delayTimer().isActive(), 3000);
        stopAndWait();
        form->player().delayTimer().stop();

        const vt::Audio out = closeAndRead();
        const std::vector<double> env = envelope(out);
        const int first = onsetAfterSilence(env, onsetAfterSilence(env, 0, 0) + 500, 200);
        QVERIFY(first >= 0);
        const int second = onsetAfterSilence(env, first + lengthMs / 2, 500);
        QVERIFY2(second >= 0, "no repeat after a pause");
        const int wait = second - first - lengthMs;
        qInfo("loop repeat with a 1000 ms delay started %d ms after the section end", wait);
        // Never early (the timer is precise); late by as much as a busy machine may make it.
        QVERIFY(wait > 970 && wait < 1300);
    }

    // Play / Stop in the pause before a repeat ends the practice: no repeat, no jump back
    // later, the player stopped at the section's start.
    void playStopInThePauseEndsThePractice() {
        open("0\r\n50\r\n1\r\n2000\r\n");
        loopPlayUntilThePause(risingTone(1.5), 300, 600);
        const int32_t lengthMs = form->state.loopEnd - form->state.loopStart;
        click(form->btnPlay);
        QVERIFY(!form->player().delayTimer().isActive());
        QVERIFY(!form->state.loopActive);
        QCOMPARE(form->btnPlay->look(), int(kPlayIdle));
        QTest::qWait(2500);  // past the delay: nothing starts
        QVERIFY(!form->state.playing);
        const int32_t at = currentMs();
        QVERIFY2(std::abs(at - form->state.loopStart) < 30,
                 qPrintable(QStringLiteral("stopped at %1, section from %2").arg(at).arg(form->state.loopStart)));

        const vt::Audio out = closeAndRead();
        const std::vector<double> env = envelope(out);
        const int first = sectionOnset(env, 600);
        QVERIFY2(first >= 0, "the section never played");
        QCOMPARE(onsetAfterSilence(env, first + lengthMs / 2, 100), -1);  // nothing after it
    }

    // Pause in the pause before a repeat holds it; Pause again starts the repeat.
    void pauseInThePauseHoldsTheRepeat() {
        open("0\r\n50\r\n1\r\n1000\r\n");
        loopPlayUntilThePause(risingTone(1.5), 300, 600);
        const int32_t lengthMs = form->state.loopEnd - form->state.loopStart;
        click(form->btnPause);
        QVERIFY(!form->player().delayTimer().isActive());
        QVERIFY(form->state.paused);
        QCOMPARE(form->btnPause->look(), int(kPauseEngaged));
        QTest::qWait(1800);  // well past the delay
        QVERIFY(!form->state.playing);
        click(form->btnPause);
        QVERIFY(!form->state.paused);
        QCOMPARE(form->btnPause->look(), int(kPauseIdle));
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 3000);
        QVERIFY(form->state.loopActive);
        QTRY_VERIFY_WITH_TIMEOUT(form->player().delayTimer().isActive(), 3000);  // the pause after the repeat
        click(form->btnPlay);

        const vt::Audio out = closeAndRead();
        const std::vector<double> env = envelope(out);
        const int first = sectionOnset(env, 600);
        QVERIFY(first >= 0);
        const int second = onsetAfterSilence(env, first + lengthMs / 2, 500);
        QVERIFY2(second >= 0, "no repeat after Resume");
        const int wait = second - first - lengthMs;
        qInfo("repeat held by Pause started %d ms after the section end (delay 1000 ms)", wait);
        QVERIFY(wait > 1600);
    }

    // Clear in the pause before a repeat ends loop play: no repeat, and a song then played
    // whole goes on to the next entry.
    void clearInThePauseEndsLoopPlay() {
        open("0\r\n50\r\n1\r\n1000\r\n");
        loopPlayUntilThePause(risingTone(1.0), 300, 600);
        addSong("next.wav", vt::sine(880, 0.5, kRate, 2, 0.5));
        click(form->cmdClear);
        QVERIFY(!form->player().delayTimer().isActive());
        QVERIFY(!form->state.loopActive);
        QTest::qWait(1300);
        QVERIFY(!form->state.playing);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayList1->currentRow(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 4000);  // after the delay
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 4000);

        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        const int64_t end = vt::lastAbove(left, 0.05f);
        QVERIFY(end > kRate / 2);
        const double last = vt::frequency(std::vector<float>(left.begin() + end - kRate / 4, left.begin() + end - kRate / 20), kRate);
        QVERIFY2(std::fabs(last - 880) < 5, qPrintable(QString::number(last)));
    }

    // A start marked in one song is no mark in the next: the next press there marks a start.
    void aHalfMadeMarkEndsWhenAnotherSongIsSelected() {
        open();
        addSong("a.wav", vt::sine(440, 3.0, kRate, 2, 0.5));
        addSong("b.wav", vt::sine(330, 3.0, kRate, 2, 0.5));
        clickRow(form->PlayList1, 0);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() >= 300, 5000);
        click(form->cmdPunchInOut);
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop End"));
        click(form->btnPlay);
        QTRY_VERIFY(!form->state.playing);

        clickRow(form->PlayList1, 1);
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop Start"));
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() >= 200, 5000);
        click(form->cmdPunchInOut);
        QVERIFY(form->state.loopStart > 0);
        QCOMPARE(form->state.loopEnd, 0);
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop End"));
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopUnavailable));
        click(form->btnPlay);
        QTRY_VERIFY(!form->state.playing);
    }

    void continuousPlayGoesOnAndStopsAtTheLast() {
        open();
        addSong("low.wav", vt::sine(330, 0.4, kRate, 2, 0.5));
        addSong("high.wav", vt::sine(880, 0.4, kRate, 2, 0.5));
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayList1->currentRow(), 1, 5000);
        // TARVIO_SCREENSHOT=path.png keeps a picture of the window playing, to look at.
        if (qEnvironmentVariableIsSet("TARVIO_SCREENSHOT")) form->grab().save(qEnvironmentVariable("TARVIO_SCREENSHOT"));
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);
        QTest::qWait(300);
        QVERIFY(!form->state.playing);  // nothing after the last entry
        QCOMPARE(form->PlayList1->currentRow(), 1);

        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        const int64_t start = vt::firstAbove(left, 0.05f);
        const int64_t end = vt::lastAbove(left, 0.05f);
        QVERIFY(start >= 0 && end > start);
        const double low = vt::frequency(std::vector<float>(left.begin() + start + 2205, left.begin() + start + 13230), kRate);
        const double high = vt::frequency(std::vector<float>(left.begin() + end - 13230, left.begin() + end - 2205), kRate);
        QVERIFY2(std::fabs(low - 330) < 5, qPrintable(QString::number(low)));
        QVERIFY2(std::fabs(high - 880) < 5, qPrintable(QString::number(high)));
    }

    void playStopWhilePausedStopsAndReleasesPause() {
        open();
        startSong("song.wav", vt::sine(440, 3.0, kRate, 2, 0.5));
        click(form->btnPause);
        QVERIFY(form->state.paused);
        playStop();
        QVERIFY(!form->state.paused);
        QCOMPARE(form->btnPause->look(), 6);
        QTRY_VERIFY(!form->state.playing);
        QTest::qWait(200);
        QVERIFY(!form->state.playing);
    }

    void aSongThatFailsToLoadLeavesPlayIdle() {
        open();
        const QString path = home->filePath("broken.mp3");
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
        broken.close();
        form->state.currentPath = path;
        QTest::mousePress(form->btnPlay, Qt::LeftButton, {}, QPoint(5, 5));
        form->StartPlay();  // what the release runs for the selected entry
        QTest::qWait(200);
        QVERIFY(!form->state.playing);
        QVERIFY(form->state.lastStartedPath.isEmpty());
        QCOMPARE(form->btnPlay->look(), 1);
    }

    void knobsReachTheEngine() {
        open();
        startSong("song.wav", vt::sine(440, 2.0, kRate, 2, 0.5));
        const int32_t normal = djGetSoundDuration(0);
        dragVolumeKnobTo(form->btnVolume, 1);
        QCOMPARE(djGetPlayerVolume(0, 0), 99.0f);
        dragKnobTo(form->btnPan, 68);  // balance -50: the right side
        QCOMPARE(djGetPlayerBalance(0), int16_t(100));
        dragKnobTo(form->btnPan, 11);
        QCOMPARE(djGetPlayerBalance(0), int16_t(1));  // 49 to the left
        dragKnobTo(form->btnBPM, 5000);  // +40 %
        const int32_t faster = djGetSoundDuration(0);
        QVERIFY2(std::abs(faster - normal * 10 / 14) < 20, qPrintable(QStringLiteral("%1 of %2").arg(faster).arg(normal)));
        click(form->btnResetSpeed);
        QVERIFY(std::abs(djGetSoundDuration(0) - normal) < 5);
        stopAndWait();
    }

    void panLeftEndSoundsOnTheLeft() {
        open();
        dragKnobTo(form->btnPan, 10);  // balance +50
        startSong("song.wav", vt::sine(440, 1.0, kRate, 2, 0.5));
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);
        const vt::Audio out = closeAndRead();
        const double left = vt::rms(vt::channel(out, 0)), right = vt::rms(vt::channel(out, 1));
        QVERIFY2(left > 0.05 && right < left * 0.1, qPrintable(QStringLiteral("left %1 right %2").arg(left).arg(right)));
    }
};

QTEST_MAIN(EngineWindowTest)
#include "test_engine_window.moc"
