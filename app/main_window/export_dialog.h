// Export…: asks where to save what the practice player would export, then shows the export's
// progress with a Cancel button until it ends.
#pragma once

class QWidget;

namespace tarvio {

class PracticePlayer;

// Runs on the window thread; returns once the export has started (or was not started). The
// progress dialog is modal to `window` and closes itself at the export's end.
void runExportDialog(QWidget *window, PracticePlayer &player);

}  // namespace tarvio
