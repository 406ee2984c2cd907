/*
 * Builds the strip's widgets at fixed positions in four bands: readouts, aids row, sections row
 * and the overview picture. It converts between those widgets and the player's values. Edits leave
 * only as signals. Typed or nudged marks become sectionEdited, any aid box change becomes
 * aidsEdited with a full PracticeAids read back from the boxes, and the sections list emits
 * chosen, kept and dropped. Values come back through the show methods, which block the boxes'
 * signals so that showing a value does not echo it as an edit. start_ and end_ hold the last shown
 * marks, so one edited mark can be sent with the other.
 */
#include "practice_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "overview_view.h"
#include "texts.h"

namespace tarvio {
namespace {

const QColor kCaptionGrey(170, 170, 170);

// Creates a label parented to the strip, at a fixed place, with its text colour set through the
// palette.
QLabel *caption(QWidget *parent, const QString &text, QRect geometry, const QColor &colour) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

}  // namespace

MarkEdit::MarkEdit(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLineEdit { color: white; background: black; border: 1px solid rgb(150, 150, 150); }"
                                 "QLineEdit:focus { border: 1px solid rgb(128, 255, 255); }"));
}

void MarkEdit::keyPressEvent(QKeyEvent *event) {
    // Shift picks 100 ms steps, otherwise 10 ms.
    const int step = event->modifiers() & Qt::ShiftModifier ? 100 : 10;
    if (event->key() == Qt::Key_Up) {
        emit nudged(step);
    } else if (event->key() == Qt::Key_Down) {
        emit nudged(-step);
    } else {
        // Other keys keep normal line editing, and QLineEdit decides whether they are accepted.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepting Up and Down stops them from reaching the parent.
    event->accept();
}

PracticeStrip::PracticeStrip(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(24, 26, 30));
    setPalette(palette);

    caption(this, QStringLiteral("Time"), QRect(8, 7, 34, 16), kCaptionGrey);
    lblTime = caption(this, songClock(-1) + QStringLiteral(" / ") + songClock(-1), QRect(42, 7, 110, 16), Qt::white);
    lblTime->setToolTip(QStringLiteral(" Elapsed / total time of the song (Left / Right: 5 s, Shift: 1 s) "));

    caption(this, QStringLiteral("Section"), QRect(170, 7, 50, 16), kCaptionGrey);
    txtStart = new MarkEdit(this);
    txtStart->setGeometry(222, 5, 80, 20);
    txtStart->setToolTip(QStringLiteral(" Section start: type m:ss.mmm; Up / Down 10 ms, Shift 100 ms; [ marks it "));
    caption(this, QStringLiteral("to"), QRect(308, 7, 16, 16), kCaptionGrey);
    txtEnd = new MarkEdit(this);
    txtEnd->setGeometry(326, 5, 80, 20);
    txtEnd->setToolTip(QStringLiteral(" Section end: type m:ss.mmm; Up / Down 10 ms, Shift 100 ms; ] marks it "));
    for (MarkEdit *edit : {txtStart, txtEnd}) {
        // editingFinished fires on Enter and on focus loss; takeTyped ignores it unless the text
        // was changed.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { takeTyped(edit); });
        // The captured edit tells nudge and takeTyped which mark to change.
        connect(edit, &MarkEdit::nudged, this, [this, edit](int delta) { nudge(edit, delta); });
    }
    btnExport = new QPushButton(QStringLiteral("Export..."), this);
    btnExport->setGeometry(576, 5, 78, 20);
    // Without focus, clicking the button leaves the keyboard focus where it was.
    btnExport->setFocusPolicy(Qt::NoFocus);
    btnExport->setToolTip(QStringLiteral(" Save the section (or the whole song) at the current speed and pitch into a file "));
    buildAidsRow();
    buildSectionsRow();
    // Shows default aids with signals blocked, so the initial values send no aidsEdited.
    showAids(PracticeAids{});
    // The overview gets its geometry in resizeEvent, below the three rows.
    overview = new OverviewView(this);
    // This must come after the overview is created, because showSection passes the marks to it.
    showSection(0, 0);
}

void PracticeStrip::resizeEvent(QResizeEvent *) {
    // The overview spans the full width below the fixed rows; its height stays kOverviewHeight.
    overview->setGeometry(0, kReadoutHeight + kAidsHeight + kSectionsHeight, width(), kOverviewHeight);
}

// Stop after N passes; the trainer from a speed, a step every few passes, up to a speed. Speeds
// show as percent of normal.
void PracticeStrip::buildAidsRow() {
    const int y = kReadoutHeight;
    const QString style = QStringLiteral("color: white; background: black; border: 1px solid rgb(150, 150, 150);");
    // A generic lambda serves both QSpinBox and QDoubleSpinBox. With keyboard tracking off,
    // valueChanged waits for Enter, focus loss or an arrow step instead of firing on each typed
    // digit.
    const auto spin = [&](auto *box, int x, int width, const QString &tip) {
        box->setParent(this);
        box->setGeometry(x, y + 2, width, 20);
        box->setStyleSheet(style);
        box->setToolTip(tip);
        box->setKeyboardTracking(false);
        return box;
    };
    caption(this, QStringLiteral("Stop after"), QRect(8, y + 4, 58, 16), kCaptionGrey);
    spnRepeats = spin(new QSpinBox, 66, 50, QStringLiteral(" Passes of the section before Loop Play stops; 0: no end "));
    spnRepeats->setRange(0, 9999);
    chkTrainer = new QCheckBox(QStringLiteral("Trainer from"), this);
    chkTrainer->setGeometry(128, y + 3, 94, 18);
    chkTrainer->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(170, 170, 170); }"));
    chkTrainer->setToolTip(QStringLiteral(" Loop Play starts at the first speed and steps up every few passes "));
    spnFrom = spin(new QDoubleSpinBox, 224, 64, QStringLiteral(" Speed of the first pass "));
    caption(this, QStringLiteral("+"), QRect(292, y + 4, 10, 16), kCaptionGrey);
    spnStep = spin(new QDoubleSpinBox, 304, 56, QStringLiteral(" Speed added at each step "));
    caption(this, QStringLiteral("every"), QRect(364, y + 4, 32, 16), kCaptionGrey);
    spnEvery = spin(new QSpinBox, 398, 44, QStringLiteral(" Passes between steps "));
    // A minimum of 1 means a trainer step never comes every 0 passes.
    spnEvery->setRange(1, 9999);
    caption(this, QStringLiteral("to"), QRect(446, y + 4, 14, 16), kCaptionGrey);
    spnTo = spin(new QDoubleSpinBox, 462, 64, QStringLiteral(" Speed the trainer stops at "));
    for (QDoubleSpinBox *speed : {spnFrom, spnTo}) {
        // Speeds are shown as percent of normal, 60 to 140. aidsShown subtracts 100, so 85% is
        // sent as −15.
        speed->setRange(60, 140);
        speed->setSuffix(QStringLiteral("%"));
    }
    spnStep->setRange(0, 80);
    spnStep->setSuffix(QStringLiteral("%"));
    for (QDoubleSpinBox *box : {spnFrom, spnStep, spnTo}) {
        box->setDecimals(1);
        // Each change sends the whole PracticeAids read from every box, not just the changed
        // field.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { emit aidsEdited(aidsShown()); });
    }
    for (QSpinBox *box : {spnRepeats, spnEvery})
        connect(box, &QSpinBox::valueChanged, this, [this] { emit aidsEdited(aidsShown()); });
    connect(chkTrainer, &QCheckBox::toggled, this, [this] { emit aidsEdited(aidsShown()); });
    lblPasses = caption(this, QString(), QRect(540, y + 4, 116, 16), Qt::white);
}

// The count-in before each repeat, and the song's named sections.
void PracticeStrip::buildSectionsRow() {
    const int y = kReadoutHeight + kAidsHeight;
    const QString style = QStringLiteral("color: white; background: black; border: 1px solid rgb(150, 150, 150);");
    caption(this, QStringLiteral("Count-in"), QRect(8, y + 4, 54, 16), kCaptionGrey);
    spnCountIn = new QSpinBox(this);
    spnCountIn->setGeometry(64, y + 2, 44, 20);
    spnCountIn->setRange(0, 16);
    spnCountIn->setToolTip(QStringLiteral(" Clicks in the delay before each repeat, the last a beat before it; 0: none "));
    caption(this, QStringLiteral("clicks at"), QRect(112, y + 4, 50, 16), kCaptionGrey);
    spnCountBpm = new QSpinBox(this);
    spnCountBpm->setGeometry(164, y + 2, 84, 20);
    spnCountBpm->setRange(0, 400);
    spnCountBpm->setSuffix(QStringLiteral(" BPM"));
    // The special text replaces the minimum, 0, so 0 reads as the song's BPM.
    spnCountBpm->setSpecialValueText(QStringLiteral("song's BPM"));
    spnCountBpm->setToolTip(QStringLiteral(" Tempo of the clicks; the song's BPM follows the speed it plays at "));
    for (QSpinBox *box : {spnCountIn, spnCountBpm}) {
        box->setStyleSheet(style);
        box->setKeyboardTracking(false);
        connect(box, &QSpinBox::valueChanged, this, [this] { emit aidsEdited(aidsShown()); });
    }

    caption(this, QStringLiteral("Sections"), QRect(266, y + 4, 52, 16), kCaptionGrey);
    cboSections = new QComboBox(this);
    cboSections->setGeometry(320, y + 2, 200, 20);
    cboSections->setEditable(true);
    // NoInsert keeps typed names out of the list; a new name leaves through sectionKept instead.
    cboSections->setInsertPolicy(QComboBox::NoInsert);
    cboSections->setStyleSheet(QStringLiteral("QComboBox { %1 } QComboBox QAbstractItemView { color: white; background: black; }").arg(style));
    cboSections->setToolTip(QStringLiteral(" Choose a section; type a name and Enter to keep the section under it "));
    // A name of the list (chosen, or typed and Enter) makes its section the loop section; Enter on
    // a new name keeps the section under it.
    connect(cboSections, &QComboBox::activated, this, &PracticeStrip::sectionChosen);
    connect(cboSections->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString typed = cboSections->currentText().trimmed();
        // Blank names and names already listed are not emitted as kept.
        if (!typed.isEmpty() && cboSections->findText(typed) < 0) emit sectionKept(typed);
    });
    btnDropSection = new QPushButton(QStringLiteral("Drop"), this);
    btnDropSection->setGeometry(526, y + 2, 50, 20);
    btnDropSection->setToolTip(QStringLiteral(" Drop the chosen section from the list "));
    connect(btnDropSection, &QPushButton::clicked, this, [this] {
        // Drop matches the shown text after trimming, so text matching no entry drops nothing.
        const int index = cboSections->findText(cboSections->currentText().trimmed());
        if (index >= 0) emit sectionDropped(index);
    });
}

void PracticeStrip::showSections(const QStringList &names, int current) {
    // Blocking means rebuilding the list emits none of the combo box's signals.
    const QSignalBlocker blocker(cboSections);
    cboSections->clear();
    cboSections->addItems(names);
    cboSections->setCurrentIndex(current);
    // With no section chosen, the typed text is emptied as well.
    if (current < 0) cboSections->setEditText(QString());
}

PracticeAids PracticeStrip::aidsShown() const {
    PracticeAids aids;
    aids.repeatLimit = spnRepeats->value();
    aids.trainerOn = chkTrainer->isChecked();
    // The shown percent becomes an offset from normal: 85.0 becomes −15.0. The step is sent as
    // shown, in percent points.
    aids.trainerStart = static_cast<float>(spnFrom->value() - 100.0);
    aids.trainerStep = static_cast<float>(spnStep->value());
    aids.trainerEvery = spnEvery->value();
    aids.trainerTarget = static_cast<float>(spnTo->value() - 100.0);
    aids.countIn = spnCountIn->value();
    // The box holds whole numbers, so countInBpm from here is always whole, and 0 stands for the
    // song's BPM.
    aids.countInBpm = static_cast<float>(spnCountBpm->value());
    return aids;
}

void PracticeStrip::showAids(const PracticeAids &aids) {
    // Each blocker restores its box's signals when the function returns.
    const QSignalBlocker blockers[] = {QSignalBlocker(spnRepeats), QSignalBlocker(chkTrainer), QSignalBlocker(spnFrom),
                                       QSignalBlocker(spnStep),    QSignalBlocker(spnEvery),   QSignalBlocker(spnTo),
                                       QSignalBlocker(spnCountIn), QSignalBlocker(spnCountBpm)};
    spnRepeats->setValue(aids.repeatLimit);
    chkTrainer->setChecked(aids.trainerOn);
    spnFrom->setValue(100.0 + aids.trainerStart);
    spnStep->setValue(aids.trainerStep);
    spnEvery->setValue(aids.trainerEvery);
    spnTo->setValue(100.0 + aids.trainerTarget);
    spnCountIn->setValue(aids.countIn);
    // Rounds to the nearest whole BPM: 119.6 shows as 120.
    spnCountBpm->setValue(static_cast<int>(aids.countInBpm + 0.5f));
}

void PracticeStrip::showPasses(int passes) {
    // Zero or fewer passes clears the label.
    lblPasses->setText(passes > 0 ? QStringLiteral("Pass %1 done").arg(passes) : QString());
}

void PracticeStrip::showTimes(int32_t elapsedMs, int32_t totalMs) {
    lblTime->setText(songClock(elapsedMs) + QStringLiteral(" / ") + songClock(totalMs));
    overview->setTimes(elapsedMs, totalMs);
}

void PracticeStrip::showSection(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
    overview->setSection(start, end);
    // A field with unsent typing keeps it; takeTyped and nudge clear the modified flag.
    if (!txtStart->isModified()) txtStart->setText(markClock(start));
    if (!txtEnd->isModified()) txtEnd->setText(markClock(end));
}

void PracticeStrip::takeTyped(MarkEdit *edit) {
    if (!edit->isModified()) return;
    // The flag is cleared first so the showSection calls below may overwrite the field.
    edit->setModified(false);
    const std::optional<int32_t> typed = parseMarkClock(edit->text());
    if (!typed) {
        showSection(start_, end_);  // what cannot be a time gives way to the mark as it was
        return;
    }
    // Only the edited mark changes; the other is sent as it was last shown.
    if (edit == txtStart)
        emit sectionEdited(*typed, end_);
    else
        emit sectionEdited(start_, *typed);
    showSection(start_, end_);  // as the player took it
}

void PracticeStrip::nudge(MarkEdit *edit, int deltaMs) {
    // Clearing the flag discards unsent typing in this field; the nudge starts from the last shown
    // mark, not from the typed text.
    edit->setModified(false);
    // A nudge cannot go below 0: a mark at 5 ms nudged by −10 becomes 0.
    const auto moved = [deltaMs](int32_t mark) { return std::max(0, mark + deltaMs); };
    if (edit == txtStart)
        emit sectionEdited(moved(start_), end_);
    else
        emit sectionEdited(start_, moved(end_));
    // Shows the marks as start_ and end_ now hold them, in both fields.
    showSection(start_, end_);
}

}  // namespace tarvio
