// The song-set window: saves the play list under a name in the program folder, loads a saved set
// in its place, deletes sets. Set files are PLS files named "<name>.PLS".
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvio {

class Form1;
class PlayerControl;

class frmSavePlaylist : public QDialog {
    Q_OBJECT
public:
    frmSavePlaylist(Form1 &main, PlayerControl &control, const QString &programDir, bool saveMode);

    // The set names found in `folder`, in the order the listing returns them.
    static QStringList setNames(const QString &folder);

    QLabel *lblSongSets = nullptr;
    QListWidget *lstSets = nullptr;
    QLabel *lblEnterName = nullptr;
    QLineEdit *txtFileName = nullptr;
    QPushButton *btnSave = nullptr, *cmdDelete = nullptr, *btnExit = nullptr;

private:
    void saveOrLoad();
    void save();
    void load();
    void deleteSet();
    void setDoubleClicked();
    // The set file of `name`; empty when the name cannot be a file name in the folder.
    QString setPath(const QString &name) const;

    Form1 &main_;
    PlayerControl &control_;
    QString programDir_;
    bool saveMode_;
};

}  // namespace tarvio
