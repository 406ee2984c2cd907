// "Add CD tracks": the host's CD drives (description and status) with the tracks of the discs
// they hold (number, duration, CD-TEXT title); the ticked tracks are added to the play list as
// their track paths. The open-file dialog cannot offer them, since no track file exists here.
#pragma once

#include <QDialog>
#include <QStringList>

#include "player_control/cd_drives.h"

class QTreeWidget;

namespace tarvio {

class CdTracksDialog : public QDialog {
    Q_OBJECT
public:
    CdTracksDialog(const QList<CdDriveInfo> &drives, QWidget *parent = nullptr);

    // The paths of the ticked tracks, drive by drive in track order.
    QStringList chosenPaths() const;
    QTreeWidget *tree() const { return tree_; }

private:
    QTreeWidget *tree_;
};

// The status of a drive as the dialog words it.
QString cdStatusText(int16_t status);

// Shows the dialog; the chosen track paths, empty when cancelled or none was ticked.
QStringList chooseCdTracks(QWidget *parent, const QList<CdDriveInfo> &drives);

}  // namespace tarvio
