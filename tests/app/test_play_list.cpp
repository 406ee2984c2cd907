// The play list over a fake control: adding files, rows, selection, removing, per-song settings.
#include <QtTest>
#include <QLabel>
#include <QListWidget>
#include <memory>

#include "fake_player_control.h"
#include "main_window/button_looks.h"
#include "main_window/form1.h"
#include "play_list/audio_file_dialog.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

// Drives the main window, Form1, over the fake control, with the file dialog and message boxes
// replaced by stubs that record what they were shown.
class PlayListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<Form1> form;
    // Every question is answered No, so the question asked by Delete All declines.
    std::unique_ptr<MessageRecorder> messages;
    QStringList chosen;
    // The stub hands back whatever `chosen` holds at the moment the dialog opens, and counts
    // openings and records the filters shown.
    std::unique_ptr<FileChooserStub> chooser;

    void open() {
        form = std::make_unique<Form1>(*control);
        // Load must succeed before the window is shown and waited for.
        QVERIFY(form->Load());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    QString song(const QString &name) { return home->filePath(name); }
    // Sets what the dialog will return, then clicks Load File, so files go in along the same path
    // as a user's choice; an empty list acts as Cancel.
    void addThroughDialog(const QStringList &files) {
        chosen = files;
        click(form->btnLoadFile);
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
        messages = std::make_unique<MessageRecorder>(MessageAnswer::No);
        chooser = std::make_unique<FileChooserStub>(&chosen);
        // Cleared on every init so that files from an earlier test are never returned.
        chosen.clear();
        open();
    }
    void cleanup() {
        // The form was built over the control, so it is destroyed first.
        form.reset();
        control.reset();
        chooser.reset();
        messages.reset();
        home.reset();
    }

    void dialogFiltersInOrder() {
        addThroughDialog({});
        QCOMPARE(chooser->opened, 1);
        // Fourteen filters: the first lists every supported type, and the last is All files.
        QCOMPARE(chooser->shownFilters.size(), 14);
        QVERIFY(chooser->shownFilters[0].startsWith("Supported sound formats (*.mp3;*.mp2;*.wav;"));
        // Each filter name carries its patterns twice: once as text inside the name and once as
        // the dialog's own pattern list in brackets.
        QCOMPARE(chooser->shownFilters[1], QStringLiteral("MP3 and MP2 sounds (*.mp3;*.mp2) (*.mp3 *.mp2)"));
        QCOMPARE(chooser->shownFilters[12], QStringLiteral("CD tracks (*.cda) (*.cda)"));
        QVERIFY(chooser->shownFilters[13].startsWith("All files (*.*)"));
    }

    void cancelAndRefusalChangeNothing() {
        addThroughDialog({});
        QCOMPARE(form->PlayList1->count(), 0);
        // Cancel gives no add call at all.
        QVERIFY(control->lastCall("add").isEmpty());
        addThroughDialog({song("a.mp3")});
        // With the control refusing the add, b is never listed; only a remains.
        control->addResult = -2;
        addThroughDialog({song("b.mp3")});
        // Rows read "number. [duration] file name".
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.mp3"}));
    }

    void addingAppendsAndKeepsTheSelection() {
        addThroughDialog({song("a.mp3")});
        // The add call carries the path and the index the entry takes, here 0.
        QCOMPARE(control->lastCall("add"), "add " + song("a.mp3") + " 0");
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.mp3"}));
        // Adding a song does not select it.
        QCOMPARE(form->PlayList1->currentRow(), -1);
        addThroughDialog({song("b.mp3"), song("c.mp3")});  // several at once
        // Several files are added in order; c is the third, at index 2.
        QCOMPARE(control->lastCall("add"), "add " + song("c.mp3") + " 2");
        form->PlayList1->setCurrentRow(2);
        // Cleared so that the final check can show the selection handling ran again.
        form->state.currentPath.clear();
        addThroughDialog({song("d.mp3")});
        // d is appended as the fourth row without moving the selection.
        QCOMPARE(form->PlayList1->count(), 4);
        QCOMPARE(form->PlayList1->currentRow(), 2);
        QCOMPARE(form->state.currentPath, song("c.mp3"));  // its selection handling ran again
    }

    void removingKeepsNumbersUntilTheNextRebuild() {
        addThroughDialog({song("a.mp3"), song("b.mp3"), song("c.mp3")});
        form->PlayList1->setCurrentRow(1);
        click(form->btnDeleteSelected);
        // The control is told the removed index, 1.
        QCOMPARE(control->lastCall("remove"), QStringLiteral("remove 1"));
        // The rows left keep their numbers 1 and 3; only the next rebuild renumbers them.
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.mp3", "3. [00:01] c.mp3"}));
        QCOMPARE(form->PlayList1->currentRow(), -1);
        // With no selection left, the tag label is emptied.
        QCOMPARE(form->lblID3->text(), QString());
        const qsizetype mark = control->calls.size();
        click(form->btnDeleteSelected);  // nothing selected
        // Only the calls made after `mark` are searched, so the earlier remove does not count.
        QVERIFY(control->callsSince(mark).filter("remove").isEmpty());
        addThroughDialog({song("d.mp3")});
        // Adding d rebuilds every row, renumbering them 1, 2, 3.
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.mp3", "2. [00:01] c.mp3", "3. [00:01] d.mp3"}));
    }

    void deleteAllAsksFirst() {
        addThroughDialog({song("a.mp3"), song("b.mp3")});
        click(form->btnRemoveAll);
        // The first click asks exactly one question, with Yes and No buttons.
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Delete All"));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Delete play list?"));
        QCOMPARE(messages->messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(form->PlayList1->count(), 2);  // answered No
        // Clicking the label removes the whole list without asking.
        click(form->lblDeleteAll);  // the label removes without asking
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(form->PlayList1->count(), 0);
        // The control's list is emptied as well as the widget.
        QVERIFY(control->entries.empty());
        // With nothing left, no question is asked.
        click(form->btnRemoveAll);  // empty list: no question
        QCOMPARE(messages->messages.size(), size_t(1));
    }

    void cdTracksCannotRecordSettings() {
        // A CD track path (.cda) first, an ordinary song second.
        addThroughDialog({"d:\\Track05.cda", song("a.mp3")});
        form->PlayList1->setCurrentRow(0);
        QVERIFY(!form->btnRecord->isEnabled());
        // A CD track disables Record and shows it with its pressed look.
        QCOMPARE(form->btnRecord->look(), int(kRecordPressed));
        form->PlayList1->setCurrentRow(1);
        QVERIFY(form->btnRecord->isEnabled());
        // An ordinary song enables Record again with its idle look.
        QCOMPARE(form->btnRecord->look(), int(kRecordIdle));
    }

    void settingsFileWrittenAndReadBack() {
        addThroughDialog({song("a.mp3"), song("b.flac")});
        form->PlayList1->setCurrentRow(0);
        // Without a marked section, loop play is shown as unavailable.
        QCOMPARE(form->btnLoopPlay->look(), int(kLoopUnavailable));
        // Both knobs rest at x 100; 101 is one pixel right of centre, written below as tempo 0.4,
        // and 120 is pitch 2, that is 10 pixels a semitone.
        dragKnobTo(form->btnBPM, 101);
        dragKnobTo(form->btnPitch, 120);
        form->state.loopStart = 1500;
        form->state.loopEnd = 2500;
        // Record writes the selected song's current tempo, pitch and loop values.
        click(form->btnRecord);
        // Tempo, semitones, loop start and loop end, one to a line, each ending in CRLF.
        QCOMPARE(readText(song("a.ACD")), QByteArray("0.4\r\n2\r\n1500\r\n2500\r\n"));
        // A two-line file sets tempo and pitch and keeps the loop values.
        writeText(song("b..ACD"), "-4\r\n-3\r\n");
        // Selecting b reads its settings file and passes tempo and pitch on to the control.
        form->PlayList1->setCurrentRow(1);
        QCOMPARE(form->state.tempo, -4.0f);
        QCOMPARE(form->state.semitones, int16_t(-3));
        // Tempo -4 puts the speed knob 10 pixels left of centre, 2.5 pixels a percent, and pitch
        // -3 puts its knob 30 pixels left.
        QCOMPARE(form->btnBPM->x(), 90);
        QCOMPARE(form->btnPitch->x(), 70);
        // The loop start read from a stays, since the two-line file carries no loop values.
        QCOMPARE(form->state.loopStart, 1500);
        QCOMPARE(control->lastCall("tempo"), QStringLiteral("tempo -4"));
        QCOMPARE(control->lastCall("pitch"), QStringLiteral("pitch -3"));
        form->PlayList1->setCurrentRow(0);
        QCOMPARE(form->state.tempo, 0.4f);
        // a's own file brings back its loop values and readouts.
        QCOMPARE(form->lblStartPos->text(), QStringLiteral("1500"));
        // a's section makes loop play available again.
        QVERIFY(form->btnLoopPlay->isEnabled());
        // Garbage lines keep what was there.
        writeText(song("b..ACD"), "fast\r\n\x01\x02\r\n");
        form->PlayList1->setCurrentRow(1);
        // Neither garbage line parses, so the tempo read from a, 0.4, stays.
        QCOMPARE(form->state.tempo, 0.4f);
    }

    void songWithoutSettingsCentresTheKnobs() {
        addThroughDialog({song("a.mp3")});
        dragKnobTo(form->btnBPM, 150);
        form->PlayList1->setCurrentRow(0);
        // A song with no settings file centres both knobs, resets the readouts and disables loop
        // play, even though the speed knob had been dragged away.
        QCOMPARE(form->btnBPM->x(), 100);
        QCOMPARE(form->btnPitch->x(), 100);
        QCOMPARE(form->lblPitchPercent->text(), QStringLiteral("0"));
        QCOMPARE(form->lblEndPos->text(), QStringLiteral("0"));
        QVERIFY(!form->btnLoopPlay->isEnabled());
    }

    void recordWithoutASelectedRowWritesNothing() {
        addThroughDialog({song("a.mp3"), song("b.mp3")});
        form->PlayList1->setCurrentRow(0);
        // Removing the selected row leaves no selection, while the removed entry's path stays in
        // the state.
        click(form->btnDeleteSelected);  // the path of the removed entry stays behind
        // With no selected row, Record must not write a.ACD.
        click(form->btnRecord);
        QVERIFY(!QFile::exists(song("a.ACD")));
    }

    void unwritableSongFolderWritesNothingAndSaysNothing() {
        addThroughDialog({song("a.mp3")});
        form->PlayList1->setCurrentRow(0);
        // A folder with the settings file's name blocks the write.
        QVERIFY(QDir(home->path()).mkdir("a.ACD"));  // nothing can be written in its place
        click(form->btnRecord);
        // The failure is silent: no message box.
        QVERIFY(messages->messages.empty());
        QVERIFY(QFileInfo(song("a.ACD")).isDir());
    }

    void selectingDuringPlaybackWaitsForTheEnd() {
        addThroughDialog({song("a.mp3"), song("b.mp3")});
        // b's settings: tempo 8, pitch 1, loop from 100 to 200.
        writeText(song("b.ACD"), "8\r\n1\r\n100\r\n200\r\n");
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        const QString line = form->lblID3->text();
        form->PlayList1->setCurrentRow(1);
        // Selecting during playback changes the current path at once.
        QCOMPARE(form->state.currentPath, song("b.mp3"));
        // The playing song's tempo and tag line stay as they were.
        QCOMPARE(form->state.tempo, 0.0f);
        QCOMPARE(form->lblID3->text(), line);
        // Turned off so that the end of the song stops playback instead of moving to the next row.
        form->state.continuousPlay = false;
        control->finish();
        // b's settings, held back until now, are applied when the playing song ends.
        QTRY_COMPARE(form->state.tempo, 8.0f);  // applied at the end of the playing song
        QCOMPARE(form->state.loopEnd, 200);
    }
};

QTEST_MAIN(PlayListTest)
#include "test_play_list.moc"
