// The window's keys: taken before the elements that would use them otherwise (the list's arrows,
// a button's Space), except in the section's mark fields, which keep their typing keys.
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>

#include "form1.h"
#include "practice_strip.h"

namespace tarvio {

// A mark field, a number box or the list of named sections keeps its keys: '-', the arrows,
// digits and letters are its typing.
bool Form1::typesText(const QObject *widget) {
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget);
}

bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && !typesText(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (runKey(key->key(), key->modifiers())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent *event) {
    if (!runKey(event->key(), event->modifiers())) QMainWindow::keyPressEvent(event);
}

bool Form1::runKey(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<KeyCommand> command = keyCommand(key, modifiers);
    if (!command) return false;
    runCommand(*command);
    return true;
}

void Form1::runCommand(KeyCommand command) {
    PracticePlayer &p = player_;
    switch (command) {
    case KeyCommand::PlayPause: p.togglePlay(); break;
    case KeyCommand::PlaySelected: p.playRow(p.selectedIndex()); break;
    case KeyCommand::Stop: p.stop(); break;
    case KeyCommand::MarkStart: p.markStartHere(); break;
    case KeyCommand::MarkEnd: p.markEndHere(); break;
    case KeyCommand::LoopPlay: p.loopPlayNow(); break;
    case KeyCommand::ClearSection: p.clearSection(); break;
    case KeyCommand::Back: p.seekBy(-5000); break;
    case KeyCommand::BackFine: p.seekBy(-1000); break;
    case KeyCommand::Forward: p.seekBy(5000); break;
    case KeyCommand::ForwardFine: p.seekBy(1000); break;
    case KeyCommand::Slower: p.stepTempo(-1.0f); break;
    case KeyCommand::SlowerFine: p.stepTempo(-0.4f); break;
    case KeyCommand::Faster: p.stepTempo(1.0f); break;
    case KeyCommand::FasterFine: p.stepTempo(0.4f); break;
    case KeyCommand::PitchDown: p.stepPitch(-1); break;
    case KeyCommand::PitchUp: p.stepPitch(1); break;
    case KeyCommand::ToggleDelay: p.toggleDelay(); break;
    case KeyCommand::AddFiles: LoadAudioFile(); break;
    case KeyCommand::RemoveSelected: RemoveSelected(); break;
    case KeyCommand::Help: emit cmdHelp->clicked(); break;
    }
}

}  // namespace tarvio
