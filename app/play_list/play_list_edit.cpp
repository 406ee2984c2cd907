// Adding files to the play list (the dialog and files dropped on the window) and removing entries.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "../main_window/button_looks.h"
#include "../main_window/form1.h"
#include "../main_window/message_box.h"
#include "audio_file_dialog.h"
#include "cd_tracks_dialog.h"
#include "frm_save_playlist.h"

namespace tarvio {

// The dialog opens in the player's last folder; a cancel passes an empty list on to addFiles.
void Form1::LoadAudioFile() { addFiles(chooseAudioFiles(this, player_.lastFolder())); }

void Form1::AddCdTracks() { addFiles(chooseCdTracks(this, control_.cdDrives())); }

void Form1::addFiles(const QStringList &paths) { player_.addFiles(paths); }

void Form1::RemoveSelected() { player_.removeSelected(); }

void Form1::RemoveAll() { player_.removeAll(); }

void Form1::deleteAllReleased() {
    btnRemoveAll->setLook(kToggleOff);
    // The button look is reset first; if the play list is empty, no question is asked.
    if (player_.entryCount() == 0) return;
    const MessageAnswer answer = showMessage(
        this, {QStringLiteral("Delete All"), QStringLiteral("Delete play list?"), MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) RemoveAll();
}

void Form1::openSongSets(bool save) {
    // view.saveMode holds the mode only while the modal window runs and goes back to false once it
    // closes.
    view.saveMode = save;
    frmSavePlaylist window(*this, control_, state.programDir, save);
    window.exec();
    view.saveMode = false;
}

void Form1::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event) {
    QStringList paths;
    // Only URLs that name local files are kept; any other dropped URLs are ignored.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    addFiles(paths);
    event->acceptProposedAction();
}

}  // namespace tarvio
