/*
 * A dialog that lists the ".PLS" set files in the program folder. Depending on saveMode, it either
 * saves the current play list under a typed name or loads a chosen set; in load mode the name
 * field is hidden and the list grows taller. Save, Load and Delete all pass the name through
 * setPath, which refuses names that could point outside the folder, before the path goes to
 * PlayerControl or is removed. After a load, the main window rebuilds its rows from the player.
 */
#include "frm_save_playlist.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "../main_window/form1.h"
#include "../main_window/knob_math.h"
#include "../main_window/message_box.h"
#include "../player_control/player_control.h"

namespace tarvio {
namespace {

const QString kSetExtension = QStringLiteral(".PLS");

QRect twips(int x, int y, int width, int height) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

// Copies the widget's palette, changes the one role and sets the palette back, so the widget's
// other colours stay as they were.
void colour(QWidget *widget, QPalette::ColorRole role, const QColor &c) {
    QPalette palette = widget->palette();
    palette.setColor(role, c);
    widget->setPalette(palette);
}

}  // namespace

QStringList frmSavePlaylist::setNames(const QString &folder) {
    QStringList names;
    // Set names match their files exactly, as this host's file names do.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + kSetExtension}, QDir::Files, QDir::Unsorted);
    for (const QString &file : files)
        if (file.endsWith(kSetExtension)) names << file.left(file.size() - 4);
    return names;
}

frmSavePlaylist::frmSavePlaylist(Form1 &main, PlayerControl &control, const QString &programDir, bool saveMode)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(main), control_(control), programDir_(programDir), saveMode_(saveMode) {
    setWindowTitle(QStringLiteral("Save Play List"));
    // The window size and the geometry of every widget below are given in twips of the designed
    // layout.
    setFixedSize(twipsToPixels(4680), twipsToPixels(4275));
    setAutoFillBackground(true);
    colour(this, QPalette::Window, QColor(0x2C, 0x44, 0x58));

    lblSongSets = new QLabel(QStringLiteral("Song Sets"), this);
    lblSongSets->setGeometry(twips(345, 75, 3990, 225));
    colour(lblSongSets, QPalette::WindowText, Qt::white);
    lstSets = new QListWidget(this);
    lstSets->setGeometry(twips(330, 330, 4005, 2595));
    lstSets->setStyleSheet(QStringLiteral("QListWidget { background: black; color: rgb(255, 255, 192); }"));
    lblEnterName = new QLabel(QStringLiteral("Enter a name for the Play List"), this);
    lblEnterName->setGeometry(twips(360, 3000, 3990, 225));
    colour(lblEnterName, QPalette::WindowText, QColor(128, 255, 255));
    txtFileName = new QLineEdit(this);
    txtFileName->setGeometry(twips(360, 3240, 4035, 285));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setGeometry(twips(375, 3675, 825, 390));
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelete->setGeometry(twips(1425, 3675, 825, 390));
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    btnExit->setGeometry(twips(2460, 3675, 825, 390));

    lstSets->addItems(setNames(programDir_));
    // Load mode reuses the same widgets: the Save button becomes Load, and the list grows into the
    // space left by the hidden name field.
    if (!saveMode_) {
        setWindowTitle(QStringLiteral("Load Play List"));
        btnSave->setText(QStringLiteral("Load"));
        lblEnterName->hide();
        txtFileName->hide();
        lblSongSets->setText(QStringLiteral("Select a play list"));
        lstSets->resize(lstSets->width(), twipsToPixels(3182));
    }

    connect(btnSave, &QPushButton::clicked, this, &frmSavePlaylist::saveOrLoad);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSavePlaylist::deleteSet);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
    connect(lstSets, &QListWidget::itemDoubleClicked, this, &frmSavePlaylist::setDoubleClicked);
}

QString frmSavePlaylist::setPath(const QString &name) const {
    // A slash, a NUL character, "." or ".." gives an empty path, so names such as "../x" or "a/b"
    // come back empty, and callers then skip the file action.
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return programDir_ + QLatin1Char('/') + name + kSetExtension;
}

void frmSavePlaylist::saveOrLoad() {
    if (saveMode_)
        save();
    else
        load();
}

void frmSavePlaylist::save() {
    const QString name = txtFileName->text();
    // An empty name is refused before setPath is called, and the dialog stays open.
    if (name.isEmpty()) {
        showMessage(this, {QStringLiteral("Save"), QStringLiteral("Enter a name for the Play List"), MessageIcon::Information,
                           MessageButtons::Ok});
        return;
    }
    const QString path = setPath(name);
    if (!path.isEmpty()) {
        // An existing file is overwritten only after a Yes answer; any other answer returns and
        // keeps the dialog open with the file untouched.
        if (QFile::exists(path) &&
            showMessage(this, {QStringLiteral("Save"), QStringLiteral("File already exists, overwrite?"),
                               MessageIcon::Exclamation, MessageButtons::YesNo}) != MessageAnswer::Yes)
            return;
        control_.playListSave(0, path, 1);
    }
    // The dialog also closes when setPath refused the name, in which case nothing was saved.
    close();
}

void frmSavePlaylist::load() {
    QListWidgetItem *selected = lstSets->currentItem();
    // currentItem can stay set after the selection is cleared, so isSelected is checked as well.
    if (!selected || !selected->isSelected()) {
        showMessage(this, {QStringLiteral("Load Play List"), QStringLiteral("Select a play list"), MessageIcon::Information,
                           MessageButtons::Ok});
        return;
    }
    const QString path = setPath(selected->text());
    if (!path.isEmpty()) {
        control_.playListLoad(0, path, 1);
        // The loaded set has replaced the play list, so the window's rows are rebuilt from the
        // player.
        main_.PlayListAddItem();
    }
    close();
}

void frmSavePlaylist::deleteSet() {
    QListWidgetItem *selected = lstSets->currentItem();
    if (!selected || !selected->isSelected()) {
        showMessage(this, {QStringLiteral("Delete"), QStringLiteral("Select a play list to delete."), MessageIcon::Information,
                           MessageButtons::Ok});
        return;
    }
    const QString path = setPath(selected->text());
    // The row leaves the list whether or not setPath gave a path and whatever QFile::remove
    // returns.
    if (!path.isEmpty()) QFile::remove(path);
    delete lstSets->takeItem(lstSets->row(selected));
}

void frmSavePlaylist::setDoubleClicked() {
    QListWidgetItem *selected = lstSets->currentItem();
    if (!selected) return;
    // The name is copied into the field even in load mode, where the field is hidden; in load mode
    // a double click also loads the set at once.
    txtFileName->setText(selected->text());
    if (!saveMode_) load();
}

}  // namespace tarvio
