// The window's keys: which command a key press means. A pure mapping, so every key can be
// checked directly; the window runs the commands.
#pragma once

#include <Qt>
#include <optional>

namespace tarvio {

enum class KeyCommand {
    PlayPause,      // Space
    PlaySelected,   // Enter
    Stop,           // Esc
    MarkStart,      // [
    MarkEnd,        // ]
    LoopPlay,       // L
    ClearSection,   // C
    Back,           // Left: 5 s back
    BackFine,       // Shift+Left: 1 s back
    Forward,        // Right
    ForwardFine,    // Shift+Right
    Slower,         // -: speed 1 % down
    SlowerFine,     // Shift+-: 0.4 % down
    Faster,         // + or =
    FasterFine,     // Shift with + or =
    PitchDown,      // Ctrl+Down
    PitchUp,        // Ctrl+Up
    ToggleDelay,    // D
    AddFiles,       // Ctrl+O
    RemoveSelected, // Delete
    Help,           // F1
};

std::optional<KeyCommand> keyCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace tarvio
