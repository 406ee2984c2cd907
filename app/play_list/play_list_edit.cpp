// Adding files to the play list (the dialog and files dropped on the window) and removing entries.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSignalBlocker>

#include "../main_window/button_looks.h"
#include "../main_window/form1.h"
#include "../main_window/message_box.h"
#include "audio_file_dialog.h"
#include "frm_save_playlist.h"

namespace tarvio {

void Form1::LoadAudioFile() { addFiles(chooseAudioFiles(this)); }

void Form1::addFiles(const QStringList &paths) {
    const int selected = selectedIndex();
    bool added = false;
    for (const QString &path : paths) {
        const int16_t count = control_.playListCount(0);
        // Always past the last entry: the file is appended.
        const int16_t position = count <= 0 ? int16_t(0) : (PlayList1->count() > 0 ? static_cast<int16_t>(PlayList1->count() + 1) : count);
        if (control_.playListAdd(0, path, position) >= 0) added = true;
    }
    if (!added) return;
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
