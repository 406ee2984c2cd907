/*
 * Shows each CD drive as a top-level row, with its tracks as checkable children; each track keeps
 * its path under a user data role. chosenPaths walks this two-level tree and collects the paths of
 * the ticked tracks. chooseCdTracks runs the dialog modally and reads the paths only when OK is
 * pressed.
 */
#include "cd_tracks_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// Track paths are stored in column 0 under this role, separately from the text shown.
constexpr int kPathRole = Qt::UserRole;

// Negative seconds mean unknown and show as blank. Both parts are padded to two digits, so 245
// seconds shows as "04:05".
QString durationText(int32_t seconds) {
    if (seconds < 0) return QString();
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QTreeWidgetItem *driveItem(const CdDriveInfo &drive) {
    auto *item = new QTreeWidgetItem({drive.description, cdStatusText(drive.status)});
    // Drive rows are enabled but neither selectable nor checkable; only the track rows below them
    // can be ticked.
    item->setFlags(Qt::ItemIsEnabled);
    for (const CdTrackInfo &track : drive.tracks) {
        auto *row = new QTreeWidgetItem(
            item, {QStringLiteral("Track %1").arg(track.number, 2, 10, QLatin1Char('0')), durationText(track.seconds), track.title});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        row->setData(0, kPathRole, track.path);
    }
    return item;
}

}  // namespace

QString cdStatusText(int16_t status) {
    switch (status) {
    case kCdTrayOpen: return QStringLiteral("Tray open");
    case kCdNoDisc: return QStringLiteral("No disc");
    case kCdDisc: return QStringLiteral("Disc");
    case kCdInUse: return QStringLiteral("Being read");
    default: return QStringLiteral("Not checked yet");
    }
}

CdTracksDialog::CdTracksDialog(const QList<CdDriveInfo> &drives, QWidget *parent)
    : QDialog(parent), tree_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Add CD Tracks"));
    tree_->setHeaderLabels({QStringLiteral("Drive / track"), QStringLiteral("Status / duration"), QStringLiteral("Title")});
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const CdDriveInfo &drive : drives) tree_->addTopLevelItem(driveItem(drive));
    tree_->expandAll();
    // This placeholder row has no children, so chosenPaths finds nothing under it.
    if (drives.isEmpty()) tree_->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("No CD drive found")}));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    resize(520, 360);
}

// Walks only the top rows and their direct children, which is the full depth of the tree built
// here.
QStringList CdTracksDialog::chosenPaths() const {
    QStringList paths;
    for (int d = 0; d < tree_->topLevelItemCount(); ++d) {
        const QTreeWidgetItem *drive = tree_->topLevelItem(d);
        for (int t = 0; t < drive->childCount(); ++t) {
            const QTreeWidgetItem *track = drive->child(t);
            if (track->checkState(0) == Qt::Checked) paths << track->data(0, kPathRole).toString();
        }
    }
    return paths;
}

QStringList chooseCdTracks(QWidget *parent, const QList<CdDriveInfo> &drives) {
    CdTracksDialog dialog(drives, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenPaths() : QStringList();
}

}  // namespace tarvio
