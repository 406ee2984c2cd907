// The practice player's rules over a fake control, without a window: what it asks of the control
// and what it tells through its signals.
#include <QtTest>
#include <memory>

#include "fake_player_control.h"
#include "main_window/config_file.h"
#include "practice/practice_player.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

namespace {
// The first argument of every signal a spy caught.
QList<bool> flags(const QSignalSpy &spy) {
    // One bool for each caught emission, in order, so a whole sequence of shown/hidden states is
    // compared at once.
    QList<bool> values;
    for (const QList<QVariant> &args : spy) values << args.at(0).toBool();
    return values;
}
}  // namespace

// Checks PracticePlayer against the fake control: the calls it makes on the control, in order, and
// the signals it emits, often waiting with QTRY because playback starts and stops through queued
// events.
class PracticePlayerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<PracticePlayer> player;

    // A failing QVERIFY here only returns from start, so a failure shows up in the test's later
    // checks.
    void start(const ConfigValues &config = {}) {
        player = std::make_unique<PracticePlayer>(*control);
        QVERIFY(player->start(0));
        player->applyConfig(config);
    }

    QString song(int i) const { return home->filePath(QStringLiteral("song%1.mp3").arg(i)); }

    void addSongs(int count) {
        for (int i = 0; i < count; ++i)
            control->entries.push_back({song(i), QStringLiteral("Song %1").arg(i), {}, {}, QStringLiteral("00:0%1").arg(i)});
    }

    void playFirst() {
        player->playOrStop();
        // playOrStop with nothing selected plays the first row; playing is reached later, hence
        // the wait.
        QTRY_VERIFY(player->state().playing);
    }

    // The first mark takes the control's position as the section's start, the second as its end.
    void markSection(int32_t start, int32_t end) {
        control->currentPosition = start;
        player->markLoopPoint();
        control->currentPosition = end;
        player->markLoopPoint();
    }

    // Loop play of a marked section, with the first pass started.
    void loopPlaying(int32_t start, int32_t end) {
        playFirst();
        markSection(start, end);
        // Loop play is entered from a stop, so the player is stopped for it first.
        player->stopForLoopPlay();
        player->loopPlay();
        QTRY_VERIFY(player->state().playing);
    }

    // One song playing the section 1000..3000 in loop play.
    void startLooping(bool delayOn, float delayMs) {
        ConfigValues config;
        config.delayOn = delayOn;
        config.delayMs = delayMs;
        start(config);
        addSongs(1);
        loopPlaying(1000, 3000);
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

    void noOutputRefusesToStart() {
        // No output devices on the control.
        control->outputs = 0;
        PracticePlayer p(*control);
        QVERIFY(!p.start(0));
        QVERIFY(!p.running());
        // The player must not go on to start the control when there is no output.
        QVERIFY(!control->calls.contains("start 3"));
    }

    void storedValuesGoToTheControlAndBack() {
        ConfigValues config;
        config.volume = 80;
        config.delayOn = true;
        config.delayMs = 3000;
        player = std::make_unique<PracticePlayer>(*control);
        QSignalSpy volume(player.get(), &PracticePlayer::volumeChanged);
        QSignalSpy delay(player.get(), &PracticePlayer::delayChanged);
        QVERIFY(player->start(0));
        player->applyConfig(config);
        // applyConfig passes the stored volume to the control and emits it.
        QCOMPARE(control->lastCall("volume"), QStringLiteral("volume 80"));
        QCOMPARE(volume.last().at(0).toFloat(), 80.0f);
        QCOMPARE(delay.last().at(0).toBool(), true);
        // The stored delay of 3000 ms sets the delay timer's interval.
        QCOMPARE(player->delayTimer().interval(), 3000);
        player->setVolume(30);
        player->toggleDelay();
        // Seconds are stored in milliseconds: 7 becomes 7000.
        player->setDelaySeconds(7);
        const ConfigValues back = player->config();
        QCOMPARE(back.volume, 30.0f);
        // toggleDelay turned the stored delay, which was on, off.
        QVERIFY(!back.delayOn);
        QCOMPARE(back.delayMs, 7000.0f);
        const qsizetype mark = control->calls.size();
        player->shutdown();
        player->shutdown();  // once only
        // The second shutdown adds no calls: stop and shutdown reach the control once.
        QCOMPARE(control->callsSince(mark), QStringList({"stop", "shutdown"}));
    }

    void playWithoutSelectionChoosesTheFirstRow() {
        start();
        QSignalSpy selected(player.get(), &PracticePlayer::rowSelected);
        QSignalSpy tag(player.get(), &PracticePlayer::tagLineChanged);
        // With an empty list, Play loads nothing.
        player->playOrStop();  // nothing in the list
        QVERIFY(control->lastCall("load").isEmpty());
        addSongs(2);
        // Each row is built from its number, its duration and its title.
        QCOMPARE(player->rows(), QStringList({"1. [00:00] Song 0", "2. [00:01] Song 1"}));
        playFirst();
        QCOMPARE(selected.size(), 1);
        // The first row is selected exactly once, as row 0.
        QCOMPARE(selected[0].at(0).toInt(), 0);
        QCOMPARE(control->lastCall("load"), "load " + song(0));
        QCOMPARE(tag.last().at(0).toString(), QStringLiteral("  Title - Song 0"));
        // The position timer runs only while a song plays.
        QVERIFY(player->positionTimer().isActive());
        player->playOrStop();  // Play / Stop again stops
        QCOMPARE(control->calls.last(), QStringLiteral("stop"));
        QTRY_VERIFY(!player->state().playing);
        QVERIFY(!player->positionTimer().isActive());
    }

    void entriesThatFailToLoadArePassedOverOnlyInContinuousPlay_data() {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("tagLine");
        QTest::newRow("continuous") << true << "song1.mp3" << "  Title - Song 1       Could not play - song0.mp3";
        // Continuous play passes over the failing song to the next; single play stops with the
        // error in the tag line.
        QTest::newRow("single") << false << "" << "  Could not play - song0.mp3";
    }
    void entriesThatFailToLoadArePassedOverOnlyInContinuousPlay() {
        QFETCH(bool, continuous);
        QFETCH(QString, loaded);
        start();
        addSongs(2);
        if (!continuous) player->toggleContinuousPlay();
        player->select(0);
        QSignalSpy tag(player.get(), &PracticePlayer::tagLineChanged);
        // The fake refuses the first load only.
        control->loadResult = -6;
        QObject flip;
        // The lambda runs on the next rowSelected, that is when the player moves to another row,
        // so only the first load fails; `flip` is the context object and ends the connection at
        // the end of the test.
        connect(player.get(), &PracticePlayer::rowSelected, &flip, [this] { control->loadResult = 0; });
        player->StartPlay();
        QTEST(tag.last().at(0).toString(), "tagLine");
        if (loaded.isEmpty()) {
            QVERIFY(!control->calls.contains("play"));
            // Single play keeps row 0 selected and never plays.
            QCOMPARE(player->selectedIndex(), 0);
        } else {
            QCOMPARE(control->lastCall("load"), "load " + home->filePath(loaded));
            QCOMPARE(control->calls.last(), QStringLiteral("play"));
            // Continuous play ends up playing row 1.
            QCOMPARE(player->state().playingIndex, int16_t(1));
        }
    }

    void pauseHoldsAndReleases() {
        start();
        addSongs(1);
        // Nothing plays yet, so there is nothing to pause.
        QVERIFY(!player->canPause());
        playFirst();
        QSignalSpy pause(player.get(), &PracticePlayer::pauseShown);
        player->pauseOrResume();
        player->pauseOrResume();
        // The last two calls, one for each pauseOrResume.
        QCOMPARE(control->callsSince(control->calls.size() - 2), QStringList({"pause", "resume"}));
        // Pause shown, then hidden.
        QCOMPARE(flags(pause), QList<bool>({true, false}));
    }

    // The output fails under the song: the transport shows it paused with a notice, and Pause
    // goes on once the output is back (not before). A change of devices while paused by hand
    // is no loss.
    void lostOutputPausesUntilItIsBack() {
        start();
        addSongs(1);
        playFirst();
        QSignalSpy pause(player.get(), &PracticePlayer::pauseShown);
        QSignalSpy notices(player.get(), &PracticePlayer::notice);
        // The fake reports its output gone.
        control->loseOutput();
        QTRY_VERIFY(player->state().paused);
        // The song still counts as playing, only paused.
        QVERIFY(player->state().playing);
        QCOMPARE(notices.size(), 1);
        player->pauseOrResume();
        // A resume is tried, but with the output still gone the player stays paused.
        QCOMPARE(control->calls.last(), QStringLiteral("resume"));
        QVERIFY(player->state().paused);
        // The output is back, so the next resume takes effect.
        control->outputGone = false;
        player->pauseOrResume();
        QVERIFY(!player->state().paused);
        // Only two changes were shown, so the failed resume showed nothing.
        QCOMPARE(flags(pause), QList<bool>({true, false}));
        player->pauseOrResume();
        control->loseOutput();
        // Lets the queued loss be handled; while paused by hand it gives no second notice.
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 1);
    }

    void marksAreTakenWhilePlayingAtNormalSpeed() {
        start();
        addSongs(1);
        QSignalSpy notice(player.get(), &PracticePlayer::notice);
        QSignalSpy section(player.get(), &PracticePlayer::sectionChanged);
        QSignalSpy caption(player.get(), &PracticePlayer::markCaptionChanged);
        control->currentPosition = 1234;
        // Nothing plays, so no mark is taken.
        player->markLoopPoint();  // nothing plays
        QCOMPARE(section.size(), 0);
        playFirst();
        // At a tempo other than 0 the mark is refused with a notice and no loop start.
        player->setTempo(0.4f);
        player->markLoopPoint();
        QCOMPARE(notice.size(), 1);
        QCOMPARE(notice[0].at(1).toString(), QStringLiteral("Reset speed before creating loop points"));
        QCOMPARE(player->state().loopStart, 0);
        player->setTempo(0);
        const qsizetype mark = control->calls.size();
        markSection(1234, 5678);
        // Each mark reads the position between "unit 0" and "unit 4" calls on the control.
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "position", "unit 4", "unit 0", "position", "unit 4"}));
        // The section from the two positions, 1234 to 5678.
        QCOMPARE(section.last(), QVariantList({1234, 5678}));
        // The caption is shown after the start mark, while the end is awaited, and hidden after
        // the end mark.
        QCOMPARE(flags(caption), QList<bool>({true, false}));
    }

    void aHalfMadeMarkEndsWithAnotherSong() {
        start();
        addSongs(2);
        player->select(0);
        playFirst();
        control->currentPosition = 1000;
        player->markLoopPoint();
        // After the start mark the player waits for the end.
        QVERIFY(player->state().markingEnd);
        QSignalSpy caption(player.get(), &PracticePlayer::markCaptionChanged);
        // Selecting the row already selected keeps the half-made mark and changes no caption.
        player->select(0);  // the same song: the mark stays half made
        QCOMPARE(caption.size(), 0);
        player->select(1);
        // Another song drops the half-made mark, with one caption change.
        QVERIFY(!player->state().markingEnd);
        QCOMPARE(caption.size(), 1);
    }

    void loopPlayRepeatsAtOnceOrAfterTheDelay_data() {
        QTest::addColumn<bool>("delay");
        QTest::newRow("no delay") << false;
        QTest::newRow("delay") << true;
    }
    void loopPlayRepeatsAtOnceOrAfterTheDelay() {
        QFETCH(bool, delay);
        startLooping(delay, 200);
        // The section is looping after its first pass began.
        QVERIFY(player->state().loopActive);
        const qsizetype mark = control->calls.size();
        control->finish();
        if (delay) {
            // With the delay on, the end of the pass starts the delay timer, and the section is
            // not played again before it fires.
            QTRY_VERIFY(player->delayTimer().isActive());
            QVERIFY(!control->callsSince(mark).contains("playRange 1000 3000"));
        }
        // Either way the section is played again once, from 1000 to 3000.
        QTRY_COMPARE(control->callsSince(mark), QStringList({"unit 0", "playRange 1000 3000", "unit 4"}));
        // After the repeat the delay timer is no longer running.
        QVERIFY(!player->delayTimer().isActive());
    }

    void theWaitBeforeARepeat() {
        // A delay of 60 seconds never runs out within the test.
        startLooping(true, 60000);  // never runs out during the test
        control->finish();
        QTRY_VERIFY(player->waiting());
        // The wait before a repeat can be paused, although no sound plays.
        QVERIFY(player->canPause());
        // Pause holds the wait; Pause again repeats at once.
        QSignalSpy pause(player.get(), &PracticePlayer::pauseShown);
        player->pauseOrResume();
        QVERIFY(player->state().waitHeld);
        // Holding the wait stops the delay timer.
        QVERIFY(!player->delayTimer().isActive());
        qsizetype mark = control->calls.size();
        player->pauseOrResume();
        // Pause again does not wait out the rest of the delay: the section plays again at once.
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "playRange 1000 3000", "unit 4"}));
        QCOMPARE(flags(pause), QList<bool>({true, false}));
        QTRY_VERIFY(player->state().playing);
        // Play / Stop in the wait ends the practice at the section's start.
        control->finish();
        QTRY_VERIFY(player->waiting());
        mark = control->calls.size();
        player->playOrStop();
        // Play / Stop during the wait leaves the song at the section's start, 1000, and ends loop
        // play.
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "seek 1000", "unit 4"}));
        QVERIFY(!player->waiting());
        QVERIFY(!player->state().loopActive);
    }

    void clearingInTheWaitEndsLoopPlay() {
        startLooping(true, 60000);
        control->finish();
        QTRY_VERIFY(player->waiting());
        QSignalSpy loop(player.get(), &PracticePlayer::loopPlayShown);
        // Clearing the section during the wait ends the wait and loop play together.
        player->clearSection();
        QVERIFY(!player->waiting());
        QVERIFY(!player->state().loopActive);
        QVERIFY(!player->hasSection());
        QCOMPARE(loop.last().at(0).toBool(), false);
        // The control is told the loop was cleared.
        QCOMPARE(control->lastCall("loopCleared"), QStringLiteral("loopCleared 1"));
    }

    void continuousPlayMovesOnAndStopsAtTheLast() {
        start();
        addSongs(2);
        QSignalSpy selected(player.get(), &PracticePlayer::rowSelected);
        playFirst();
        control->finish();
        // The end of song 0 loads song 1 and selects its row.
        QTRY_COMPARE(control->lastCall("load"), "load " + song(1));
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QTRY_VERIFY(player->state().playing);
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_VERIFY(!player->state().playing);
        // Gives any late load a chance to show; there must be none after the last song.
        QTest::qWait(20);
        QVERIFY(control->callsSince(mark).filter("load").isEmpty());
    }

    void songSettingsApplyWhenNothingPlaysOrAtTheEnd() {
        start();
        addSongs(2);
        // song1's settings: tempo 10, pitch -3, loop from 1500 to 2500.
        writeText(home->filePath("song1.ACD"), "10\r\n-3\r\n1500\r\n2500\r\n");
        QSignalSpy tempo(player.get(), &PracticePlayer::tempoChanged);
        QSignalSpy section(player.get(), &PracticePlayer::sectionChanged);
        player->select(0);
        playFirst();
        // Selecting song1 while song0 plays leaves the current tempo, 0, alone.
        player->select(1);  // while a song plays its settings stay
        QCOMPARE(player->state().tempo, 0.0f);
        player->playOrStop();
        QTRY_VERIFY(!player->state().playing);
        // Once playback stops, the selected song's settings are applied and passed on to the
        // control.
        QCOMPARE(player->state().tempo, 10.0f);
        QCOMPARE(player->state().semitones, int16_t(-3));
        QCOMPARE(tempo.last().at(0).toFloat(), 10.0f);
        QCOMPARE(section.last(), QVariantList({1500, 2500}));
        QCOMPARE(control->lastCall("tempo"), QStringLiteral("tempo 10"));
        QCOMPARE(control->lastCall("pitch"), QStringLiteral("pitch -3"));
        // Recorded back as they are now.
        player->setTempo(-4);
        // recordSettings writes the current tempo, -4, with the other values read before.
        player->recordSettings();
        QCOMPARE(readText(home->filePath("song1.ACD")), QByteArray("-4\r\n-3\r\n1500\r\n2500\r\n"));
    }

    void removingEntries() {
        start();
        addSongs(3);
        QSignalSpy removed(player.get(), &PracticePlayer::rowRemoved);
        player->select(1);
        player->removeSelected();
        // Removing leaves nothing selected.
        QCOMPARE(player->selectedIndex(), -1);
        QCOMPARE(control->lastCall("remove"), QStringLiteral("remove 1"));
        // With nothing selected, nothing is removed and no signal is emitted.
        player->removeSelected();  // nothing selected: nothing removed
        QCOMPARE(removed.size(), 1);
        player->removeAll();
        QCOMPARE(control->entries.size(), size_t(0));
        // removeAll emits once for each of the two entries left, three in all.
        QCOMPARE(removed.size(), 3);
    }

    void spaceStartsThenPausesAndResumes() {
        start();
        addSongs(1);
        player->togglePlay();
        QTRY_VERIFY(player->state().playing);
        player->togglePlay();
        QVERIFY(player->state().paused);
        player->togglePlay();
        QVERIFY(!player->state().paused);
        // Start, then pause, then resume: one call of each kind, in that order.
        QCOMPARE(control->calls.filter(QRegularExpression("^(play|pause|resume)$")), QStringList({"play", "pause", "resume"}));
    }

    void aRowPlaysFromItsStartAfterThePlayingOneHasStopped() {
        start();
        addSongs(3);
        QSignalSpy playingRow(player.get(), &PracticePlayer::playingRowChanged);
        playFirst();
        QCOMPARE(player->playingRow(), 0);
        const qsizetype mark = control->calls.size();
        // Row 2 is selected at once but played only after the playing row stops.
        player->playRow(2);
        QCOMPARE(player->selectedIndex(), 2);
        // No load before the stop.
        QCOMPARE(control->callsSince(mark).filter("load"), QStringList());  // not before the stop
        QTRY_COMPARE(control->lastCall("load"), "load " + song(2));
        QTRY_VERIFY(player->state().playing);
        QCOMPARE(player->playingRow(), 2);
        QCOMPARE(playingRow.last().at(0).toInt(), 2);
        // The playing row goes to -1 between the stop and the new start.
        QVERIFY(playingRow.contains(QVariantList({-1})));  // the stop in between
        player->stop();
        QTRY_VERIFY(!player->state().playing);
        QCOMPARE(player->playingRow(), -1);
        player->playRow(7);  // no such row
        QTest::qWait(20);
        // A row that does not exist starts nothing.
        QVERIFY(!player->state().playing);
    }

    void seekStepsStayWithinTheSong_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("target");
        QTest::newRow("back") << 10000 << -5000 << 5000;
        // The target is clamped to 0 at the start.
        QTest::newRow("back past the start") << 3000 << -5000 << 0;
        QTest::newRow("forward") << 10000 << 1000 << 11000;
        // At the end it is clamped to 59999, one below the 60000 ms length.
        QTest::newRow("forward past the end") << 58000 << 5000 << 59999;
    }
    void seekStepsStayWithinTheSong() {
        QFETCH(int, at);
        QFETCH(int, step);
        start();
        player->setTempo(-25);
        control->times = {at, 60000};
        QSignalSpy times(player.get(), &PracticePlayer::timesChanged);
        const qsizetype mark = control->calls.size();
        player->seekBy(step);
        QFETCH(int, target);
        // The tempo is set to 0 around the seek and then back to -25.
        const QStringList expected{"unit 0", "tempo 0", QStringLiteral("seek %1").arg(target), "tempo -25", "unit 1"};
        QCOMPARE(control->callsSince(mark), expected);
        // One timesChanged for the seek.
        QCOMPARE(times.size(), 1);
        // With no sound the fake reports -1, and seekBy makes no calls.
        control->times = {-1, -1};  // no sound: no seek
        player->seekBy(step);
        QCOMPARE(control->callsSince(mark).size(), expected.size());
    }

    void speedAndPitchStepWithinTheKnobs_data() {
        QTest::addColumn<float>("tempo");
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("result");
        QTest::newRow("down") << 0.0f << -1.0f << -1.0f;
        QTest::newRow("fine up twice from 0.4") << 0.4f << 0.4f << 0.8f;
        // Steps are clamped to the knob's range of -40 to 40: 39.6 + 1 gives 40.
        QTest::newRow("at the top") << 39.6f << 1.0f << 40.0f;
        // -40 - 0.4 stays at -40.
        QTest::newRow("at the bottom") << -40.0f << -0.4f << -40.0f;
    }
    void speedAndPitchStepWithinTheKnobs() {
        QFETCH(float, tempo);
        QFETCH(float, step);
        start();
        player->setTempo(tempo);
        player->stepTempo(step);
        QTEST(player->state().tempo, "result");
        player->setPitch(9);
        player->stepPitch(1);
        player->stepPitch(1);
        // From 9, two steps of 1 give 10.
        QCOMPARE(player->state().semitones, int16_t(10));
        QCOMPARE(control->lastCall("pitch"), QStringLiteral("pitch 10"));
    }

    void marksHereAreSongTimeAtAnySpeed() {
        start();
        addSongs(1);
        control->times = {4000, 60000};
        // Nothing plays, so no mark.
        player->markStartHere();  // nothing plays
        QCOMPARE(player->state().loopStart, 0);
        playFirst();
        // The keys mark at any speed, unlike the Loop Start button.
        player->setTempo(-30);  // unlike the Loop Start button, the keys mark at any speed
        QSignalSpy loop(player.get(), &PracticePlayer::loopPlayShown);
        player->markStartHere();
        control->times = {0, 60000};
        player->markEndHere();
        QCOMPARE(player->state().loopStart, 4000);
        // An end at 0, before the start at 4000, leaves the end at 0.
        QCOMPARE(player->state().loopEnd, 0);
        control->times = {9000, 60000};
        player->markEndHere();
        QCOMPARE(player->state().loopEnd, 9000);
        // A complete section shows loop play as available.
        QCOMPARE(loop.last().at(0).toBool(), true);
    }

    void aSectionFromTheVeryStartBeginsOneMsIn() {
        start();
        player->setSection(0, 5000);
        // A start at 0 is moved to 1 ms.
        QCOMPARE(player->state().loopStart, 1);
        QVERIFY(player->hasSection());
        // An end of 0 clears the section: both ends become 0.
        player->setSection(-20, 0);
        QCOMPARE(player->state().loopStart, 0);
        QCOMPARE(player->state().loopEnd, 0);
    }

    void theEnginesRangeFollowsAnEditedSectionWhileLoopPlayPlays() {
        startLooping(false, 0);
        control->times = {2500, 60000};
        qsizetype mark = control->calls.size();
        // The position 2500 lies inside 1000 to 4000, so the range plays on from 2500.
        player->setSection(1000, 4000);  // still inside: plays on from where it is
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "playRange 2500 4000", "unit 4"}));
        mark = control->calls.size();
        // 2500 lies before the new start 3000, so the range starts at 3000.
        player->setSection(3000, 4000);  // now outside: from the new start
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "playRange 3000 4000", "unit 4"}));
        control->finish();
        QTRY_COMPARE(control->lastCall("playRange"), QStringLiteral("playRange 3000 4000"));
        player->pauseOrResume();
        mark = control->calls.size();
        // While paused the engine is not told; the next pass takes the new section.
        player->setSection(3000, 5000);  // paused: the next pass takes it
        QCOMPARE(control->callsSince(mark), QStringList());
    }

    void readoutsFollowThePlayingSong() {
        start();
        addSongs(1);
        QSignalSpy times(player.get(), &PracticePlayer::timesChanged);
        control->times = {1500, 200000};
        playFirst();
        // The readouts refresh every 100 ms while a song plays.
        QCOMPARE(player->readoutTimer().interval(), 100);
        QVERIFY(player->readoutTimer().isActive());
        QCOMPARE(times.last(), QVariantList({1500, 200000}));
        control->times = {1700, 200000};
        // A new position shows up at the next refresh.
        QTRY_COMPARE(times.last(), QVariantList({1700, 200000}));
        player->playOrStop();
        QTRY_VERIFY(!player->readoutTimer().isActive());
    }

    void theOverviewIsShownOnceTheEngineHasMadeIt() {
        start();
        addSongs(1);
        QSignalSpy overview(player.get(), &PracticePlayer::overviewChanged);
        playFirst();
        // Playing asks the engine for the overview once.
        QCOMPARE(control->overviewRequests, 1);
        QCOMPARE(overview.size(), 1);
        // The first emission carries an empty overview.
        QVERIFY(overview[0].at(0).value<std::vector<float>>().empty());  // not made yet
        // The overview holds two values per point.
        std::vector<float> pairs(2 * PracticePlayer::kOverviewPoints, 0.25f);
        control->overviewMade(pairs);
        QTRY_COMPARE(overview.size(), 2);
        QCOMPARE(overview[1].at(0).value<std::vector<float>>(), pairs);
    }

    void loopPlayStopsAfterTheLimitOfPasses() {
        start();
        addSongs(1);
        PracticeAids aids;
        aids.repeatLimit = 2;
        // The selected song's own aids are read when it is selected, so setAids comes after
        // select.
        player->select(0);  // the song's own aids are read when it is selected
        player->setAids(aids);
        QSignalSpy passes(player.get(), &PracticePlayer::passesChanged);
        loopPlaying(1000, 3000);
        control->finish();
        // After the first finish the section is played a second time.
        QTRY_COMPARE(control->calls.filter("playRange").size(), 2);  // the first pass, and a repeat
        QTRY_VERIFY(player->state().playing);
        control->finish();
        QTRY_VERIFY(!player->state().playing);
        QTest::qWait(20);
        // After the second pass no third playRange comes.
        QCOMPARE(control->calls.filter("playRange").size(), 2);
        QVERIFY(!player->state().loopActive);
        QCOMPARE(passes.size(), 3);
        // Three passesChanged emissions; the last reports 2 passes.
        QCOMPARE(passes.last().at(0).toInt(), 2);
    }

    void theTrainerStepsTheSpeedUpToItsTarget() {
        start();
        addSongs(1);
        PracticeAids aids;
        aids.trainerOn = true;
        aids.trainerStart = -20;
        aids.trainerStep = 5;
        aids.trainerEvery = 2;
        aids.trainerTarget = -8;
        player->select(0);
        player->setAids(aids);
        loopPlaying(1000, 3000);
        // The trainer starts loop play at its starting tempo.
        QCOMPARE(player->state().tempo, -20.0f);
        QCOMPARE(control->lastCall("tempo"), QStringLiteral("tempo -20"));
        QList<float> tempos;
        for (int pass = 1; pass <= 8; ++pass) {
            const int ranges = control->calls.filter("playRange").size();
            control->finish();
            QTRY_COMPARE(control->calls.filter("playRange").size(), ranges + 1);
            QTRY_VERIFY(player->state().playing);
            tempos << player->state().tempo;
        }
        // Every two passes the tempo rises by 5, from -20 through -15 and -10, and the last step
        // is clamped at the target -8 instead of reaching -5.
        QCOMPARE(tempos, QList<float>({-20, -15, -15, -10, -10, -8, -8, -8}));
        QCOMPARE(control->lastCall("tempo"), QStringLiteral("tempo -8"));
    }

    // With Delay off and an engine that loops, the section goes round in the engine: no new start
    // per pass, every pass counted, the trainer stepping, and the limit stopping the sound.
    void withoutDelayTheEngineRepeatsTheSectionItself() {
        // The fake repeats the range itself, reporting each pass with passEnded.
        control->loopsSeamlessly = true;
        start();
        addSongs(1);
        PracticeAids aids;
        aids.repeatLimit = 3;
        aids.trainerOn = true;
        aids.trainerStart = -20;
        aids.trainerStep = 5;
        aids.trainerEvery = 1;
        aids.trainerTarget = 0;
        player->select(0);
        player->setAids(aids);
        loopPlaying(1000, 3000);
        // Loop play starts the section once, as a looped range.
        QCOMPARE(control->calls.filter("playRangeLooped"), QStringList({"playRangeLooped 1000 3000"}));
        QVERIFY(control->calls.filter(QRegularExpression("^playRange ")).isEmpty());
        const qsizetype mark = control->calls.size();
        for (int pass = 1; pass <= 2; ++pass) {
            control->passEnded();
            QTRY_COMPARE(player->state().passes, pass);
            // The trainer adds 5 each pass: -15 after the first, -10 after the second.
            QCOMPARE(player->state().tempo, -20.0f + 5.0f * pass);
            QVERIFY(player->state().playing && player->state().loopActive);
        }
        QCOMPARE(control->calls.filter("playRange").size(), 1);
        // No stop between passes while the engine loops.
        QVERIFY(!control->callsSince(mark).contains("stop"));
        control->passEnded();
        // The third pass meets the repeat limit and the sound stops.
        QTRY_VERIFY(!player->state().playing);
        QVERIFY(!player->state().loopActive);
        QCOMPARE(player->state().passes, 3);
        QCOMPARE(control->calls.filter("playRange").size(), 1);
    }

    // Delay switched on while the engine loops: the next pass ends the sound and the repeat waits
    // for the delay, then plays the section once as described.
    void delaySwitchedOnWhileTheEngineLoopsWaitsFromTheNextPass() {
        control->loopsSeamlessly = true;
        // Loop play starts with the delay off, so the engine loops the range.
        startLooping(false, 200);
        QVERIFY(control->calls.contains("playRangeLooped 1000 3000"));
        // The delay is switched on while the engine loops.
        player->toggleDelay();
        const qsizetype mark = control->calls.size();
        control->passEnded();
        QTRY_VERIFY(player->waiting());
        // The end of the next pass stops the sound.
        QVERIFY(control->callsSince(mark).contains("stop"));
        // Once the delay has passed, the section is played a single time.
        QTRY_VERIFY(control->callsSince(mark).contains("playRange 1000 3000"));
        QVERIFY(player->state().loopActive);
    }

    // The count-in of the wait before a repeat: clicks at the song's beat at the speed set (or at the
    // tempo set), started so that the last comes a beat before the repeat; clicks that do not fit
    // in the delay are left out; Pause in the wait silences them.
    void theCountInClicksInTheDelayBeforeARepeat_data() {
        QTest::addColumn<float>("songBpm");
        QTest::addColumn<float>("setBpm");
        QTest::addColumn<float>("tempo");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("clicks");  // 0: no count-in
        QTest::addColumn<double>("beatMs");
        QTest::newRow("the song's beat") << 120.0f << 0.0f << 0.0f << 3 << 3 << 500.0;
        // At -25% the song's 120 bpm plays at 90 bpm, so a beat is 60000 / 90 = 666.7 ms.
        QTest::newRow("at the speed set") << 120.0f << 0.0f << -25.0f << 2 << 2 << 2000.0 / 3.0;
        // A set tempo of 150 bpm gives 400 ms beats whatever the speed.
        QTest::newRow("a set tempo") << 120.0f << 150.0f << -25.0f << 3 << 3 << 400.0;
        // At 500 ms a beat the 2000 ms delay holds 4 clicks, so 4 of the 8 asked are kept.
        QTest::newRow("more than the delay holds") << 120.0f << 0.0f << 0.0f << 8 << 4 << 500.0;
        // With no beat known, no count-in is started.
        QTest::newRow("no beat known") << 0.0f << 0.0f << 0.0f << 3 << 0 << 0.0;
    }
    void theCountInClicksInTheDelayBeforeARepeat() {
        QFETCH(float, songBpm);
        QFETCH(float, setBpm);
        QFETCH(float, tempo);
        QFETCH(int, asked);
        QFETCH(int, clicks);
        QFETCH(double, beatMs);
        const int delayMs = 2000;
        startLooping(true, delayMs);
        PracticeAids aids;
        aids.countIn = asked;
        aids.countInBpm = setBpm;
        player->setAids(aids);
        // Tells the player the song's beat.
        player->onBpm(0, songBpm);
        player->setTempo(tempo);
        control->finish();
        QTRY_VERIFY(player->waiting());
        if (clicks == 0) {
            QVERIFY(control->calls.filter("countIn").isEmpty());
            return;
        }
        // Started with the wait, its lead silent up to the first click.
        const QString call = QStringLiteral("countIn %1 %2 %3").arg(delayMs - clicks * beatMs).arg(clicks).arg(beatMs);
        QVERIFY2(control->calls.contains(call), qPrintable(control->calls.join(QLatin1Char('|'))));
        QVERIFY(player->waiting());
        player->pauseOrResume();  // held: what still clicks stops
        // Holding the wait stops the count-in.
        QCOMPARE(control->calls.last(), QStringLiteral("stopCountIn"));
    }

    // Named sections: kept under names, one replacing another of its name, chosen as the section
    // (the engine's range follows while loop play plays), dropped.
    void namedSectionsAreKeptChosenAndDropped() {
        startLooping(false, 0);
        QSignalSpy lists(player.get(), &PracticePlayer::sectionsChanged);
        // The name is trimmed to "Verse".
        player->keepSection(QStringLiteral(" Verse "));
        player->setSection(5000, 9000);
        player->keepSection(QStringLiteral("Chorus"));
        player->setSection(1500, 2500);
        // Kept again under "Verse", the new section replaces the old one in its place.
        player->keepSection(QStringLiteral("Verse"));
        // A name of spaces only keeps nothing and emits nothing.
        player->keepSection(QStringLiteral("   "));  // no name: nothing kept
        QCOMPARE(player->sectionNames(), QStringList({"Verse", "Chorus"}));
        QCOMPARE(player->state().sections[0], (NamedSection{QStringLiteral("Verse"), 1500, 2500}));
        QCOMPARE(lists.size(), 3);
        // Three changes; the last reports index 0, the replaced Verse.
        QCOMPARE(lists.last().at(1).toInt(), 0);
        const qsizetype mark = control->calls.size();
        player->chooseSection(1);
        QCOMPARE(player->state().loopStart, 5000);
        QCOMPARE(player->state().loopEnd, 9000);
        // With loop play running, the engine's range follows the chosen section.
        QVERIFY(control->callsSince(mark).contains("playRange 5000 9000"));
        player->dropSection(0);
        QCOMPARE(player->sectionNames(), QStringList({"Chorus"}));
        // An index beyond the list changes nothing.
        player->chooseSection(4);  // no such section: nothing changes
        QCOMPARE(player->state().loopStart, 5000);
    }

    void seekingIsMadeAtNormalSpeed() {
        start();
        player->setTempo(-20);
        const qsizetype mark = control->calls.size();
        player->seekPercent(37);
        // The seek, by percent, is made with the tempo at 0, which is then set back to -20.
        QCOMPARE(control->callsSince(mark), QStringList({"unit 4", "tempo 0", "seek 37", "tempo -20", "unit 1"}));
    }
};

QTEST_MAIN(PracticePlayerTest)
#include "test_practice_player.moc"
