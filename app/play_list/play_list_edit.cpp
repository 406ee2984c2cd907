// Adding files to the play list (the dialog and files dropped on the window) and removing entries.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSignalBlocker>

#include "../main_window/button_looks.h"
#include "../main_window/form1.h"
#include "../main_window/message_box.h"
#include "../main_window/own_settings.h"
#include "audio_file_dialog.h"
#include "frm_save_playlist.h"

namespace tarvio {

namespace {
const QString kLastFolderKey = QStringLiteral("Dialog/LastFolder");
}  // namespace

void Form1::LoadAudioFile() {
    // The dialog opens where the last file added came from; at first, in the program folder.
    QString folder = readOwnSetting(state.programDir, kLastFolderKey);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = state.programDir;
    addFiles(chooseAudioFiles(this, folder));
}

void Form1::addFiles(const QStringList &paths) {
    const int selected = selectedIndex();
    QString lastAdded;
    for (const QString &path : paths) {
        // Appended after the last entry, so several files keep the order they were chosen in.
        if (control_.playListAdd(0, path, control_.playListCount(0)) >= 0) lastAdded = path;
    }
    if (lastAdded.isEmpty()) return;
    if (!isCdTrackPath(lastAdded)) writeOwnSetting(state.programDir, kLastFolderKey, QFileInfo(lastAdded).absolutePath());
    PlayListAddItem();
    if (selected >= 0) PlayList1->setCurrentRow(selected);
}

void Form1::RemoveSelected() {
    const int row = selectedIndex();
    if (row < 0) return;
    control_.playListRemove(0, static_cast<int16_t>(row));
    removeRow(row);
    lblID3->clear();
}

void Form1::RemoveAll() {
    if (PlayList1->count() == 0) return;
    while (PlayList1->count() > 0) {
        PlayList1->setCurrentRow(0);
        control_.playListRemove(0, 0);
        removeRow(0);
    }
    lblID3->clear();
}

void Form1::removeRow(int row) {
    // The row goes without selecting another one, so no selection handling runs.
    const QSignalBlocker blocker(PlayList1);
    delete PlayList1->takeItem(row);
    PlayList1->setCurrentRow(-1);
}

void Form1::deleteAllReleased() {
    btnRemoveAll->setLook(kToggleOff);
    if (PlayList1->count() == 0) return;
    const MessageAnswer answer = showMessage(
        this, {QStringLiteral("Delete All"), QStringLiteral("Delete play list?"), MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) RemoveAll();
}

void Form1::openSongSets(bool save) {
    state.saveMode = save;
    frmSavePlaylist window(*this, control_, state.programDir, save);
    window.exec();
    state.saveMode = false;
}

void Form1::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event) {
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    addFiles(paths);
    event->acceptProposedAction();
}

}  // namespace tarvio
