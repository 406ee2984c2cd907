// The "Add CD Tracks" dialog over drive lists made by hand: what it shows for each drive state,
// the paths of the ticked tracks in order, and nothing when cancelled.
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "play_list/cd_tracks_dialog.h"

namespace tarvio::test {

// Checks the dialog built directly from a hand-made drive list, and chooseCdTracks run as a modal
// window, without any real CD drive.
class CdTracksDialogTest : public QObject {
    Q_OBJECT

    static QList<CdDriveInfo> drives() {
        // One drive per status, and only Drive B has tracks; the second track field is seconds, so
        // 65 shows as 01:05 and 3725 as 62:05, with minutes going past 59 rather than into hours.
        return {
            {"Drive A", kCdTrayOpen, {}},
            {"Drive B", kCdDisc, {{1, 65, "Opening", "e:\\Track01.cda"}, {2, 3725, "", "e:\\Track02.cda"}}},
            {"Drive C", kCdInUse, {}},
            {"Drive D", kCdNotChecked, {}},
            {"Drive E", kCdNoDisc, {}},
        };
    }

private slots:
    void listsEveryDriveWithItsStatusAndTracks() {
        CdTracksDialog dialog(drives());
        QTreeWidget *tree = dialog.tree();
        QCOMPARE(tree->topLevelItemCount(), 5);
        QStringList statuses;
        // Each drive's status text is in column 1, in the same order as the list given.
        for (int d = 0; d < 5; ++d) statuses << tree->topLevelItem(d)->text(1);
        QCOMPARE(statuses, QStringList({"Tray open", "Disc", "Being read", "Not checked yet", "No disc"}));
        const QTreeWidgetItem *disc = tree->topLevelItem(1);
        QCOMPARE(disc->childCount(), 2);
        QCOMPARE(disc->child(0)->text(0) + "|" + disc->child(0)->text(1) + "|" + disc->child(0)->text(2),
                 QStringLiteral("Track 01|01:05|Opening"));
        QCOMPARE(disc->child(1)->text(1), QStringLiteral("62:05"));
        // With nothing ticked, no paths are chosen.
        QCOMPARE(dialog.chosenPaths(), QStringList());
    }

    void tickedTracksInOrderAndNoneWhenCancelled() {
        CdTracksDialog dialog(drives());
        QTreeWidgetItem *disc = dialog.tree()->topLevelItem(1);
        // Ticking the second track before the first shows that chosenPaths follows the tree's
        // order, not the order of ticking.
        disc->child(1)->setCheckState(0, Qt::Checked);
        disc->child(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(dialog.chosenPaths(), QStringList({"e:\\Track01.cda", "e:\\Track02.cda"}));

        // chooseCdTracks blocks in its own event loop, so the tick and the reject have to run from
        // a zero timer that fires inside it; the tick before the reject shows that a cancel
        // discards ticked tracks.
        QTimer::singleShot(0, [] {
            if (auto *open = qobject_cast<CdTracksDialog *>(QApplication::activeModalWidget())) {
                open->tree()->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
                open->reject();
            }
        });
        QCOMPARE(chooseCdTracks(nullptr, drives()), QStringList());
    }

    void noDriveIsSaid() {
        // An empty drive list still gives one top-level row, which says so.
        CdTracksDialog dialog({});
        QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
        QCOMPARE(dialog.tree()->topLevelItem(0)->text(0), QStringLiteral("No CD drive found"));
    }
};

}  // namespace tarvio::test

QTEST_MAIN(tarvio::test::CdTracksDialogTest)
#include "test_cd_tracks_dialog.moc"
