/*
 * Leads an export from the window: it asks the player for its plan, asks the user for a target
 * file, with a title naming a section when the plan has an end time, and starts the export. It
 * then shows a modal progress dialog fed by the player's signals and returns without waiting; the
 * dialog closes and deletes itself when the export finishes.
 */
#include "export_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include "../practice/practice_player.h"

namespace tarvio {

void runExportDialog(QWidget *window, PracticePlayer &player) {
    const PracticePlayer::ExportPlan plan = player.exportPlan();
    if (plan.song.isEmpty()) {
        player.startExport(QString());  // says that a song must be selected
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        window, plan.toMs > 0 ? QStringLiteral("Export the Section") : QStringLiteral("Export the Song"),
        plan.suggestedPath,
        QStringLiteral("FLAC (*.flac);;WAV (*.wav);;Ogg Vorbis (*.ogg);;MP3 (*.mp3)"));
    // A cancelled file dialog gives an empty path; either that or a refused start leaves no
    // progress dialog.
    if (path.isEmpty() || !player.startExport(path)) return;

    auto *progress = new QProgressDialog(QStringLiteral("Exporting %1 ...").arg(QFileInfo(path).fileName()),
                                         QStringLiteral("Cancel"), 0, 100, window);
    progress->setWindowTitle(QStringLiteral("Export"));
    progress->setWindowModality(Qt::WindowModal);
    // With auto close and reset off, reaching 100 leaves the dialog open; only exportFinished
    // closes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // A minimum duration of 0 shows the dialog at once rather than after a delay.
    progress->setMinimumDuration(0);
    // Closing deletes the dialog, which also drops its connections to the player.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setValue(0);
    QObject::connect(&player, &PracticePlayer::exportProgress, progress, &QProgressDialog::setValue);
    // Closing the dialog counts as Cancel too; after the end it asks nothing of the player.
    QObject::connect(progress, &QProgressDialog::canceled, &player, &PracticePlayer::cancelExport);
    QObject::connect(&player, &PracticePlayer::exportFinished, progress, &QProgressDialog::close);
}

}  // namespace tarvio
