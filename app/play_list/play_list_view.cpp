// The play-list rows and the Record button as the window shows them.
#include <QListWidget>
#include <QSignalBlocker>

#include "../main_window/button_looks.h"
#include "../main_window/form1.h"

namespace tarvio {

void Form1::PlayListAddItem() {
    PlayList1->clear();
    PlayList1->addItems(player_.rows());
}

void Form1::selectionChanged(int row) { player_.select(row); }

// A row the player chose: shown without being handed back as the window's choice.
void Form1::showSelectedRow(int row) {
    const QSignalBlocker blocker(PlayList1);
    PlayList1->setCurrentRow(row);
}

void Form1::removeRow(int row) {
    // The row goes without selecting another one, so no selection handling runs.
    const QSignalBlocker blocker(PlayList1);
    delete PlayList1->takeItem(row);
    PlayList1->setCurrentRow(-1);
}

void Form1::recordPressed() {
    if (player_.canRecordSettings()) btnRecord->setLook(kRecordPressed);
}

void Form1::showRecordAvailable(bool available) {
    btnRecord->setEnabled(available);
    btnRecord->setLook(available ? kRecordIdle : kRecordPressed);
}

}  // namespace tarvio
