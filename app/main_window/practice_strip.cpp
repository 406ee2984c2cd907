#include "practice_strip.h"

#include <QCheckBox>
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
    const int step = event->modifiers() & Qt::ShiftModifier ? 100 : 10;
    if (event->key() == Qt::Key_Up) {
        emit nudged(step);
    } else if (event->key() == Qt::Key_Down) {
        emit nudged(-step);
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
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
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { takeTyped(edit); });
        connect(edit, &MarkEdit::nudged, this, [this, edit](int delta) { nudge(edit, delta); });
    }
    btnExport = new QPushButton(QStringLiteral("Export..."), this);
    btnExport->setGeometry(576, 5, 78, 20);
    btnExport->setFocusPolicy(Qt::NoFocus);
    btnExport->setToolTip(QStringLiteral(" Save the section (or the whole song) at the current speed and pitch into a file "));
    buildAidsRow();
    overview = new OverviewView(this);
    showSection(0, 0);
}

void PracticeStrip::resizeEvent(QResizeEvent *) {
    overview->setGeometry(0, kReadoutHeight + kAidsHeight, width(), kOverviewHeight);
}

// Stop after N passes; the trainer from a speed, a step every few passes, up to a speed. Speeds
// show as percent of normal.
void PracticeStrip::buildAidsRow() {
    const int y = kReadoutHeight;
    const QString style = QStringLiteral("color: white; background: black; border: 1px solid rgb(150, 150, 150);");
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
    spnEvery->setRange(1, 9999);
    caption(this, QStringLiteral("to"), QRect(446, y + 4, 14, 16), kCaptionGrey);
    spnTo = spin(new QDoubleSpinBox, 462, 64, QStringLiteral(" Speed the trainer stops at "));
    for (QDoubleSpinBox *speed : {spnFrom, spnTo}) {
        speed->setRange(60, 140);
        speed->setSuffix(QStringLiteral("%"));
    }
    spnStep->setRange(0, 80);
    spnStep->setSuffix(QStringLiteral("%"));
    for (QDoubleSpinBox *box : {spnFrom, spnStep, spnTo}) {
        box->setDecimals(1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { emit aidsEdited(aidsShown()); });
    }
    for (QSpinBox *box : {spnRepeats, spnEvery})
        connect(box, &QSpinBox::valueChanged, this, [this] { emit aidsEdited(aidsShown()); });
    connect(chkTrainer, &QCheckBox::toggled, this, [this] { emit aidsEdited(aidsShown()); });
    lblPasses = caption(this, QString(), QRect(540, y + 4, 116, 16), Qt::white);
    showAids(PracticeAids{});
}

PracticeAids PracticeStrip::aidsShown() const {
    PracticeAids aids;
    aids.repeatLimit = spnRepeats->value();
    aids.trainerOn = chkTrainer->isChecked();
    aids.trainerStart = static_cast<float>(spnFrom->value() - 100.0);
    aids.trainerStep = static_cast<float>(spnStep->value());
    aids.trainerEvery = spnEvery->value();
    aids.trainerTarget = static_cast<float>(spnTo->value() - 100.0);
    return aids;
}

void PracticeStrip::showAids(const PracticeAids &aids) {
    const QSignalBlocker blockers[] = {QSignalBlocker(spnRepeats), QSignalBlocker(chkTrainer), QSignalBlocker(spnFrom),
                                       QSignalBlocker(spnStep), QSignalBlocker(spnEvery), QSignalBlocker(spnTo)};
    spnRepeats->setValue(aids.repeatLimit);
    chkTrainer->setChecked(aids.trainerOn);
    spnFrom->setValue(100.0 + aids.trainerStart);
    spnStep->setValue(aids.trainerStep);
    spnEvery->setValue(aids.trainerEvery);
    spnTo->setValue(100.0 + aids.trainerTarget);
}

void PracticeStrip::showPasses(int passes) {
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
    if (!txtStart->isModified()) txtStart->setText(markClock(start));
    if (!txtEnd->isModified()) txtEnd->setText(markClock(end));
}

void PracticeStrip::takeTyped(MarkEdit *edit) {
    if (!edit->isModified()) return;
    edit->setModified(false);
    const std::optional<int32_t> typed = parseMarkClock(edit->text());
    if (!typed) {
        showSection(start_, end_);  // what cannot be a time gives way to the mark as it was
        return;
    }
    if (edit == txtStart)
        emit sectionEdited(*typed, end_);
    else
        emit sectionEdited(start_, *typed);
    showSection(start_, end_);  // as the player took it
}

void PracticeStrip::nudge(MarkEdit *edit, int deltaMs) {
    edit->setModified(false);
    const auto moved = [deltaMs](int32_t mark) { return std::max(0, mark + deltaMs); };
    if (edit == txtStart)
        emit sectionEdited(moved(start_), end_);
    else
        emit sectionEdited(start_, moved(end_));
    showSection(start_, end_);
}

}  // namespace tarvio
