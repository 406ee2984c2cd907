// CD tracks reach the play list through "Add CD Tracks...": the dialog lists the virtual drive
// of a generated disc with its tracks, the ticked tracks become rows, and the first one plays.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "cd_image.h"
#include "engine_window_fixture.h"
#include "play_list/cd_tracks_dialog.h"
#include "signal.h"

namespace tarvio::test {
namespace {

namespace vt = velmor::test;

}  // namespace

class EngineCdTracksTest : public EngineWindowFixture {
    Q_OBJECT

private slots:
    // Gives each test its own program folder.
    void init() { setUpHome(); }
    void cleanup() {
        tearDownHome();
        // The variable is cleared so a disc image set here does not reach later tests.
        qunsetenv("VELMOR_CD_IMAGES");
    }

    void twoTicksGiveTwoRowsAndTheFirstPlays() {
        vt::ImageDisc disc;
        disc.title = "Practice Tones";
        // Three tones; their lengths show below as 00:02, 00:01 and 00:01, and the third has no
        // title, so its row ends in a space.
        disc.tracks = {vt::tone(440, 150, "Intro"), vt::tone(660, 75, "Verse"), vt::tone(880, 75)};
        const auto image = vt::writeCueImage(home->path().toStdString(), "practice", disc);
        qputenv("VELMOR_CD_IMAGES", QByteArray::fromStdString(image.string()));
        open();
        // Waits up to ten seconds for the last drive to report status 2 before the window's button
        // is used.
        QTRY_VERIFY_WITH_TIMEOUT(djGetCdStatus(static_cast<int16_t>(djGetCdDrivesCount() - 1)) == 2, 10000);

        QStringList driveTexts, trackTexts;
        // Runs once the dialog's modal loop has started, because the click below blocks until the
        // dialog is accepted.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CdTracksDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTreeWidget *tree = dialog->tree();
            // Reads the last top-level item, which is expected to be the virtual drive.
            QTreeWidgetItem *drive = tree->topLevelItem(tree->topLevelItemCount() - 1);
            driveTexts = QStringList{drive->text(0), drive->text(1)};
            for (int t = 0; t < drive->childCount(); ++t)
                trackTexts << drive->child(t)->text(0) + " " + drive->child(t)->text(1) + " " + drive->child(t)->text(2);
            drive->child(0)->setCheckState(0, Qt::Checked);
            // Ticking tracks 1 and 3 leaves track 2 out, giving rows for Track01 and Track03 only.
            drive->child(2)->setCheckState(0, Qt::Checked);
            dialog->accept();
        });
        click(form->btnAddCdTracks);
        QCOMPARE(driveTexts, QStringList({"Virtual CD drive (practice.cue)", "Disc"}));
        QCOMPARE(trackTexts, QStringList({"Track 01 00:02 Intro", "Track 02 00:01 Verse", "Track 03 00:01 "}));
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:02] Track01.cda", "2. [00:01] Track03.cda"}));

        clickRow(form->PlayList1, 0);
        // A CD track has no settings file, so Record is disabled for it.
        QVERIFY(!form->btnRecord->isEnabled());
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() >= 1000, 10000);
        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        // Playback starts after some silence, so half a second is measured from the first sample
        // above 0.05; it must be the 440 Hz tone of track 1.
        const int64_t first = vt::firstAbove(left, 0.05f);
        QVERIFY(first >= 0);
        const std::vector<float> heard(left.begin() + first, left.begin() + first + out.rate / 2);
        QVERIFY2(std::abs(vt::frequency(heard, out.rate) - 440) < 5, "the first track's tone");
    }
};

}  // namespace tarvio::test

QTEST_MAIN(tarvio::test::EngineCdTracksTest)
#include "test_engine_cd_tracks.moc"
