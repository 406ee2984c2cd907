// Export over a fake control: the default name, the section or the whole song, the song loaded
// when it is not the one playing, refusals, and the progress and end of the engine's export.
#include <QtTest>
#include <memory>

#include "fake_player_control.h"
#include "main_window/config_file.h"
#include "practice/practice_player.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

// Drives the export rules of PracticePlayer directly over the fake control, with no window.
class PracticeExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<PracticePlayer> player;

    QString song(int i) const { return home->filePath(QStringLiteral("song%1.mp3").arg(i)); }

    // Starts the player with the default config, then adds the entries; the durations read 00:00,
    // 00:01 and so on, a form that only fits single-digit counts.
    void startWithSongs(int count) {
        player = std::make_unique<PracticePlayer>(*control);
        QVERIFY(player->start(0));
        player->applyConfig(ConfigValues{});
        for (int i = 0; i < count; ++i)
            control->entries.push_back({song(i), QStringLiteral("Song %1").arg(i), {}, {}, QStringLiteral("00:0%1").arg(i)});
    }

    // The first mark takes the control's current position as the section's start, the second as
    // its end.
    void markSection(int32_t start, int32_t end) {
        control->currentPosition = start;
        player->markLoopPoint();
        control->currentPosition = end;
        player->markLoopPoint();
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
    }
    void cleanup() {
        player.reset();
        control.reset();
        home.reset();
    }

    void defaultName_data() {
        QTest::addColumn<QString>("song");
        QTest::addColumn<float>("tempo");
        QTest::addColumn<int>("semitones");
        QTest::addColumn<QString>("name");
        // The base name of the song, the tempo as a signed percent, the semitones as a signed
        // number, and 0 without a sign.
        QTest::newRow("slower, higher") << "/music/song.mp3" << -20.0f << 2 << "song (-20%, +2).flac";
        QTest::newRow("unchanged") << "/music/song.mp3" << 0.0f << 0 << "song (0%, 0).flac";
        QTest::newRow("knob steps") << "/music/song.ogg" << 10.4f << -3 << "song (+10.4%, -3).flac";
        // -19.6000004 is printed rounded to -19.6, so the error of the float does not show in the
        // name.
        QTest::newRow("float noise") << "/music/song.wav" << -19.6000004f << 0 << "song (-19.6%, 0).flac";
        // Only the last dot starts the extension, so the "8.30" inside the name stays.
        QTest::newRow("dots in the name") << "/m/Live at 8.30 pm.flac" << -40.0f << -10 << "Live at 8.30 pm (-40%, -10).flac";
    }
    void defaultName() {
        QFETCH(QString, song);
        QFETCH(float, tempo);
        QFETCH(int, semitones);
        // QTEST compares the result with this row's "name" column.
        QTEST(PracticePlayer::exportName(song, tempo, semitones, QStringLiteral("flac")), "name");
    }

    void theSectionWhenOneIsMarkedElseTheWholeSong() {
        startWithSongs(1);
        player->playOrStop();
        QTRY_VERIFY(player->state().playing);
        control->currentPosition = 1000;
        player->markLoopPoint();  // only the start: no section yet
        PracticePlayer::ExportPlan plan = player->exportPlan();
        QCOMPARE(plan.song, song(0));
        // 0 to 0 stands for the whole song, since a start alone does not make a section.
        QCOMPARE(plan.fromMs, 0);
        QCOMPARE(plan.toMs, 0);
        control->currentPosition = 3000;
        player->markLoopPoint();
        player->setTempo(-20.0f);
        player->setPitch(2);
        plan = player->exportPlan();
        QCOMPARE(plan.fromMs, 1000);
        QCOMPARE(plan.toMs, 3000);
        // The suggested path lies in the song's folder, with the name exportName gives for the
        // current tempo -20 and pitch +2.
        QCOMPARE(plan.suggestedPath, home->filePath(QStringLiteral("song0 (-20%, +2).flac")));

        // The song plays: it is the one loaded, so nothing is loaded again.
        const qsizetype mark = control->calls.size();
        const QString target = home->filePath(QStringLiteral("out.mp3"));
        QVERIFY(player->startExport(target));
        // Exactly one call: the export of 1000 to 3000, with the format taken from the .mp3
        // target.
        QCOMPARE(control->callsSince(mark), QStringList{QStringLiteral("export %1 1000 3000 %2").arg(target).arg(DJ_EXPORT_MP3)});
        QVERIFY(player->exporting());

        // Clearing the section turns the plan back to the whole song.
        player->clearSection();
        QCOMPARE(player->exportPlan().toMs, 0);
    }

    void aSongNotPlayingIsLoadedFirst() {
        startWithSongs(2);
        // Row 1 is selected but nothing plays, so it has to be loaded before the export.
        player->select(1);
        const qsizetype mark = control->calls.size();
        // The extension is matched regardless of case: .WAV gives the WAV format.
        const QString target = home->filePath(QStringLiteral("whole.WAV"));
        QVERIFY(player->startExport(target));
        const QStringList calls = control->callsSince(mark);
        QCOMPARE(calls.first(), QStringLiteral("load %1").arg(song(1)));
        // The loaded song goes out whole, 0 to 0, in the format the target's extension chose.
        QCOMPARE(calls.last(), QStringLiteral("export %1 0 0 %2").arg(target).arg(DJ_EXPORT_WAV));
    }

    void refusalsSayWhyAndExportNothing() {
        startWithSongs(2);
        QSignalSpy notices(player.get(), &PracticePlayer::notice);
        // Refused while no row is selected.
        QVERIFY(!player->startExport(home->filePath(QStringLiteral("a.flac"))));  // nothing selected
        player->select(0);
        // A song is selected, yet .aiff is refused, while .flac later gets past the same checks,
        // so the target's type is what decides.
        QVERIFY(!player->startExport(home->filePath(QStringLiteral("a.aiff"))));
        // Another song plays than the one selected.
        player->playOrStop();
        QTRY_VERIFY(player->state().playing);
        player->select(1);
        // Refused because the selected row is not the one playing; no export call has been made up
        // to here.
        QVERIFY(!player->startExport(home->filePath(QStringLiteral("a.flac"))));
        QVERIFY(control->lastCall(QStringLiteral("export")).isEmpty());
        // The engine refuses.
        player->select(0);
        // The fake's export now returns an error code, so the engine itself refuses.
        control->exportResult = DJ_ERR_WRITE;
        QVERIFY(!player->startExport(home->filePath(QStringLiteral("a.flac"))));
        QVERIFY(!player->exporting());
        // One notice for each of the four refusals.
        QCOMPARE(notices.size(), 4);
        QVERIFY(notices.last().at(1).toString().contains(QStringLiteral("result -53")));
    }

    void progressAndTheEnd() {
        startWithSongs(1);
        player->select(0);
        QSignalSpy progress(player.get(), &PracticePlayer::exportProgress);
        QSignalSpy finished(player.get(), &PracticePlayer::exportFinished);
        QSignalSpy notices(player.get(), &PracticePlayer::notice);

        QVERIFY(player->startExport(home->filePath(QStringLiteral("a.flac"))));
        // A second start while the first export is running is refused, with a notice.
        QVERIFY(!player->startExport(home->filePath(QStringLiteral("b.flac"))));  // one at a time
        // Progress at 40, then an end with result 0, which counts as a success.
        control->exportGoesOn(40);
        control->exportEnds(0);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(progress.last().at(0).toInt(), 40);
        QCOMPARE(finished.last().at(0).toBool(), true);
        QVERIFY(!player->exporting());

        // Cancelled: ends quietly.
        QVERIFY(player->startExport(home->filePath(QStringLiteral("a.flac"))));
        player->cancelExport();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.last().at(0).toBool(), false);
        // The cancelled export ended without a notice; the only one so far is from the refused
        // second start.
        QCOMPARE(notices.size(), 1);  // the refused second start only
        player->cancelExport();
        // The second cancel, after the export has ended, reaches the control no more.
        QCOMPARE(control->calls.count(QStringLiteral("cancelExport")), 1);  // nothing to cancel after the end

        // Failed while writing: a notice says why.
        QVERIFY(player->startExport(home->filePath(QStringLiteral("a.flac"))));
        // An end with an error code finishes unsuccessfully and adds a notice that gives the
        // result.
        control->exportEnds(DJ_ERR_WRITE);
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(finished.last().at(0).toBool(), false);
        QCOMPARE(notices.size(), 2);
        QVERIFY(notices.last().at(1).toString().contains(QStringLiteral("result -53")));
    }
};

QTEST_MAIN(PracticeExportTest)
#include "test_practice_export.moc"
