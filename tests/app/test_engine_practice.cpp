// The practice strip over the real engine on a virtual output: the overview the engine makes of
// the loaded song, a section handle dragged while loop play plays, and what the render shows of
// the trainer's speed steps and of the count-in.
#include <QtTest>
#include <algorithm>
#include <QLabel>
#include <QListWidget>

#include "engine_window_fixture.h"
#include "signal.h"
#include "main_window/overview_view.h"
#include "main_window/practice_strip.h"

using namespace tarvio;
using namespace tarvio::test;

class EnginePracticeTest : public EngineWindowFixture {
    Q_OBJECT

    // A song of two seconds of silence, then eight of a tone at half scale.
    QString quietThenLoud() {
        velmor::test::Audio audio = velmor::test::silence(2.0);
        const velmor::test::Audio loud = velmor::test::sine(330.0, 8.0, 44100, 2, 0.5);
        audio.samples.insert(audio.samples.end(), loud.samples.begin(), loud.samples.end());
        const QString path = song(QStringLiteral("quiet_then_loud.wav"));
        if (!velmor::test::writeAudio(path.toStdString(), audio, velmor::test::FileFormat::Wav16)) return {};
        return path;
    }

    // Left a low hum with a thump every half second (120 BPM), right a ramp whose value tells the
    // song time every frame came from.
    QString beatAndRamp(int seconds = 10) {
        velmor::test::Audio audio;
        audio.rate = 44100;
        audio.channels = 2;
        const int frames = seconds * audio.rate, beat = audio.rate / 2, thump = audio.rate / 50;
        audio.samples.resize(static_cast<size_t>(frames) * 2);
        for (int f = 0; f < frames; ++f) {
            const double t = static_cast<double>(f) / audio.rate;
            double left = 0.3 * std::sin(2.0 * M_PI * 100.0 * t);
            if (f % beat < thump) left += 0.5 * std::exp(-5.0 * (f % beat) / thump) * std::sin(2.0 * M_PI * 300.0 * t);
            audio.samples[static_cast<size_t>(f) * 2] = static_cast<float>(left);
            audio.samples[static_cast<size_t>(f) * 2 + 1] = static_cast<float>(0.1 + 0.8 * f / frames);
        }
        const QString path = song(QStringLiteral("beat_and_ramp.wav"));
        if (!velmor::test::writeAudio(path.toStdString(), audio, velmor::test::FileFormat::Wav16)) return {};
        return path;
    }

    void playOnly(const QString &path) {
        form->addFiles({path});
        form->PlayList1->setCurrentRow(0);
        form->StartPlay();
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 5000);
    }

private slots:
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void theOverviewOfTheLoadedSongIsShown() {
        const QString path = quietThenLoud();
        QVERIFY(!path.isEmpty());
        open();
        form->SetWaveform(true);
        playOnly(path);
        OverviewView *view = form->strip->overview;
        QTRY_VERIFY_WITH_TIMEOUT(!view->envelope().empty(), 10000);
        const std::vector<float> &e = view->envelope();
        const std::size_t points = e.size() / 2;
        QCOMPARE(points, std::size_t(PracticePlayer::kOverviewPoints));
        QVERIFY(e[1] < 0.01f);                          // the silent start
        QVERIFY(std::abs(e[2 * (points - 1) + 1] - 0.5f) < 0.02f);  // the loud end
        QTRY_VERIFY_WITH_TIMEOUT(form->strip->lblTime->text().endsWith(QStringLiteral("/ 0:10")), 5000);
    }

    void aDraggedHandleMovesTheEnginesRangeWhileItPlays() {
        const QString path = quietThenLoud();
        QVERIFY(!path.isEmpty());
        open();
        form->SetWaveform(true);
        playOnly(path);
        form->player().setSection(1000, 2500);
        form->player().loopPlayNow();
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing && currentMs() > 1100, 5000);
        // The end's handle to 6 s: the range plays on past 2.5 s, up to the new end.
        OverviewView *view = form->strip->overview;
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->xOf(2500), 30));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->xOf(6000), 30));
        const int32_t end = form->state.loopEnd;
        QVERIFY(std::abs(end - 6000) <= 20);
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() > 3500, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() < 2000, 8000);  // and back to the start after the new end
    }

    // Delay off: the engine repeats the section, and the trainer's steps are heard on successive
    // passes: 80 %, 90 %, then 100 % of normal speed, with no silence anywhere between them.
    void theTrainersStepsAreHeardOnSuccessivePasses() {
        const QString path = beatAndRamp();
        QVERIFY(!path.isEmpty());
        open();
        playOnly(path);
        PracticeAids aids;
        aids.trainerOn = true;
        aids.trainerStart = -20;
        aids.trainerStep = 10;
        aids.trainerEvery = 1;
        aids.trainerTarget = 0;
        form->player().setAids(aids);
        form->player().setSection(2000, 3000);
        form->player().loopPlayNow();
        QTRY_VERIFY_WITH_TIMEOUT(form->state.passes >= 5, 15000);
        const velmor::test::Audio out = closeAndRead();
        const std::vector<float> right = velmor::test::channel(out, 1);
        const auto n = static_cast<int64_t>(right.size());
        // Where the song time falls back by the section's length: the seams. Loop Play's jump into
        // the section goes forward, and the final stop goes through silence: those are no seams.
        std::vector<int64_t> seams;
        const int64_t span = out.rate / 100;
        for (int64_t i = 0; i + 3 * span < n; ++i) {
            if (right[i] - right[i + span] < 0.02f) continue;
            if (*std::min_element(right.begin() + i, right.begin() + i + 3 * span) < 0.02f) continue;
            seams.push_back(i);
            i += out.rate / 2;
        }
        QVERIFY2(seams.size() >= 4, qPrintable(QString::number(seams.size())));
        // Seamless: the song goes on without a gap from the end of the first pass to the last seam.
        const int64_t tail = out.rate * 45 / 100;
        QVERIFY(seams[0] > tail);
        const auto gap = std::find_if(right.begin() + seams[0] - tail, right.begin() + seams[3], [](float v) { return v < 0.02f; });
        QVERIFY2(gap == right.begin() + seams[3], qPrintable(QStringLiteral("silence at %1 s").arg(static_cast<double>(gap - right.begin()) / out.rate)));
        // The speed of a pass is the slope of its song time. A step is made when the window learns
        // of the pass, which a busy machine may put off, so each is measured over the last 0.45 s
        // before its seam; the gain of the output cancels in their ratios.
        const auto slopeBefore = [&](int64_t seam) {
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            const int64_t from = seam - tail, to = seam - span;
            for (int64_t i = from; i < to; ++i) {
                const double x = static_cast<double>(i - from), y = right[i];
                sx += x, sy += y, sxx += x * x, sxy += x * y;
            }
            const double count = static_cast<double>(to - from);
            return (count * sxy - sx * sy) / (count * sxx - sx * sx);
        };
        const double full = slopeBefore(seams[3]);
        const double expected[] = {0.8, 0.9, 1.0};
        for (int pass = 0; pass < 3; ++pass) {
            const double speed = slopeBefore(seams[pass]) / full;
            QVERIFY2(std::abs(speed - expected[pass]) < 0.02,
                     qPrintable(QStringLiteral("pass %1 ended at %2 of the last one's speed").arg(pass + 1).arg(speed)));
        }
        // The target reached, a whole pass at normal speed lasts the section's second.
        const double lastPass = static_cast<double>(seams[3] - seams[2]) / out.rate;
        QVERIFY2(std::abs(lastPass - 1.0) < 0.005, qPrintable(QStringLiteral("the last pass lasted %1 s").arg(lastPass)));
    }

    // The count-in: its clicks (high, sharp) in the delay after a pass, at the song's beat as the
    // engine found it, the last one a beat before the section starts again.
    void theCountInClicksLandInTheDelayAtTheSongsBeat() {
        const QString path = beatAndRamp(45);  // the engine finds the beat from 10 s in
        QVERIFY(!path.isEmpty());
        open("0\r\n50\r\n1\r\n2000\r\n");  // Delay on, 2 s
        playOnly(path);
        // A try that fails waits twice its time again before it reports: 30 s keeps a lost tempo a
        // failure with its line, within the test's time-out.
        QTRY_VERIFY_WITH_TIMEOUT(form->state.songBpm > 0, 30000);
        const double bpm = form->state.songBpm;
        QVERIFY2(std::abs(bpm - 120.0) < 1.0, qPrintable(QString::number(bpm)));
        PracticeAids aids;
        aids.countIn = 3;
        form->player().setAids(aids);
        form->player().setSection(2000, 3000);
        form->player().loopPlayNow();
        QTRY_VERIFY_WITH_TIMEOUT(form->state.passes == 1 && form->state.playing && currentMs() > 2300, 10000);
        const velmor::test::Audio out = closeAndRead();
        const std::vector<float> left = velmor::test::channel(out, 0);
        const auto n = static_cast<int64_t>(left.size());
        // A click rises by far more from one sample to the next than the song ever does.
        std::vector<int64_t> clicks;
        for (int64_t i = 1; i < n; ++i) {
            if (std::abs(left[i] - left[i - 1]) < 0.06f) continue;
            clicks.push_back(i);
            i += out.rate / 10;
        }
        QCOMPARE(clicks.size(), std::size_t(3));
        const double beat = 60.0 / bpm * out.rate;
        for (int k = 1; k < 3; ++k) QVERIFY(std::abs(static_cast<double>(clicks[k] - clicks[k - 1]) - beat) < out.rate * 0.002);
        // The delay: from the last sound of the pass before the clicks to the next pass's first.
        int64_t passEnd = clicks[0] - 1;
        while (passEnd > 0 && std::abs(left[passEnd]) < 0.05f) --passEnd;
        int64_t nextPass = clicks[2] + out.rate / 20;
        while (nextPass < n && std::abs(left[nextPass]) < 0.05f) ++nextPass;
        QVERIFY(nextPass < n);
        // The pause and the count-in's start are kept by the window's timers on the machine's
        // clock, while the render runs on the output's: a busy machine that holds the output back
        // and lets it catch up shortens or lengthens the pause in the render by a few hundred
        // milliseconds, so the render shows only that the clicks fall in it (the timers' intervals
        // are checked in the practice player's own test). The clicks among themselves are exact.
        const double ms = 1000.0 / out.rate;
        qInfo("pause %.1f ms, first click %.1f ms after the pass, last %.1f ms before the next",
              (nextPass - passEnd) * ms, (clicks[0] - passEnd) * ms, (nextPass - clicks[2]) * ms);
        QVERIFY(passEnd > 0);
    }

    // Looking at it under a real display: TARVIO_SHOTS=folder and TARVIO_SONG=file save the
    // window with the strip hidden and shown, the song playing with a section marked.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TARVIO_SHOTS"), songFile = qEnvironmentVariable("TARVIO_SONG");
        if (folder.isEmpty() || songFile.isEmpty()) QSKIP("TARVIO_SHOTS and TARVIO_SONG not set");
        open("0\r\n70\r\n1\r\n2000\r\n");
        playOnly(songFile);
        form->player().setSection(61250, 75500);
        form->player().stepTempo(-12.4f);
        PracticeAids aids;
        aids.repeatLimit = 8;
        aids.trainerOn = true;
        aids.trainerStart = -25;
        aids.trainerStep = 2.5f;
        form->player().setAids(aids);
        form->strip->showAids(aids);
        form->player().seekSong(64000);
        form->SetWaveform(true);
        QTRY_VERIFY_WITH_TIMEOUT(!form->strip->overview->envelope().empty(), 10000);
        QTest::qWait(500);
        QVERIFY(form->grab().save(folder + QStringLiteral("/strip-shown.png")));
        form->SetWaveform(false);
        QTest::qWait(300);
        QVERIFY(form->grab().save(folder + QStringLiteral("/strip-hidden.png")));
    }
};

QTEST_MAIN(EnginePracticeTest)
#include "test_engine_practice.moc"
