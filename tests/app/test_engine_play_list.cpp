// The play list and the per-song settings over the real engine on a virtual output: the rows come
// from the engine's own list and probes, the settings files sit beside real songs, and what the
// settings do to a song is heard in the rendered sound.
#include <QtTest>
#include <QLabel>
#include <QListWidget>
#include <QFileDialog>
#include <QMimeData>
#include <cmath>
#include <memory>

#include "main_window/button_looks.h"
#include "signal.h"

#include <dj_api.h>
#include "engine_window_fixture.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;
namespace vt = velmor::test;

namespace {

constexpr int kRate = 44100;

// A CD image with one audio track of 2 s of silence, for a virtual drive.
QString writeCdImage(const QString &folder) {
    writeText(folder + "/disc.bin", QByteArray(2 * 75 * 2352, '\0'));
    writeText(folder + "/disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    return folder + "/disc.cue";
}

// An ID3v1 tag of 128 bytes, its texts as the bytes given.
QByteArray id3v1Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album) {
    auto field = [](const QByteArray &text, int size) { return text.left(size).leftJustified(size, '\0'); };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field("2026", 4) + field({}, 30) +
           QByteArray(1, '\xff');
}

// The part of the left channel that sounds, without the first and last `trimSeconds`.
std::vector<float> soundingPart(const std::vector<float> &left, int64_t begin, int64_t end, double trimSeconds) {
    const auto trim = static_cast<int64_t>(trimSeconds * kRate);
    return {left.begin() + begin + trim, left.begin() + end - trim};
}

}  // namespace

class EnginePlayListTest : public EngineWindowFixture {
    Q_OBJECT

    std::unique_ptr<MessageRecorder> messages;
    QStringList chosen;
    std::unique_ptr<FileChooserStub> chooser;

    // A song file of a tone, written in the format its name asks for.
    QString writeSong(const QString &name, double hz, double seconds) {
        const auto format = name.endsWith(".flac") ? vt::FileFormat::Flac : vt::FileFormat::Wav16;
        if (!vt::writeAudio(song(name).toStdString(), vt::sine(hz, seconds, kRate, 2, 0.5), format)) return {};
        return song(name);
    }

    void addThroughDialog(const QStringList &files) {
        chosen = files;
        click(form->btnLoadFile);
    }

    void dropOnWindow(const QStringList &files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files) urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint at = form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &drop);
    }

private slots:
    void init() {
        setUpHome();
        messages = std::make_unique<MessageRecorder>(MessageAnswer::No);
        chooser = std::make_unique<FileChooserStub>(&chosen);
        chosen.clear();
    }
    void cleanup() {
        tearDownHome();
        chooser.reset();
        messages.reset();
        qunsetenv("VELMOR_CD_IMAGES");
    }

    void rowsFollowTheEnginesList() {
        open();
        const QString a = writeSong("a.wav", 440, 1.2), b = writeSong("b.wav", 440, 2.5), c = writeSong("c.flac", 440, 3.1);
        addThroughDialog({});  // cancelled
        QCOMPARE(djPlayListGetCount(0), int16_t(0));
        QCOMPARE(form->PlayList1->count(), 0);

        addThroughDialog({a});
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.wav"}));
        QCOMPARE(form->PlayList1->currentRow(), -1);
        addThroughDialog({b, c});  // several at once, durations probed by the engine
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.wav", "2. [00:02] b.wav", "3. [00:03] c.flac"}));
        QCOMPARE(engineEntries(), QStringList({a, b, c}));

        // Adding while a row is selected rebuilds the rows and selects it again.
        form->PlayList1->setCurrentRow(1);
        form->state.currentPath.clear();
        const QString d = writeSong("d.wav", 440, 0.5);
        dropOnWindow({d});  // files dropped from the file manager take the same way
        QCOMPARE(engineEntries(), QStringList({a, b, c, d}));
        QCOMPARE(form->PlayList1->count(), 4);
        QCOMPARE(form->PlayList1->currentRow(), 1);
        QCOMPARE(form->state.currentPath, b);

        // Removing keeps the numbers of the rows below until the next rebuild.
        click(form->btnDeleteSelected);
        QCOMPARE(engineEntries(), QStringList({a, c, d}));
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.wav", "3. [00:03] c.flac", "4. [00:00] d.wav"}));
        QCOMPARE(form->lblID3->text(), QString());
        addThroughDialog({b});
        QCOMPARE(rows(form->PlayList1),
                 QStringList({"1. [00:01] a.wav", "2. [00:03] c.flac", "3. [00:00] d.wav", "4. [00:02] b.wav"}));

        // Delete All asks first; the label removes without asking.
        click(form->btnRemoveAll);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Delete play list?"));
        QCOMPARE(djPlayListGetCount(0), int16_t(4));
        messages->answer = MessageAnswer::Yes;
        click(form->btnRemoveAll);
        QCOMPARE(djPlayListGetCount(0), int16_t(0));
        QCOMPARE(form->PlayList1->count(), 0);
        addThroughDialog({a, b});
        click(form->lblDeleteAll);
        QCOMPARE(messages->messages.size(), size_t(2));
        QCOMPARE(djPlayListGetCount(0), int16_t(0));
        QCOMPARE(form->PlayList1->count(), 0);
    }

    // Several files chosen at once go to the end of a list that has entries, in their order.
    void severalFilesKeepTheirOrder() {
        open();
        const QString a = writeSong("a.wav", 440, 0.3);
        QStringList shorts;
        for (int i = 1; i <= 4; ++i) shorts << writeSong(QStringLiteral("short%1.wav").arg(i), 440, 0.3);
        addThroughDialog({a});
        addThroughDialog(shorts);
        QCOMPARE(engineEntries(), QStringList({a}) + shorts);
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:00] a.wav", "2. [00:00] short1.wav", "3. [00:00] short2.wav",
                                                     "4. [00:00] short3.wav", "5. [00:00] short4.wav"}));
    }

    // ID3v1 texts are Latin-1 unless they are valid UTF-8: rows and the tag line show them so.
    void id3v1TextsShowTheirAccents() {
        open();
        QVERIFY(vt::writeAudio(song("latin.mp3").toStdString(), vt::sine(440, 1.0, kRate, 2, 0.5), vt::FileFormat::Mp3));
        QFile::copy(song("latin.mp3"), song("utf8.mp3"));
        QFile latin(song("latin.mp3")), utf8(song("utf8.mp3"));
        QVERIFY(latin.open(QIODevice::Append) && utf8.open(QIODevice::Append));
        latin.write(id3v1Tag("Caf\xe9", "Ma\xef" "a", "No\xeb" "l"));
        utf8.write(id3v1Tag("Caf\xc3\xa9", "Ma\xc3\xaf" "a", "No\xc3\xab" "l"));
        latin.close();
        utf8.close();
        addThroughDialog({song("latin.mp3"), song("utf8.mp3")});
        const QString cafe = QStringLiteral("Caf\u00e9");
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] " + cafe, "2. [00:01] " + cafe}));
        const QString line = "  Title - " + cafe + QStringLiteral("       Album - No\u00ebl       Artist - Ma\u00efa");
        for (int row : {0, 1}) {
            clickRow(form->PlayList1, row);
            QCOMPARE(form->lblID3->text(), line);
        }
    }

    // Entries that cannot be loaded are passed over and named in the tag line; the list goes on.
    void continuousPlaySkipsWhatCannotBeLoaded() {
        open();
        const QString missing = song("missing.mp3"), gone = song("gone.wav");
        addThroughDialog({missing, writeSong("low.wav", 330, 0.5), gone, writeSong("high.wav", 880, 0.5)});
        QCOMPARE(form->PlayList1->count(), 4);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QCOMPARE(form->PlayList1->currentRow(), 1);
        QCOMPARE(form->lblID3->text(), QStringLiteral("  Title - low.wav       Could not play - missing.mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayList1->currentRow(), 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(form->state.playing, 3000);
        QCOMPARE(form->lblID3->text(), QStringLiteral("  Title - high.wav       Could not play - gone.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);

        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        const int64_t start = vt::firstAbove(left, 0.05f), end = vt::lastAbove(left, 0.05f);
        QVERIFY(start >= 0 && end > start + kRate / 2);
        const double low = vt::frequency(std::vector<float>(left.begin() + start + 2205, left.begin() + start + 11025), kRate);
        const double high = vt::frequency(std::vector<float>(left.begin() + end - 11025, left.begin() + end - 2205), kRate);
        QVERIFY2(std::fabs(low - 330) < 5 && std::fabs(high - 880) < 5, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
    }

    // A list of which nothing loads is tried once through and stops, naming every file.
    void aListOfWhichNothingLoadsStops() {
        open();
        addThroughDialog({song("x.mp3"), song("y.mp3"), song("z.mp3")});
        click(form->btnPlay);
        QCOMPARE(form->PlayList1->currentRow(), 2);
        QCOMPARE(form->lblID3->text(), QStringLiteral("  Could not play - x.mp3, y.mp3, z.mp3"));
        QCOMPARE(form->btnPlay->look(), int(kPlayIdle));
        QTest::qWait(200);
        QVERIFY(!form->state.playing);
    }

    // The dialog opens in the program folder, then where the last file added came from, also
    // after a restart; the folder is kept beside Config.dat, whose four lines stay as they are.
    void theDialogOpensWhereTheLastFileCameFrom() {
        chooser.reset();  // the real dialog
        QVERIFY(QDir(home->path()).mkdir("songs"));
        const QString inSongs = home->filePath("songs/a.wav");
        QVERIFY(vt::writeAudio(inSongs.toStdString(), vt::sine(440, 0.5, kRate, 2, 0.5), vt::FileFormat::Wav16));
        QString openedIn;
        auto answerWith = [&openedIn](const QString &file) {
            QTimer::singleShot(0, [&openedIn, file] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                openedIn = dialog->directory().absolutePath();
                if (file.isEmpty()) return dialog->reject();
                dialog->selectFile(file);
                static_cast<QDialog *>(dialog)->accept();  // checks the name as the Open button does
            });
        };
        open();
        answerWith(inSongs);
        click(form->btnLoadFile);
        QCOMPARE(openedIn, home->path());
        QCOMPARE(engineEntries(), QStringList({inSongs}));
        answerWith({});
        click(form->btnLoadFile);
        QCOMPARE(openedIn, home->filePath("songs"));

        form->close();
        form.reset();
        control.reset();
        QCOMPARE(readText(home->filePath("Config.dat")), QByteArray("0\r\n50\r\n0\r\n5000\r\n"));
        open();
        answerWith({});
        click(form->btnLoadFile);
        QCOMPARE(openedIn, home->filePath("songs"));
    }

    void aFullListRefusesTheFile() {
        open();
        // The engine holds at most 32767 entries; paths alone, without probing each one.
        QByteArray lines;
        for (int i = 0; i < 32767; ++i) lines += "/music/take" + QByteArray::number(i) + ".mp3\r\n";
        writeText(song("long.m3u"), lines);
        control->playListLoad(0, song("long.m3u"), 0);
        QCOMPARE(djPlayListGetCount(0), int16_t(32767));
        form->PlayListAddItem();
        form->PlayList1->setCurrentRow(2);
        const QString before = form->PlayList1->item(32766)->text();

        addThroughDialog({writeSong("one-more.wav", 440, 0.3)});
        QCOMPARE(djPlayListGetCount(0), int16_t(32767));
        QCOMPARE(form->PlayList1->count(), 32767);
        QCOMPARE(form->PlayList1->item(32766)->text(), before);
        QCOMPARE(form->PlayList1->currentRow(), 2);
        QVERIFY(messages->messages.empty());
    }

    void cdTracksCannotRecordSettings() {
        qputenv("VELMOR_CD_IMAGES", writeCdImage(home->path()).toUtf8());
        open();
        const QString track = QStringLiteral("d:\\Track01.cda");
        addThroughDialog({track, writeSong("a.wav", 440, 1.0)});
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:02] Track01.cda", "2. [00:01] a.wav"}));
        form->PlayList1->setCurrentRow(0);
        QCOMPARE(form->state.currentPath, track);
        QVERIFY(!form->btnRecord->isEnabled());
        QCOMPARE(form->btnRecord->look(), int(kRecordPressed));
        form->PlayList1->setCurrentRow(1);
        QVERIFY(form->btnRecord->isEnabled());
        QCOMPARE(form->btnRecord->look(), int(kRecordIdle));
    }

    void settingsFilesBesideTheSongs() {
        open();
        const QString a = writeSong("a.wav", 440, 2.0), b = writeSong("b.flac", 440, 2.0);
        addThroughDialog({a, b});

        // A song without settings: knobs centred, zeros, no Loop Play.
        form->PlayList1->setCurrentRow(0);
        QCOMPARE(form->btnBPM->x(), 100);
        QCOMPARE(form->btnPitch->x(), 100);
        QCOMPARE(form->lblEndPos->text(), QStringLiteral("0"));
        QVERIFY(!form->btnLoopPlay->isEnabled());

        // Recorded: four CR LF lines with a decimal point, the extension replaced.
        dragKnobTo(form->btnBPM, 101);
        dragKnobTo(form->btnPitch, 120);
        form->state.loopStart = 1500;
        form->state.loopEnd = 2500;
        click(form->btnRecord);
        QCOMPARE(readText(song("a.ACD")), QByteArray("0.4\r\n2\r\n1500\r\n2500\r\n"));
        QVERIFY(messages->messages.empty());

        // A ".flac" song keeps its dot; a two-line file sets tempo and pitch and keeps the loop.
        writeText(song("b..ACD"), " -4 \r\n-3\r\n");
        form->PlayList1->setCurrentRow(1);
        QCOMPARE(form->state.tempo, -4.0f);
        QCOMPARE(form->state.semitones, int16_t(-3));
        QCOMPARE(form->btnBPM->x(), 90);
        QCOMPARE(form->btnPitch->x(), 70);
        QCOMPARE(form->lblStartPos->text(), QStringLiteral("1500"));
        QVERIFY(form->btnLoopPlay->isEnabled());
        click(form->btnRecord);
        QCOMPARE(readText(song("b..ACD")), QByteArray("-4\r\n-3\r\n1500\r\n2500\r\n"));

        // The song starts at the tempo of its settings: 4 % slower lasts 1/0.96 as long.
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        control->setPositionUnit(kUnitMilliseconds);
        QVERIFY2(std::abs(djGetSoundDuration(0) - 2083) <= 5, qPrintable(QString::number(djGetSoundDuration(0))));
        click(form->btnPlay);
        QTRY_VERIFY(!form->state.playing);

        // Garbage lines keep what was there; a settings file that cannot be written is left
        // alone without a word.
        writeText(song("a.ACD"), "fast\r\n\x01\x02\r\n");
        form->PlayList1->setCurrentRow(0);
        QCOMPARE(form->state.tempo, -4.0f);
        QCOMPARE(form->state.semitones, int16_t(-3));
        QFile::remove(song("a.ACD"));
        QVERIFY(QDir(home->path()).mkdir("a.ACD"));
        click(form->btnRecord);
        QVERIFY(QFileInfo(song("a.ACD")).isDir());
        QVERIFY(messages->messages.empty());
    }

    // While a song plays, selecting another one shows its path but keeps the playing song's
    // settings; the new settings follow when the song ends.
    void selectingDuringPlaybackKeepsThePlayingSongsSettings() {
        open();
        click(form->bntContinuousPlay);
        QVERIFY(!form->state.continuousPlay);
        addThroughDialog({writeSong("a.wav", 440, 1.5), writeSong("b.wav", 330, 1.0)});
        writeText(song("b.ACD"), "0\r\n12\r\n0\r\n0\r\n");
        form->PlayList1->setCurrentRow(0);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        const QString tagLine = form->lblID3->text();
        QTRY_VERIFY_WITH_TIMEOUT(currentMs() >= 300, 5000);
        form->PlayList1->setCurrentRow(1);
        QCOMPARE(form->state.currentPath, song("b.wav"));
        QCOMPARE(form->state.semitones, int16_t(0));
        QCOMPARE(form->lblID3->text(), tagLine);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);
        QCOMPARE(form->state.semitones, int16_t(12));
        QCOMPARE(form->lblPitchPercent->text(), QStringLiteral("12"));
        click(form->btnPlay);  // the selected song, an octave up
        QTRY_VERIFY(form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);

        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        const int64_t firstStart = vt::firstAbove(left, 0.05f);
        QVERIFY(firstStart >= 0);
        const int64_t firstEnd = firstStart + static_cast<int64_t>(1.5 * kRate);
        const int64_t secondStart = vt::firstAbove(left, 0.05f, firstEnd + kRate / 10);
        QVERIFY2(secondStart > 0, "the second song was not heard");
        const int64_t secondEnd = vt::lastAbove(left, 0.05f);
        // The last second of the first song, after the other row was selected, is still at 440 Hz.
        const double first = vt::frequency(soundingPart(left, firstEnd - kRate, firstEnd, 0.05), kRate);
        const double second = vt::frequency(soundingPart(left, secondStart, secondEnd, 0.05), kRate);
        qInfo("first song %.1f Hz, second song %.1f Hz", first, second);
        QVERIFY2(std::fabs(first - 440) < 3, qPrintable(QString::number(first)));
        QVERIFY2(std::fabs(second - 660) < 4, qPrintable(QString::number(second)));
    }

    // Settings read from a file written elsewhere are heard: 3 semitones down, 4 % slower.
    void songSettingsAreHeard() {
        open();
        addThroughDialog({writeSong("a.wav", 440, 1.0)});
        writeText(song("a.ACD"), "-4\r\n-3\r\n0\r\n0\r\n");
        form->PlayList1->setCurrentRow(0);
        click(form->btnPlay);
        QTRY_VERIFY(form->state.playing);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state.playing, 5000);

        const vt::Audio out = closeAndRead();
        const std::vector<float> left = vt::channel(out, 0);
        const int64_t start = vt::firstAbove(left, 0.05f), end = vt::lastAbove(left, 0.05f);
        QVERIFY(start >= 0 && end > start);
        const double seconds = static_cast<double>(end - start) / kRate;
        const double hz = vt::frequency(soundingPart(left, start, end, 0.05), kRate);
        qInfo("heard %.1f Hz for %.3f s", hz, seconds);
        QVERIFY2(std::fabs(hz - 440 * std::pow(2.0, -3.0 / 12)) < 3, qPrintable(QString::number(hz)));
        QVERIFY2(std::fabs(seconds - 1.0 / 0.96) < 0.02, qPrintable(QString::number(seconds)));
    }
};

QTEST_MAIN(EnginePlayListTest)
#include "test_engine_play_list.moc"
