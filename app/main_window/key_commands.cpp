/*
 * Turns a key press into one of the window's commands by searching a fixed table in order. A row
 * matches only when its key, Shift flag and Ctrl flag all equal the press, and any Alt or Meta
 * held means no command, so the window gets exactly one command or none.
 */
#include "key_commands.h"

namespace tarvio {
namespace {

// One table row; a key may appear in several rows that differ only in Shift or Ctrl.
struct Binding {
    int key;
    bool shift;  // the key with Shift held (the keypad's flag is ignored)
    bool ctrl;
    KeyCommand command;
};

// A key shifted on common layouts ('_' on '-', '+' on '=') counts as that key with Shift.
constexpr Binding kBindings[] = {
    {Qt::Key_Space, false, false, KeyCommand::PlayPause},
    {Qt::Key_Return, false, false, KeyCommand::PlaySelected},
    {Qt::Key_Enter, false, false, KeyCommand::PlaySelected},
    {Qt::Key_Escape, false, false, KeyCommand::Stop},
    {Qt::Key_BracketLeft, false, false, KeyCommand::MarkStart},
    {Qt::Key_BracketRight, false, false, KeyCommand::MarkEnd},
    {Qt::Key_L, false, false, KeyCommand::LoopPlay},
    {Qt::Key_C, false, false, KeyCommand::ClearSection},
    {Qt::Key_Left, false, false, KeyCommand::Back},
    {Qt::Key_Left, true, false, KeyCommand::BackFine},
    {Qt::Key_Right, false, false, KeyCommand::Forward},
    {Qt::Key_Right, true, false, KeyCommand::ForwardFine},
    {Qt::Key_Minus, false, false, KeyCommand::Slower},
    {Qt::Key_Minus, true, false, KeyCommand::SlowerFine},
    {Qt::Key_Underscore, true, false, KeyCommand::SlowerFine},
    {Qt::Key_Plus, false, false, KeyCommand::Faster},
    {Qt::Key_Equal, false, false, KeyCommand::Faster},
    {Qt::Key_Plus, true, false, KeyCommand::FasterFine},
    {Qt::Key_Equal, true, false, KeyCommand::FasterFine},
    {Qt::Key_Down, false, true, KeyCommand::PitchDown},
    {Qt::Key_Up, false, true, KeyCommand::PitchUp},
    {Qt::Key_D, false, false, KeyCommand::ToggleDelay},
    {Qt::Key_O, false, true, KeyCommand::AddFiles},
    {Qt::Key_Delete, false, false, KeyCommand::RemoveSelected},
    {Qt::Key_F1, false, false, KeyCommand::Help},
};

}  // namespace

// Only Shift and Ctrl are compared, so the keypad flag never blocks a match and Enter on the
// keypad plays like Return. Ctrl with Space finds no row, since Ctrl must match too; Shift with
// Key_Equal returns FasterFine.
std::optional<KeyCommand> keyCommand(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    for (const Binding &b : kBindings)
        if (b.key == key && b.shift == shift && b.ctrl == ctrl) return b.command;
    return std::nullopt;
}

}  // namespace tarvio
