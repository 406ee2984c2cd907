// What the window adds for practice, over a fake control: the keys, the readouts, the typed and
// nudged section marks, the Waveform toggle and its strip, the playing row and double-clicks.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "fake_window.h"
#include "main_window/button_looks.h"
#include "main_window/key_commands.h"
#include "main_window/overview_view.h"
#include "main_window/practice_strip.h"

using namespace tarvio;
using namespace tarvio::test;

// Registers KeyCommand with Qt's meta-type system so a QVariant can hold it. The data rows below
// still carry commands as int.
Q_DECLARE_METATYPE(tarvio::KeyCommand)

class WindowPracticeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWindow> w;

    // Load must succeed here, because the FakeWindow's control is set up with an output. The
    // entries have only a title and a length, with empty artist and album, and all of them go into
    // the list with one PlayListAddItem call.
    void open(int songs = 2) {
        w->form = std::make_unique<Form1>(*w->control);
        QVERIFY(w->form->Load());
        w->form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->form.get()));
        for (int i = 0; i < songs; ++i)
            w->control->entries.push_back({w->home->filePath(QStringLiteral("song%1.mp3").arg(i)), QStringLiteral("Song %1").arg(i),
                                        {}, {}, QStringLiteral("00:0%1").arg(i)});
        w->form->PlayListAddItem();
    }

    void playFirst() {
        click(w->form->btnPlay);
        QTRY_VERIFY(w->form->state.playing);
    }

    // selectAll makes the typed text replace the field's contents, and Return commits it as a
    // mark.
    void typeInto(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    // A new FakeWindow per test gives each test its own program folder and control. The form is
    // built later by open.
    void init() { w = std::make_unique<FakeWindow>(); }
    void cleanup() { w.reset(); }

    // A command of -1 means the key has no command. Plain Up and plain O, and Alt+L, are left
    // alone, so the list and the text fields keep them. Modifiers are stored as int to fit the
    // data column.
    void keysMeanTheirCommands_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");  // -1: none
        const auto row = [](const char *name, int key, Qt::KeyboardModifiers m, int command) {
            QTest::newRow(name) << key << int(m.toInt()) << command;
        };
        row("space", Qt::Key_Space, {}, int(KeyCommand::PlayPause));
        row("keypad enter", Qt::Key_Enter, Qt::KeypadModifier, int(KeyCommand::PlaySelected));
        row("shift left", Qt::Key_Left, Qt::ShiftModifier, int(KeyCommand::BackFine));
        row("minus", Qt::Key_Minus, {}, int(KeyCommand::Slower));
        row("underscore is shifted minus", Qt::Key_Underscore, Qt::ShiftModifier, int(KeyCommand::SlowerFine));
        row("equals is plus", Qt::Key_Equal, {}, int(KeyCommand::Faster));
        row("keypad plus", Qt::Key_Plus, Qt::KeypadModifier, int(KeyCommand::Faster));
        row("shifted plus", Qt::Key_Plus, Qt::ShiftModifier, int(KeyCommand::FasterFine));
        row("ctrl up", Qt::Key_Up, Qt::ControlModifier, int(KeyCommand::PitchUp));
        row("plain up is the list's", Qt::Key_Up, {}, -1);
        row("ctrl o", Qt::Key_O, Qt::ControlModifier, int(KeyCommand::AddFiles));
        row("plain o", Qt::Key_O, {}, -1);
        row("alt l", Qt::Key_L, Qt::AltModifier, -1);
    }
    // This checks the key lookup on its own, without a window.
    void keysMeanTheirCommands() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        const std::optional<KeyCommand> found = keyCommand(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(found ? int(*found) : -1, command);
    }

    // Keys reach their commands whatever widget has focus, including the list and a button. Minus
    // gives tempo -1, shown as 99%. Equals then brings it back to 0, and Shift+Plus adds 0.4,
    // giving 100.4%. Ctrl+Up raises pitch by one, D turns the delay on, and Escape stops.
    void keysWorkWhereverTheFocusIs() {
        open();
        w->form->PlayList1->setFocus();
        QTest::keyClick(w->form->PlayList1, Qt::Key_Space);
        QTRY_VERIFY(w->form->state.playing);
        QCOMPARE(w->form->PlayList1->currentRow(), 0);
        QTest::keyClick(w->form->PlayList1, Qt::Key_Minus);
        QCOMPARE(w->form->state.tempo, -1.0f);
        QCOMPARE(w->form->lblSpeedPercent->text(), QStringLiteral("99%"));
        QCOMPARE(w->form->btnBPM->x(), 98);  // the knob follows, 2.5 pixels a percent
        QTest::keyClick(w->form->cmdPunchInOut, Qt::Key_Equal);  // a button's focus takes no key either
        QTest::keyClick(w->form->cmdPunchInOut, Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(w->form->lblSpeedPercent->text(), QStringLiteral("100.4%"));
        QTest::keyClick(w->form->PlayList1, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(w->form->lblPitchPercent->text(), QStringLiteral("1"));
        QTest::keyClick(w->form.get(), Qt::Key_D);
        QVERIFY(w->form->state.delayOn);
        QCOMPARE(w->form->btnDelay->look(), int(kToggleOn));
        QTest::keyClick(w->form.get(), Qt::Key_Escape);
        QTRY_VERIFY(!w->form->state.playing);
    }

    // The brackets mark the start and end from the first value in control->times. The fields show
    // the marks as m:ss.mmm, so 12345 ms reads "0:12.345". L plays the section, and C clears both
    // marks and fields.
    void sectionKeysAndTheFieldsThatTypeThem() {
        open();
        playFirst();
        w->control->times = {12345, 180000};
        QTest::keyClick(w->form->PlayList1, Qt::Key_BracketLeft);
        w->control->times = {23456, 180000};
        QTest::keyClick(w->form->PlayList1, Qt::Key_BracketRight);
        QCOMPARE(w->form->lblStartPos->text(), QStringLiteral("12345"));
        QCOMPARE(w->form->lblEndPos->text(), QStringLiteral("23456"));
        QCOMPARE(w->form->strip->txtStart->text(), QStringLiteral("0:12.345"));
        QCOMPARE(w->form->strip->txtEnd->text(), QStringLiteral("0:23.456"));
        QVERIFY(w->form->btnLoopPlay->isEnabled());
        // In a mark's field the keys type.
        typeInto(w->form->strip->txtStart, QStringLiteral("[0:1"));
        QCOMPARE(w->form->state.loopStart, 12345);  // "[0:1" is no time: the mark stays
        QCOMPARE(w->form->strip->txtStart->text(), QStringLiteral("0:12.345"));
        QTest::keyClick(w->form.get(), Qt::Key_L);
        QCOMPARE(w->control->lastCall("playRange"), QStringLiteral("playRange 12345 23456"));
        QTest::keyClick(w->form.get(), Qt::Key_C);
        QCOMPARE(w->form->state.loopStart, 0);
        QCOMPARE(w->form->strip->txtEnd->text(), QStringLiteral("0:00.000"));
    }

    // Typed times are read as m:ss.mmm, m:ss with tenths, or whole seconds ("95" gives 95000).
    // Text that is not a time, such as "1:75" or "soon", keeps the 2000 set before.
    void typedAndNudgedMarks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("start");
        QTest::newRow("m:ss.mmm") << "1:02.500" << 62500;
        QTest::newRow("tenths") << "0:07.5" << 7500;
        QTest::newRow("seconds only") << "95" << 95000;
        QTest::newRow("no time") << "1:75" << 2000;
        QTest::newRow("letters") << "soon" << 2000;
    }
    // Up nudges a mark by +10 ms and Shift+Down by -100 ms, so the start ends at start - 90.
    // Shift+Up on the end gives 300000 + 100 = 300100, shown as "5:00.100".
    void typedAndNudgedMarks() {
        QFETCH(QString, typed);
        open();
        w->form->player().setSection(2000, 300000);
        typeInto(w->form->strip->txtStart, typed);
        QTEST(w->form->state.loopStart, "start");
        QCOMPARE(w->form->lblStartPos->text(), QString::number(w->form->state.loopStart));
        const int32_t start = w->form->state.loopStart;
        QTest::keyClick(w->form->strip->txtStart, Qt::Key_Up);
        QCOMPARE(w->form->state.loopStart, start + 10);
        QTest::keyClick(w->form->strip->txtStart, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w->form->state.loopStart, start - 90);
        QTest::keyClick(w->form->strip->txtEnd, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(w->form->state.loopEnd, 300100);
        QCOMPARE(w->form->strip->txtEnd->text(), QStringLiteral("5:00.100"));
    }

    // Seconds are cut off rather than rounded: 62999 ms reads 1:02, and 245000 reads 4:05. Right
    // seeks 5000 ms ahead of the place read, here 0.
    void readoutsShowTheSongsTimes() {
        open();
        w->control->times = {61000, 245000};
        playFirst();
        QCOMPARE(w->form->strip->lblTime->text(), QStringLiteral("1:01 / 4:05"));
        w->control->times = {62999, 245000};
        QTRY_COMPARE(w->form->strip->lblTime->text(), QStringLiteral("1:02 / 4:05"));
        w->control->times = {0, 245000};
        QTest::keyClick(w->form.get(), Qt::Key_Right);
        QCOMPARE(w->control->lastCall("seek"), QStringLiteral("seek 5000"));
    }

    // Showing the waveform grows the window by the strip's height and places the strip below the
    // original 464 pixels, so the existing widgets keep their geometry. The choice is saved on
    // close and restored by the next Load. A click on the label turns it off again.
    void theWaveformToggleGrowsTheWindowBelowTheDescribedContent() {
        open();
        QCOMPARE(w->form->size(), QSize(661, 464));
        QVERIFY(!w->form->waveformShown());
        QVERIFY(w->form->strip->isHidden());
        const QRect play = w->form->btnPlay->geometry(), list = w->form->PlayList1->geometry(), pos = w->form->btnPos->geometry();
        click(w->form->btnWaveform);
        QVERIFY(w->form->waveformShown());
        QCOMPARE(w->form->btnWaveform->look(), int(kToggleOn));
        QCOMPARE(w->form->size(), QSize(661, 464 + PracticeStrip::kHeight));
        QCOMPARE(w->form->strip->geometry(), QRect(0, 464, 661, PracticeStrip::kHeight));
        QCOMPARE(w->form->btnPlay->geometry(), play);
        QCOMPARE(w->form->PlayList1->geometry(), list);
        QCOMPARE(w->form->btnPos->geometry(), pos);
        // Kept for the next start.
        w->form->close();
        w->form = std::make_unique<Form1>(*w->control);
        QVERIFY(w->form->Load());
        QVERIFY(w->form->waveformShown());
        click(w->form->lblWaveform);
        QCOMPARE(w->form->size(), QSize(661, 464));
    }

    // The playing row is shown in bold. A double-click on another row loads and plays it, and
    // Escape stops play and clears the bold.
    void thePlayingRowIsMarkedAndADoubleClickPlaysARow() {
        open(3);
        const auto bold = [this](int row) { return w->form->PlayList1->item(row)->font().bold(); };
        playFirst();
        QVERIFY(bold(0));
        QVERIFY(!bold(1));
        // A double-click is a click and then a second press that is a double-click.
        clickRow(w->form->PlayList1, 2);
        const QPoint third = w->form->PlayList1->visualItemRect(w->form->PlayList1->item(2)).center();
        QTest::mouseDClick(w->form->PlayList1->viewport(), Qt::LeftButton, {}, third);
        QTRY_COMPARE(w->control->lastCall("load"), "load " + w->home->filePath("song2.mp3"));
        QTRY_VERIFY(bold(2));
        QVERIFY(!bold(0));
        QCOMPARE(w->form->PlayList1->currentRow(), 2);
        QTest::keyClick(w->form->PlayList1, Qt::Key_Escape);
        QTRY_VERIFY(!bold(2));
    }

    // The overview sits below the readout, aids and sections rows. With 132000 ms over its width,
    // a click at x 330 seeks to 66000. The seek is wrapped with tempo zeroed and then restored to
    // -20.
    void aClickOnTheOverviewSeeksAndItsHandlesMoveTheSection() {
        open(1);
        w->form->SetWaveform(true);
        OverviewView *view = w->form->strip->overview;
        QCOMPARE(view->geometry(), QRect(0, PracticeStrip::kReadoutHeight + PracticeStrip::kAidsHeight + PracticeStrip::kSectionsHeight, 661,
                                         PracticeStrip::kOverviewHeight));
        w->control->times = {0, 132000};  // 200 ms a pixel
        playFirst();
        w->form->player().setTempo(-20);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(330, 30));
        QCOMPARE(w->control->callsSince(w->control->calls.size() - 5),
                 QStringList({"unit 0", "tempo 0", "seek 66000", "tempo -20", "unit 1"}));
        // Loop play of 20..40 s; the end's handle dragged to 50 s moves the engine's range at once.
        w->form->player().setTempo(0);
        w->form->player().setSection(20000, 40000);
        w->form->player().loopPlayNow();
        QTRY_VERIFY(w->form->state.playing);
        w->control->times = {25000, 132000};
        const qsizetype mark = w->control->calls.size();
        // Handles are grabbed a few pixels off their mark. A moved mark changes the section only
        // on release. During loop play, the range is sent again from the current place (25000) to
        // the new end.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->xOf(40000) + 2, 30));
        QTest::mouseMove(view, QPoint(view->xOf(50000), 30));
        QCOMPARE(w->form->state.loopEnd, 40000);  // not before the handle is let go
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->xOf(50000), 30));
        QCOMPARE(w->form->state.loopEnd, 50000);
        QCOMPARE(w->form->strip->txtEnd->text(), QStringLiteral("0:50.000"));
        QCOMPARE(w->control->callsSince(mark), QStringList({"unit 0", "playRange 25000 50000", "unit 4"}));
        // The start's handle, past the playing place: the range starts again from it.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->xOf(20000) - 3, 30));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->xOf(30000), 30));
        QCOMPARE(w->form->state.loopStart, 30000);
        QCOMPARE(w->control->lastCall("playRange"), QStringLiteral("playRange 30000 50000"));
        QCOMPARE(w->control->lastCall("seek"), QStringLiteral("seek 66000"));  // a drag seeks nowhere
    }

    // The trainer's percent boxes become tempo offsets: 75 gives -25 and 95 gives -5. Record
    // writes the aids as CRLF key=value lines in the song's path plus ".tarvio". Selecting a row
    // reads its file back, and a song without one gets the defaults.
    void practiceAidsAreEditedRecordedAndReadBackWithTheSong() {
        open(2);
        w->form->SetWaveform(true);
        PracticeStrip *strip = w->form->strip;
        w->form->PlayList1->setCurrentRow(0);
        strip->spnRepeats->setValue(4);
        strip->chkTrainer->setChecked(true);
        strip->spnFrom->setValue(75);
        strip->spnStep->setValue(2.5);
        strip->spnEvery->setValue(3);
        strip->spnTo->setValue(95);
        const PracticeAids &aids = w->form->state.aids;
        QCOMPARE(aids.repeatLimit, 4);
        QVERIFY(aids.trainerOn);
        QCOMPARE(aids.trainerStart, -25.0f);
        QCOMPARE(aids.trainerStep, 2.5f);
        QCOMPARE(aids.trainerEvery, 3);
        QCOMPARE(aids.trainerTarget, -5.0f);
        click(w->form->btnRecord);
        const QString file = w->home->filePath("song0.mp3.tarvio");
        QCOMPARE(readText(file), QByteArray("RepeatLimit=4\r\nTrainer=1\r\nTrainerStart=-25\r\nTrainerStep=2.5\r\n"
                                            "TrainerEvery=3\r\nTrainerTarget=-5\r\nCountIn=0\r\nCountInBpm=0\r\n"));
        QVERIFY(readText(w->home->filePath("song0.ACD")).startsWith("0\r\n"));  // the described file keeps its lines
        w->form->PlayList1->setCurrentRow(1);  // no aids file: the defaults
        QCOMPARE(strip->spnRepeats->value(), 0);
        QVERIFY(!strip->chkTrainer->isChecked());
        w->form->PlayList1->setCurrentRow(0);
        QCOMPARE(strip->spnRepeats->value(), 4);
        QCOMPARE(strip->spnFrom->value(), 75.0);
        // Values out of range in the file count as missing.
        writeText(file, "RepeatLimit=-3\r\nTrainerStep=400\r\nTrainerEvery=2\r\nwhatever\r\n");
        w->form->PlayList1->setCurrentRow(1);
        w->form->PlayList1->setCurrentRow(0);
        QCOMPARE(aids.repeatLimit, 0);
        QCOMPARE(aids.trainerStep, PracticeAids{}.trainerStep);
        QCOMPARE(aids.trainerEvery, 2);
    }

    // Sections kept under names typed in the list, chosen from it (the section and its fields
    // follow), dropped, written with the aids and the count-in by Record, and read back with the song.
    void namedSectionsAndTheCountInAreKeptWithTheSong() {
        // The strip is shown so its section list, fields and count-in boxes are in use while row
        // 0's file is read and written.
        open(2);
        w->form->SetWaveform(true);
        PracticeStrip *strip = w->form->strip;
        w->form->PlayList1->setCurrentRow(0);
        QComboBox *list = strip->cboSections;
        // The section is set first and the name typed after it. Return keeps a new name with the
        // current marks, while a name already in the list only selects that entry, which sets its
        // stored marks.
        const auto keep = [&](int32_t start, int32_t end, const QString &name) {
            w->form->player().setSection(start, end);
            list->lineEdit()->setFocus();
            list->lineEdit()->setText(name);  // typed, accents too
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        };
        keep(10000, 14000, QStringLiteral("Intro"));
        keep(61250, 75500, QStringLiteral("Solo ä"));
        keep(20000, 24000, QStringLiteral("Intro"));  // a name of the list: chosen, not kept again
        QCOMPARE(w->form->state.loopStart, 10000);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("Intro"));
        QCOMPARE(list->itemText(1), QStringLiteral("Solo ä"));
        emit list->activated(1);
        QCOMPARE(w->form->state.loopStart, 61250);
        QCOMPARE(w->form->state.loopEnd, 75500);
        QCOMPARE(strip->txtEnd->text(), QStringLiteral("1:15.500"));
        emit list->activated(0);
        QCOMPARE(w->form->state.loopStart, 10000);
        strip->spnCountIn->setValue(4);
        strip->spnCountBpm->setValue(96);
        QCOMPARE(w->form->state.aids.countIn, 4);
        QCOMPARE(w->form->state.aids.countInBpm, 96.0f);
        click(w->form->btnRecord);
        const QString file = w->home->filePath("song0.mp3.tarvio");
        // Record adds a Section=start,end,name line per kept entry after the count-in lines, in
        // list order. The name is written as UTF-8.
        QVERIFY(readText(file).endsWith("CountIn=4\r\nCountInBpm=96\r\nSection=10000,14000,Intro\r\n"
                                        "Section=61250,75500,Solo \xc3\xa4\r\n"));
        w->form->PlayList1->setCurrentRow(1);  // a song without sections
        QCOMPARE(list->count(), 0);
        QCOMPARE(strip->spnCountIn->value(), 0);
        w->form->PlayList1->setCurrentRow(0);
        QCOMPARE(list->count(), 2);
        QCOMPARE(strip->spnCountIn->value(), 4);
        list->setCurrentIndex(0);
        click(strip->btnDropSection);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->itemText(0), QStringLiteral("Solo ä"));
    }

    // Looking at it: TARVIO_SCREENSHOT=path.png saves a picture with the strip shown.
    void screenshot() {
        // Skipped unless the variable names a file. Each overview point adds a minimum and maximum
        // pair, so the envelope holds twice kOverviewPoints values. The short wait lets the strip
        // paint before the grab.
        const QString path = qEnvironmentVariable("TARVIO_SCREENSHOT");
        if (path.isEmpty()) QSKIP("TARVIO_SCREENSHOT not set");
        open(4);
        w->control->times = {83456, 245000};
        playFirst();
        w->form->player().setSection(61250, 75500);
        w->form->player().stepTempo(-12.4f);
        std::vector<float> envelope;
        for (int i = 0; i < PracticePlayer::kOverviewPoints; ++i) {
            const float level = 0.2f + 0.6f * static_cast<float>((i * 7919) % 100) / 100.0f * (i % 512 < 400 ? 1.0f : 0.3f);
            envelope.insert(envelope.end(), {-level, level});
        }
        w->control->overviewMade(envelope);
        w->form->SetWaveform(true);
        QTest::qWait(50);
        QVERIFY(w->form->grab().save(path));
    }

    // F1 emits the help button's clicked signal exactly once. Delete on the selected row asks the
    // control to remove that row's index and drops it from the list.
    void f1AsksForHelpAndDeleteRemovesTheRow() {
        open(2);
        QSignalSpy help(w->form->cmdHelp, &TextButton::clicked);
        QTest::keyClick(w->form.get(), Qt::Key_F1);
        QCOMPARE(help.size(), 1);
        w->form->PlayList1->setCurrentRow(1);
        QTest::keyClick(w->form->PlayList1, Qt::Key_Delete);
        QCOMPARE(w->control->lastCall("remove"), QStringLiteral("remove 1"));
        QCOMPARE(w->form->PlayList1->count(), 1);
    }
};

QTEST_MAIN(WindowPracticeTest)
#include "test_window_practice.moc"
