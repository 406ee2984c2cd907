// The window driven with the mouse over a fake control: start-up and configuration, the knobs,
// the transport, the loop section, the delay and continuous play.
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "fake_player_control.h"
#include "main_window/button_looks.h"
#include "main_window/form1.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

// Each test function gets a new program folder, fake control and message recorder from init,
// builds its window through open, and steers it with mouse clicks and drags. It then checks three
// things: the calls the control recorded as strings, the widgets' geometry and looks, and the
// window's state and view fields.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    // The fake records every engine call as a string in calls. Tests set its fields (outputs,
    // entries, currentPosition, currentPercent, loadResult) before acting, so the window reads
    // those values as the engine's answers.
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<Form1> form;
    // The recorder keeps each message box the window raises (title, text, icon, buttons) and
    // returns answer to yes/no questions, so no box ever waits for a real click.
    std::unique_ptr<MessageRecorder> messages;

    // A window started in a fresh program folder, optionally with a configuration file.
    void open(const QByteArray &config = {}, int16_t outputs = 1) {
        // The file must exist before Form1 is built, because Load reads it. The four CRLF lines
        // are read in this order: spectrum hidden flag, volume, delay on flag, delay in ms. For
        // example, "1\r\n80\r\n1\r\n3000" gives a hidden spectrum, volume 80, the delay on, and a
        // 3000 ms delay timer.
        if (!config.isEmpty()) writeText(home->filePath("Config.dat"), config);
        // The fake reports this value to the window's first engine call, outputCount. A count of 0
        // makes Load fail (see noOutputDeviceEndsWithoutWritingConfiguration).
        control->outputs = outputs;
        form = std::make_unique<Form1>(*control);
        // When Load reports failure, the window is never shown or waited for. The caller then
        // inspects the recorded message and the untouched configuration itself.
        if (!form->Load()) return;
        form->show();
        // A failed QVERIFY only returns from this helper, but QtTest still marks the running test
        // function as failed.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each entry is a path in the program folder plus a title, artist, album and a length "00:0i".
    // Counts up to ten keep that length in two digits. The list shows the entries as number,
    // length and title, so entry 1 becomes "2. [00:01] Song 1".
    void addSongs(int count) {
        for (int i = 0; i < count; ++i)
            control->entries.push_back({home->filePath(QStringLiteral("song%1.mp3").arg(i)), QStringLiteral("Song %1").arg(i),
                                        QStringLiteral("Artist %1").arg(i), QStringLiteral("Album %1").arg(i),
                                        QStringLiteral("00:0%1").arg(i)});
        // All entries are pushed first and then taken into the list with a single PlayListAddItem
        // call.
        form->PlayListAddItem();
    }

    // Play the selected entry (or the first) and let the playing event arrive.
    void playFirst() {
        // With no row selected, Play starts row 0 (see playWithoutSelectionStartsTheFirstEntry),
        // so this plays the first song of a freshly filled list.
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
    }

    // The punch button alternates between setting the start and setting the end. It reads the
    // place from the control at each press, which is why currentPosition is set before each click.
    // It only marks while a song plays and the speed is centred (see
    // markingNeedsPlayingAndCentredSpeed).
    void markSection(int32_t start, int32_t end) {
        control->currentPosition = start;
        click(form->cmdPunchInOut);
        control->currentPosition = end;
        click(form->cmdPunchInOut);
    }

private slots:
    // The folder becomes the window's program directory (state.programDir equals home->path()), so
    // Config.dat is read from and written to it.
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
        messages = std::make_unique<MessageRecorder>();
    }
    // The form goes first, while the control it was built over still exists. Destroying the form
    // also withdraws the control's answerer (see theEnginesQuestionsAreAnsweredInABox).
    void cleanup() {
        form.reset();
        control.reset();
        messages.reset();
        home.reset();
    }

    // The window has a fixed 661 by 464 size and no maximize button. With an empty list,
    // continuous play starts on and loop play starts unavailable. The ten-entry delay list stays
    // hidden until a right click on lblDelay.
    void layoutFollowsTheTwips() {
        open();
        QCOMPARE(form->size(), QSize(661, 464));
        QCOMPARE(form->windowTitle(), QStringLiteral("Tarvio"));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->btnPlay->geometry(), QRect(5, 14, 39, 38));
        QCOMPARE(form->btnLoopPlay->geometry(), QRect(47, 14, 39, 38));
        QCOMPARE(form->speedTrack->geometry(), QRect(181, 30, 218, 19));
        QCOMPARE(form->btnBPM->geometry(), QRect(100, 4, 19, 11));
        QCOMPARE(form->volumeTrack->geometry(), QRect(34, 20, 18, 218));
        QCOMPARE(form->btnPan->geometry(), QRect(39, 251, 12, 8));
        QCOMPARE(form->btnPos->geometry(), QRect(2, 391, 20, 8));
        QCOMPARE(form->lblID3->geometry(), QRect(-1, 374, 574, 15));
        QCOMPARE(form->btnPlay->toolTip(), QStringLiteral(" Play / Stop "));
        QCOMPARE(form->btnRecord->toolTip(), QStringLiteral(" Record settings for current song "));
        QCOMPARE(form->btnResetSpeed->toolTip(), QStringLiteral(" Reset "));
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop Start"));
        QCOMPARE(form->DelayList->count(), 10);
        QVERIFY(form->DelayList->isHidden());
        QCOMPARE(form->bntContinuousPlay->look(), int(kToggleOn));
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopUnavailable));
    }

    // The first five calls are checked exactly and in order: the output count comes before the
    // engine start, and the spectrum is attached, styled and shown right after. Without a
    // configuration the defaults apply: volume 50 (knob at y 100), spectrum shown with a 226-pixel
    // list, delay off, and a 5000 ms delay timer.
    void startupWithoutConfiguration() {
        open();
        QCOMPARE(control->calls.mid(0, 5), QStringList({"outputCount", "start 3", "attachSpectrum 566x75", "spectrumStyle 11",
                                                        "showSpectrum -1"}));
        QVERIFY(control->calls.contains("unit 1"));
        QCOMPARE(control->lastCall("volume"), QStringLiteral("volume 50"));
        QCOMPARE(form->state.programDir, home->path());
        QVERIFY(!form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 226);
        QCOMPARE(form->ButtonSpec->look(), int(kToggleOn));
        QVERIFY(!form->state.delayOn);
        QCOMPARE(form->player().delayTimer().interval(), 5000);
        QCOMPARE(form->lblVolume->text(), QStringLiteral("50"));
        QCOMPARE(form->btnVolume->y(), 100);
    }

    // Compared with the defaults, hiding the spectrum gives the list 80 more pixels (306 instead
    // of 226). Volume 80 puts the knob at y 40 against y 100 for 50, so on these two values the
    // knob moves two pixels per point, upward for louder.
    void startupWithConfiguration() {
        open("1\r\n80\r\n1\r\n3000\r\n");
        QVERIFY(form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 306);
        QCOMPARE(form->ButtonSpec->look(), int(kToggleOff));
        QCOMPARE(control->lastCall("volume"), QStringLiteral("volume 80"));
        QCOMPARE(form->lblVolume->text(), QStringLiteral("80"));
        QCOMPARE(form->btnVolume->y(), 40);
        QVERIFY(form->state.delayOn);
        QCOMPARE(form->btnDelay->look(), int(kToggleOn));
        QCOMPARE(form->player().delayTimer().interval(), 3000);
    }

    // Every line that is not a number, including an empty one, falls back to its own default:
    // spectrum shown, volume 50, delay off, 5000 ms.
    void garbageConfigurationGivesDefaults() {
        open(QByteArray("\xde\xad\xbe\xef\r\nloud\r\n\r\n-\r\n"));
        QVERIFY(!form->view.spectrumHidden);
        QCOMPARE(form->state.volume, 50.0f);
        QVERIFY(!form->state.delayOn);
        QCOMPARE(form->player().delayTimer().interval(), 5000);
    }

    // With no output device, Load shows exactly one OK-only message and never starts the engine.
    // Closing the window afterwards must leave Config.dat byte for byte as it was written, so
    // nothing is saved after a failed start-up.
    void noOutputDeviceEndsWithoutWritingConfiguration() {
        const QByteArray config("1\r\n20\r\n0\r\n2000\r\n");
        open(config, 0);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("No sound card installed. the program cannot execute"));
        QCOMPARE(messages->messages[0].buttons, MessageButtons::Ok);
        QVERIFY(!control->calls.contains("start 3"));
        form->close();
        form.reset();
        QCOMPARE(readText(home->filePath("Config.dat")), config);
    }

    // The values are set straight on state and view, not through widgets, and they still reach the
    // file. So the save is made from those fields, in the same four-line CRLF shape that Load
    // reads. The engine sees exactly stop and then shutdown on close.
    void closingStopsShutsDownAndSaves() {
        open("0\r\n50\r\n0\r\n5000\r\n");
        form->state.volume = 80;
        form->state.delayOn = true;
        form->state.delayMs = 7000;
        form->view.spectrumHidden = true;
        // callsSince(mark) keeps only calls made after this point, which leaves out the start-up
        // calls.
        const qsizetype mark = control->calls.size();
        QVERIFY(form->close());
        QCOMPARE(control->callsSince(mark), QStringList({"stop", "shutdown"}));
        QCOMPARE(readText(home->filePath("Config.dat")), QByteArray("1\r\n80\r\n1\r\n7000\r\n"));
    }

    // A save that cannot be written must not stop the close: the window still hides and the engine
    // is still shut down.
    void readOnlyProgramFolderStillCloses() {
        open("0\r\n40\r\n0\r\n5000\r\n");
        QFile::setPermissions(home->path(), QFile::ReadOwner | QFile::ExeOwner);
        // Some accounts can write regardless of the permission bits, which would make the
        // read-only folder ineffective.
        if (QFileInfo(home->path()).isWritable()) {
            // Rights that ignore permissions: a folder in the file's place cannot be written either.
            QFile::setPermissions(home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Write rights are restored first so the file can be removed and a folder of the same
            // name created. Opening Config.dat for writing then fails whatever the account's
            // rights.
            QFile::remove(home->filePath("Config.dat"));
            QVERIFY(QDir(home->path()).mkdir("Config.dat"));
        }
        form->state.volume = 90;
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QVERIFY(control->calls.contains("shutdown"));
        // Only the absence of the new content is checked, because reading a folder and reading an
        // unchanged file give different results.
        QVERIFY(readText(home->filePath("Config.dat")) != QByteArray("0\r\n90\r\n0\r\n5000\r\n"));
    }

    // The offset is the knob's target x on a 0 to 200 track, with the centre at 100. Tempo runs
    // from -40 to 40, which is 0.4 per pixel, so 101 gives "tempo 0.4". Targets far outside the
    // track clamp to the ends, for both the value sent and the knob's x.
    void speedKnob_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("knobX");
        QTest::newRow("fully left") << 0 << "tempo -40" << 0;
        QTest::newRow("fully right") << 200 << "tempo 40" << 200;
        QTest::newRow("one right of centre") << 101 << "tempo 0.4" << 101;
        QTest::newRow("far outside left") << -5000 << "tempo -40" << 0;
        QTest::newRow("far outside right") << 5000 << "tempo 40" << 200;
    }
    // QTEST compares against the named column of the current data row. After the release the knob
    // is back to its resting look and sliderDragging is cleared.
    void speedKnob() {
        QFETCH(int, offset);
        open();
        dragKnobTo(form->btnBPM, offset);
        QTEST(control->lastCall("tempo"), "sent");
        QTEST(form->btnBPM->x(), "knobX");
        QCOMPARE(form->btnBPM->look(), int(kHorizontalKnob));
        QVERIFY(!form->view.sliderDragging);
    }

    // The same 0 to 200 track maps to -10 to 10 semitones, 10 pixels per semitone. Halves round to
    // the even neighbour: 105 is 0.5 and gives 0, while 115 is 1.5 and gives 2.
    void pitchKnob_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("semitones");
        QTest::newRow("105 is a half, to 0") << 105 << 0;
        QTest::newRow("115 is a half, to 2") << 115 << 2;
        QTest::newRow("far outside left") << -3000 << -10;
        QTest::newRow("right end") << 200 << 10;
    }
    // One value reaches three places alike: the engine's pitch call, the percent label and
    // state.semitones.
    void pitchKnob() {
        QFETCH(int, offset);
        QFETCH(int, semitones);
        open();
        dragKnobTo(form->btnPitch, offset);
        QCOMPARE(control->lastCall("pitch"), QStringLiteral("pitch %1").arg(semitones));
        QCOMPARE(form->lblPitchPercent->text(), QString::number(semitones));
        QCOMPARE(form->state.semitones, int16_t(semitones));
    }

    // Volume is 100 at the top of the track and 0 at the bottom. Targets beyond either end clamp,
    // so 4000 gives 0 and -4000 gives 100.
    void volumeKnob_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("volume");
        QTest::newRow("one pixel down") << 1 << 99;
        QTest::newRow("bottom") << 200 << 0;
        QTest::newRow("far below the window") << 4000 << 0;
        QTest::newRow("far above the window") << -4000 << 100;
    }
    void volumeKnob() {
        QFETCH(int, offset);
        QFETCH(int, volume);
        open();
        dragVolumeKnobTo(form->btnVolume, offset);
        QCOMPARE(control->lastCall("volume"), QStringLiteral("volume %1").arg(volume));
        QCOMPARE(form->lblVolume->text(), QString::number(volume));
        QCOMPARE(form->state.volume, float(volume));
        QCOMPARE(form->btnVolume->look(), int(kVolumeKnob));
    }

    // Balance is positive toward the left and clamps at ±50. The knob rests at x 39 with balance 0
    // (see resets), and on these rows 40 gives -1 and 68 gives -50.
    void panKnob_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("balance");
        QTest::newRow("11") << 11 << 49;
        QTest::newRow("40") << 40 << -1;
        QTest::newRow("68") << 68 << -50;
        QTest::newRow("far left") << -2000 << 50;
        QTest::newRow("far right") << 2000 << -50;
    }
    void panKnob() {
        QFETCH(int, offset);
        QFETCH(int, balance);
        open();
        dragKnobTo(form->btnPan, offset);
        QCOMPARE(control->lastCall("balance"), QStringLiteral("balance %1").arg(balance));
    }

    // Each mouse move while the button is held sends one tempo value, measured from the press
    // point. Moves of 5, 10 and 15 pixels give 2, 4 and 6 (0.4 per pixel), and the held look lasts
    // until the release.
    void everyMoveSendsAValueAndHeldLooksShow() {
        open();
        QWidget *knob = form->btnBPM;
        const QPoint start = knob->rect().center();
        const QPoint origin = knob->mapToGlobal(start);
        QTest::mousePress(knob, Qt::LeftButton, {}, start);
        QCOMPARE(form->btnBPM->look(), int(kHorizontalKnobHeld));
        const qsizetype mark = control->calls.size();
        for (int dx : {5, 10, 15}) QTest::mouseMove(knob, knob->mapFromGlobal(origin + QPoint(dx, 0)));
        QCOMPARE(control->callsSince(mark), QStringList({"tempo 2", "tempo 4", "tempo 6"}));
        QTest::mouseRelease(knob, Qt::LeftButton, {}, knob->mapFromGlobal(origin + QPoint(15, 0)));
        QCOMPARE(form->btnBPM->look(), int(kHorizontalKnob));
    }

    // Without a press, moving over any of the four knobs sends nothing, and the speed knob stays
    // at its centre x of 100.
    void movingWithoutPressingChangesNothing() {
        open();
        const qsizetype mark = control->calls.size();
        for (QWidget *knob : {static_cast<QWidget *>(form->btnBPM), static_cast<QWidget *>(form->btnVolume),
                              static_cast<QWidget *>(form->btnPan), static_cast<QWidget *>(form->btnPos)})
            QTest::mouseMove(knob, knob->rect().center() + QPoint(3, 3));
        QCOMPARE(control->callsSince(mark), QStringList());
        QCOMPARE(form->btnBPM->x(), 100);
    }

    // Each reset button puts its knob back at rest (speed and pitch at 100, pan at 39) and sends a
    // zero value. It also zeroes the matching state and label, so the later marking checks see a
    // centred speed.
    void resets() {
        open();
        dragKnobTo(form->btnBPM, 150);
        dragKnobTo(form->btnPitch, 20);
        dragKnobTo(form->btnPan, 60);
        click(form->btnResetSpeed);
        click(form->btnResetPitch);
        click(form->btnResetBalance);
        QCOMPARE(form->btnBPM->x(), 100);
        QCOMPARE(form->btnPitch->x(), 100);
        QCOMPARE(form->btnPan->x(), 39);
        QCOMPARE(form->state.tempo, 0.0f);
        QCOMPARE(form->state.semitones, int16_t(0));
        QCOMPARE(form->lblPitchPercent->text(), QStringLiteral("0"));
        QCOMPARE(control->lastCall("tempo"), QStringLiteral("tempo 0"));
        QCOMPARE(control->lastCall("pitch"), QStringLiteral("pitch 0"));
        QCOMPARE(control->lastCall("balance"), QStringLiteral("balance 0"));
    }

    // An empty list turns a Play click into no call at all, and the button keeps its idle look.
    void playOnEmptyListDoesNothing() {
        open();
        const qsizetype mark = control->calls.size();
        click(form->btnPlay);
        QCOMPARE(control->callsSince(mark), QStringList());
        QCOMPARE(form->btnPlay->look(), int(kPlayIdle));
    }

    // The volume is sent again after loading and before play. The filter keeps only the volume and
    // play calls that follow the load, and checks their order. The ID3 label joins title, album
    // and artist from the entry.
    void playWithoutSelectionStartsTheFirstEntry() {
        open();
        addSongs(2);
        QCOMPARE(form->PlayList1->item(1)->text(), QStringLiteral("2. [00:01] Song 1"));
        QCOMPARE(form->PlayList1->currentRow(), -1);
        const qsizetype mark = control->calls.size();
        playFirst();
        QCOMPARE(form->PlayList1->currentRow(), 0);
        const QStringList calls = control->callsSince(mark);
        QVERIFY(calls.contains("load " + home->filePath("song0.mp3")));
        QCOMPARE(calls.mid(calls.indexOf("load " + home->filePath("song0.mp3")) + 1).filter(QRegularExpression("^(volume|play)")),
                 QStringList({"volume 50", "play"}));
        QCOMPARE(form->btnPlay->look(), int(kPlayPlaying));
        QCOMPARE(form->state.lastStartedPath, home->filePath("song0.mp3"));
        QCOMPARE(form->lblID3->text(), QStringLiteral("  Title - Song 0       Album - Album 0       Artist - Artist 0"));
        QVERIFY(form->player().positionTimer().isActive());
    }

    // A negative load result stops the play sequence: play is never sent and lastStartedPath stays
    // empty. The short wait lets any queued playing event arrive before the absence is checked.
    void aSongThatFailsToLoadLeavesPlayIdle() {
        open();
        addSongs(1);
        control->loadResult = -6;
        click(form->btnPlay);
        QTest::qWait(20);
        QVERIFY(!form->state.playing);
        QCOMPARE(form->btnPlay->look(), int(kPlayIdle));
        QVERIFY(form->state.lastStartedPath.isEmpty());
        QVERIFY(!control->calls.contains("play"));
    }

    // While paused, Play acts as Stop. The last call is stop, both buttons go back to idle, and
    // playing clears only once the event arrives, after which the position timer stops.
    void pauseAndPlayStopWhilePaused() {
        open();
        addSongs(1);
        const qsizetype before = control->calls.size();
        click(form->btnPause);  // nothing plays: nothing happens
        QCOMPARE(control->callsSince(before), QStringList());
        QCOMPARE(form->btnPause->look(), int(kPauseIdle));
        playFirst();
        click(form->btnPause);
        QVERIFY(form->state.paused);
        QCOMPARE(form->btnPause->look(), int(kPauseEngaged));
        QCOMPARE(control->lastCall("pause"), QStringLiteral("pause"));
        click(form->btnPlay);
        QCOMPARE(control->calls.last(), QStringLiteral("stop"));
        QVERIFY(!form->state.paused);
        QCOMPARE(form->btnPause->look(), int(kPauseIdle));
        QCOMPARE(form->btnPlay->look(), int(kPlayIdle));
        QTRY_VERIFY(!form->state.playing);
        QVERIFY(!form->player().positionTimer().isActive());
    }

    // The position knob runs from x 2 to x 551, so 50 percent is (2 + 551) / 2 = 276.5, shown as
    // 277. The timer polls the percent, hence the three-second retry. A seek is wrapped between
    // unit switches with tempo zeroed, and the position is sent in percent, so the right end gives
    // "seek 100".
    void positionTimerAndKnob() {
        open();
        addSongs(1);
        playFirst();
        control->currentPercent = 50;
        QTRY_COMPARE_WITH_TIMEOUT(form->btnPos->x(), 277, 3000);
        // Dragging 5000 pixels either way clamps to the track's ends. The position timer is found
        // stopped after this drag.
        dragBy(form->btnPos, QPoint(5000, 0));
        QCOMPARE(form->btnPos->x(), 551);
        const QStringList tail = control->calls.mid(control->calls.size() - 5);
        QCOMPARE(tail, QStringList({"unit 4", "tempo 0", "seek 100", "tempo 0", "unit 1"}));
        QVERIFY(!form->player().positionTimer().isActive());
        dragBy(form->btnPos, QPoint(-5000, 0));
        QCOMPARE(form->btnPos->x(), 2);
        QCOMPARE(control->lastCall("seek"), QStringLiteral("seek 0"));
    }

    // A click with no movement is not a drag: nothing is sought, the timer keeps running and the
    // dragging flag is cleared.
    void clickOnThePositionKnobDoesNotSeek() {
        open();
        addSongs(1);
        playFirst();
        const qsizetype mark = control->calls.size();
        click(form->btnPos);
        QVERIFY(control->callsSince(mark).filter("seek").isEmpty());
        QVERIFY(form->player().positionTimer().isActive());
        QVERIFY(!form->view.sliderDragging);
    }

    // With continuous play off, a finish simply stops. The knob stays where the drag left it (2 +
    // 100 = 102) instead of being moved by the stop, and the release comes last.
    void finishWhileDraggingLeavesTheKnob() {
        open();
        addSongs(1);
        form->state.continuousPlay = false;
        playFirst();
        QWidget *knob = form->btnPos;
        const QPoint origin = knob->mapToGlobal(knob->rect().center());
        QTest::mousePress(knob, Qt::LeftButton, {}, knob->rect().center());
        QTest::mouseMove(knob, knob->mapFromGlobal(origin + QPoint(100, 0)));
        control->finish();
        QTRY_VERIFY(!form->state.playing);
        QCOMPARE(form->btnPos->x(), 102);
        QTest::mouseRelease(knob, Qt::LeftButton, {}, knob->mapFromGlobal(origin + QPoint(100, 0)));
    }

    // Only BPM reports for player 0 change the label. It shows one decimal for a tempo, and "Not
    // available" for 0.
    void bpmLabelFollowsPlayerZero() {
        open();
        QCOMPARE(form->LabelBPM->text(), QString());
        form->player().onBpm(1, 99.0f);
        QCOMPARE(form->LabelBPM->text(), QString());
        form->player().onBpm(0, 128.5f);
        QCOMPARE(form->LabelBPM->text(), QStringLiteral("BPM: 128.5"));
        form->player().onBpm(0, 0.0f);
        QCOMPARE(form->LabelBPM->text(), QStringLiteral("BPM: Not available"));
    }

    // A press is refused while nothing plays. A tempo of 0.4 (knob at 101) gives an information
    // box instead of a mark. Once the speed is reset, the place is read with the unit switched
    // around the position call. Clear does not reset the alternation: the next press still sets
    // the end, and loop play then becomes ready.
    void markingNeedsPlayingAndCentredSpeed() {
        open();
        addSongs(1);
        control->currentPosition = 1234;
        click(form->cmdPunchInOut);  // nothing plays
        QCOMPARE(form->state.loopStart, 0);
        playFirst();
        dragKnobTo(form->btnBPM, 101);
        click(form->cmdPunchInOut);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Loop"));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Reset speed before creating loop points"));
        QCOMPARE(messages->messages[0].icon, MessageIcon::Information);
        QCOMPARE(form->state.loopStart, 0);
        QCOMPARE(form->lblStartPos->text(), QStringLiteral("0"));
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop Start"));
        click(form->btnResetSpeed);
        const qsizetype mark = control->calls.size();
        click(form->cmdPunchInOut);
        QCOMPARE(control->callsSince(mark), QStringList({"unit 0", "position", "unit 4"}));
        QCOMPARE(form->state.loopStart, 1234);
        QCOMPARE(form->lblStartPos->text(), QStringLiteral("1234"));
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop End"));
        // Clear between the two presses: the next press still sets the end.
        click(form->cmdClear);
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop End"));
        QCOMPARE(control->lastCall("loopCleared"), QStringLiteral("loopCleared 1"));
        control->currentPosition = 900;
        click(form->cmdPunchInOut);
        QCOMPARE(form->state.loopEnd, 900);
        QCOMPARE(form->cmdPunchInOut->text(), QStringLiteral("Loop Start"));
        QVERIFY(form->btnLoopPlay->isEnabled());
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopReady));
    }

    // Marks are passed to the engine as they are, even when the end comes before the start. With
    // the delay off, a finish inside loop play sends the same range again at once, and the delay
    // timer is never started.
    void loopPlayRepeatsAtOnceWithoutDelay() {
        open();
        addSongs(1);
        playFirst();
        markSection(2000, 1500);  // an end before the start goes to the player as it is
        click(form->btnLoopPlay);
        QCOMPARE(control->lastCall("playRange"), QStringLiteral("playRange 2000 1500"));
        QVERIFY(form->state.loopActive);
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopReady));
        QTRY_VERIFY(form->state.playing);
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_COMPARE(control->callsSince(mark), QStringList({"unit 0", "playRange 2000 1500", "unit 4"}));
        QTRY_VERIFY(form->state.playing);
        QVERIFY(!form->player().delayTimer().isActive());
    }

    // With a 1000 ms delay, a finish starts the delay timer, and the range is only sent again when
    // the timer fires. The timer is then idle again.
    void loopPlayWaitsForTheDelay() {
        open("0\r\n50\r\n1\r\n1000\r\n");
        addSongs(1);
        playFirst();
        markSection(1000, 3000);
        click(form->btnLoopPlay);
        QTRY_VERIFY(form->state.playing);
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_VERIFY(form->player().delayTimer().isActive());
        QCOMPARE(form->player().delayTimer().interval(), 1000);
        QVERIFY(!control->callsSince(mark).contains("playRange 1000 3000"));
        QTRY_VERIFY_WITH_TIMEOUT(control->callsSince(mark).contains("playRange 1000 3000"), 3000);
        QVERIFY(!form->player().delayTimer().isActive());  // once per finished sound
    }

    // Turning continuous play off makes a finish end loop play. No play call of any kind follows:
    // filter matches substrings, so "play" also catches playRange.
    void loopPlayEndsWithContinuousPlayOff() {
        open();
        addSongs(2);
        playFirst();
        markSection(1000, 3000);
        click(form->bntContinuousPlay);
        QCOMPARE(form->bntContinuousPlay->look(), int(kToggleOff));
        click(form->btnLoopPlay);
        QTRY_VERIFY(form->state.playing);
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_VERIFY(!form->state.playing);
        QVERIFY(!form->state.loopActive);
        QTest::qWait(20);
        QVERIFY(control->callsSince(mark).filter("play").isEmpty());
    }

    // Clear during loop play disables the loop button. The next finish then stops instead of
    // repeating, and a click on the disabled button sends nothing.
    void clearedLoopDoesNotRepeatAnEmptySection() {
        open();
        addSongs(1);
        playFirst();
        markSection(1000, 3000);
        click(form->btnLoopPlay);
        QTRY_VERIFY(form->state.playing);
        click(form->cmdClear);
        QVERIFY(!form->btnLoopPlay->isEnabled());
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopUnavailable));
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_VERIFY(!form->state.playing);
        QTest::qWait(20);
        QVERIFY(control->callsSince(mark).filter("play").isEmpty());
        QVERIFY(!form->state.loopActive);
        click(form->btnLoopPlay);  // disabled, and loopStart is 0
        QVERIFY(control->callsSince(mark).filter("play").isEmpty());
    }

    // A finish moves the selection and playingIndex to the next row and loads it. At the last row
    // a finish stops, loads nothing and leaves the selection on that row.
    void continuousPlayGoesToTheNextEntryAndStopsAtTheLast() {
        open();
        addSongs(2);
        playFirst();
        control->finish();
        QTRY_COMPARE(form->PlayList1->currentRow(), 1);
        QTRY_VERIFY(form->state.playing);
        QCOMPARE(control->lastCall("load"), "load " + home->filePath("song1.mp3"));
        QCOMPARE(form->state.playingIndex, int16_t(1));
        const qsizetype mark = control->calls.size();
        control->finish();
        QTRY_VERIFY(!form->state.playing);
        QTest::qWait(20);
        QCOMPARE(form->PlayList1->currentRow(), 1);
        QVERIFY(control->callsSince(mark).filter("load").isEmpty());
    }

    // With the delay on, the row moves at once but loading waits for the timer, so playing stays
    // false in between.
    void continuousPlayWaitsForTheDelay() {
        open("0\r\n50\r\n1\r\n1000\r\n");
        addSongs(2);
        playFirst();
        control->finish();
        QTRY_VERIFY(form->player().delayTimer().isActive());
        QCOMPARE(form->PlayList1->currentRow(), 1);
        QVERIFY(!form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 3000);
        QCOMPARE(control->lastCall("load"), "load " + home->filePath("song1.mp3"));
    }

    // When no row is selected at a finish, play goes on from row 0.
    void finishWithNoRowSelectedStartsTheFirst() {
        open();
        addSongs(2);
        playFirst();
        form->PlayList1->setCurrentRow(-1);
        control->finish();
        QTRY_COMPARE(form->PlayList1->currentRow(), 0);
        QTRY_VERIFY(form->state.playing);
    }

    // A left click leaves the list hidden, and a right click shows it. On these cases the list
    // index is the delay in seconds minus one: 3000 ms selects index 2, and choosing 6 sets 7000
    // ms and hides the list again.
    void delayListOnRightClick() {
        open("0\r\n50\r\n0\r\n3000\r\n");
        click(form->lblDelay, Qt::LeftButton);
        QVERIFY(form->DelayList->isHidden());
        click(form->lblDelay, Qt::RightButton);
        QVERIFY(form->DelayList->isVisible());
        QCOMPARE(form->DelayList->currentIndex(), 2);
        emit form->DelayList->activated(6);
        QCOMPARE(form->state.delayMs, 7000.0f);
        QCOMPARE(form->player().delayTimer().interval(), 7000);
        QVERIFY(form->DelayList->isHidden());
    }

    // Looking at the window: TARVIO_SCREENSHOT=path.png saves a picture of it in use.
    void screenshot() {
        // Skipped unless the variable names a file. With 40 percent, the knob's x is 2 + 0.4 × 549
        // = 221.6, shown as 222.
        const QString path = qEnvironmentVariable("TARVIO_SCREENSHOT");
        if (path.isEmpty()) QSKIP("TARVIO_SCREENSHOT not set");
        open("0\r\n70\r\n1\r\n5000\r\n");
        addSongs(4);
        playFirst();
        control->currentPercent = 40;
        markSection(12345, 23456);
        form->player().onBpm(0, 121.5f);
        dragKnobTo(form->btnPitch, 130);
        dragKnobTo(form->btnPan, 30);
        QTRY_COMPARE_WITH_TIMEOUT(form->btnPos->x(), 222, 3000);
        QVERIFY(form->grab().save(path));
    }

    // A toggle shows its pressed look while the button is held and changes only on release. The
    // spectrum toggle switches the list between 306 and 226 pixels.
    void togglesFlip() {
        open();
        QTest::mousePress(form->btnDelay, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(form->btnDelay->look(), int(kTogglePressed));
        QTest::mouseRelease(form->btnDelay, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form->state.delayOn);
        QCOMPARE(form->btnDelay->look(), int(kToggleOn));
        click(form->ButtonSpec);
        QVERIFY(form->view.spectrumHidden);
        QCOMPARE(form->PlayList1->height(), 306);
        click(form->ButtonSpec);
        QCOMPARE(form->PlayList1->height(), 226);
    }

    // The window installs the control's answerer at start-up. Asked with true, it shows a yes/no
    // box with an exclamation icon and returns the recorded answer. Asked with false, it shows an
    // OK-only box and returns true. Destroying the window withdraws the answerer.
    void theEnginesQuestionsAreAnsweredInABox() {
        open();
        QVERIFY(control->answerer);
        messages->answer = MessageAnswer::No;
        QVERIFY(!control->answerer(QStringLiteral("Engine"), QStringLiteral("Go on?"), true));
        messages->answer = MessageAnswer::Yes;
        QVERIFY(control->answerer(QStringLiteral("Engine"), QStringLiteral("Go on?"), true));
        QVERIFY(control->answerer(QStringLiteral("Engine"), QStringLiteral("Noted"), false));
        QCOMPARE(messages->messages.size(), size_t(3));
        QCOMPARE(messages->messages[0].icon, MessageIcon::Exclamation);
        QCOMPARE(messages->messages[2].buttons, MessageButtons::Ok);
        form.reset();
        QVERIFY(!control->answerer);  // the window is gone: nobody is asked
    }
};

QTEST_MAIN(WindowTest)
#include "test_window.moc"
