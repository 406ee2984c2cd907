// The practice strip over the real engine on a virtual output: the overview the engine makes of
// the loaded song, and a section handle dragged while loop play plays.
#include <QtTest>
#include <QLabel>
#include <QListWidget>

#include "engine_window_fixture.h"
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
