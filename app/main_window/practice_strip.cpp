#include "practice_strip.h"

#include <QKeyEvent>
#include <QLabel>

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
    showSection(0, 0);
}

void PracticeStrip::showTimes(int32_t elapsedMs, int32_t totalMs) {
    lblTime->setText(songClock(elapsedMs) + QStringLiteral(" / ") + songClock(totalMs));
}

void PracticeStrip::showSection(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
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
