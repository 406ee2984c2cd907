// Config.dat and the per-song settings file as text: what reads as what, what is written.
#include <QtTest>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "main_window/config_file.h"
#include "play_list/song_aids.h"
#include "play_list/song_settings.h"

using namespace tarvio;

namespace {
// Puts `content` into a file named `name` inside `dir` and returns its path, ready to hand to a
// reader.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content, const QString &name = "Config.dat") {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}
// Reads the whole file back, so tests can compare the exact bytes a writer produced, line endings
// included.
QByteArray readFile(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
}  // namespace

class ConfigFileTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a file's bytes and the four values expected; the empty file shows the
    // defaults: spectrum shown, volume 50, delay off, 5000 ms.
    void readsAsTheTableSays_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("delayOn");
        QTest::addColumn<float>("delayMs");
        QTest::newRow("empty file") << QByteArray() << false << 50.0f << false << 5000.0f;
        QTest::newRow("all four") << QByteArray("1\r\n80\r\n1\r\n3000\r\n") << true << 80.0f << true << 3000.0f;
        QTest::newRow("two lines") << QByteArray("1\r\n70\r\n") << true << 70.0f << false << 5000.0f;
        // Any nonzero first line hides the spectrum, but the delay is on only for exactly 1, so -1
        // leaves it off while the 4000 on the next line is still taken.
        QTest::newRow("2 hides, -1 is not on") << QByteArray("2\r\n50\r\n-1\r\n4000\r\n") << true << 50.0f << false << 4000.0f;
        // Blanks around numbers, bare LF endings and a last line without an ending are all
        // accepted.
        QTest::newRow("blanks and LF only") << QByteArray("  0 \n 100\t\n 1\n7000") << false << 100.0f << true << 7000.0f;
        // Values the window cannot show or use count as missing.
        QTest::newRow("huge") << QByteArray("1e300\r\n1e300\r\n1e300\r\n1e300\r\n") << true << 50.0f << false << 5000.0f;
        // Each line is judged on its own: 32768 is refused and volume falls back to 50, yet the
        // delay of 10000 on a later line is kept.
        QTest::newRow("volume above the knob") << QByteArray("0\r\n32768\r\n0\r\n10000\r\n") << false << 50.0f << false << 10000.0f;
        QTest::newRow("negative volume and delay") << QByteArray("0\r\n-1\r\n1\r\n-5\r\n") << false << 50.0f << true << 5000.0f;
        // A volume of 0 is kept, while 1e9 is above kMaxDelayMs and falls back to 5000, leaving
        // delayOn true.
        QTest::newRow("delay too long") << QByteArray("0\r\n0\r\n1\r\n1e9\r\n") << false << 0.0f << true << 5000.0f;
        QTest::newRow("delay on must be exactly 1") << QByteArray("0\r\n50\r\n1.5\r\n") << false << 50.0f << false << 5000.0f;
        // Control bytes, letters, nan and inf all fall back to the defaults.
        QTest::newRow("garbage") << QByteArray("\x01\xff garbage\r\nabc\r\nnan\r\ninf\r\n") << false << 50.0f << false << 5000.0f;
        QTest::newRow("binary") << QByteArray(300, '\0') << false << 50.0f << false << 5000.0f;
        // A number followed by text is refused as a whole, not read as its leading 60.
        QTest::newRow("number with trailing text") << QByteArray("0\r\n60x\r\n") << false << 50.0f << false << 5000.0f;
    }
    void readsAsTheTableSays() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // readConfigLines takes the file into optional lines, and configValuesFrom fills in a
        // default for each line that is missing.
        const ConfigValues v = configValuesFrom(readConfigLines(writeFile(dir, content)));
        QTEST(v.spectrumHidden, "hidden");
        QTEST(v.volume, "volume");
        QTEST(v.delayOn, "delayOn");
        QTEST(v.delayMs, "delayMs");
    }

    void missingOrUnreadableGivesDefaults() {
        QTemporaryDir dir;
        const ConfigValues missing = configValuesFrom(readConfigLines(dir.filePath("Config.dat")));
        QCOMPARE(missing.volume, 50.0f);
        QVERIFY(!missing.spectrumHidden);
        // A folder where the file should be cannot be read as a file.
        QDir(dir.path()).mkdir("Config.dat");
        const ConfigValues folder = configValuesFrom(readConfigLines(dir.filePath("Config.dat")));
        QCOMPARE(folder.delayMs, 5000.0f);
        QVERIFY(!folder.delayOn);
    }

    void writesFourLinesWithCrLf() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.dat");
        QVERIFY(writeConfig(path, {true, 37.5f, true, 7000}));
        QCOMPARE(readFile(path), QByteArray("1\r\n37.5\r\n1\r\n7000\r\n"));
        QVERIFY(writeConfig(path, {false, 50, false, 5000}));
        QCOMPARE(readFile(path), QByteArray("0\r\n50\r\n0\r\n5000\r\n"));
    }

    void writeIntoReadOnlyFolderFailsQuietly() {
        QTemporaryDir dir;
        // The check below runs only when the folder really cannot be written, so it holds whatever
        // rights the test process has.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (!QFileInfo(dir.path()).isWritable()) QVERIFY(!writeConfig(dir.filePath("Config.dat"), {}));
        // Also with rights that ignore permissions: a folder in the file's place.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(dir.path()).mkdir("Config.dat"));
        QVERIFY(!writeConfig(dir.filePath("Config.dat"), {}));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What another user may plant where a settings file goes: a link is replaced, never
    // followed; a FIFO or a folder is refused without waiting; nothing outside is touched.
    void hostileFilesInTheSettingsPlace_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("link to another file") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
    }
    // The same planted object and the same checks are applied both to Config.dat and to a per-song
    // settings file.
    void hostileFilesInTheSettingsPlace() {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString victim = writeFile(dir, "precious\n", "victim.txt");
        for (const QString &name : {QStringLiteral("Config.dat"), QStringLiteral("song.ACD")}) {
            const QString path = dir.filePath(name);
            const QByteArray raw = QFile::encodeName(path);
            if (kind == "link") QVERIFY(QFile::link(victim, path));
            if (kind == "dangling") QVERIFY(QFile::link(dir.filePath("victim-gone.txt"), path));
            if (kind == "fifo") QCOMPARE(::mkfifo(raw.constData(), 0600), 0);
            if (kind == "folder") QVERIFY(QDir(dir.path()).mkdir(name));
            // Reading returns at once with nothing taken from what is not a regular file.
            if (kind == "fifo" || kind == "folder") {
                // A FIFO or folder yields no values, and the test only finishes because the read
                // does not block waiting on the FIFO.
                QVERIFY(!readConfigLines(path).volume);
                QVERIFY(!readSongSettings(path)->tempo);
            }
            // writeSongSettings takes tempo, semitones, loop start and loop end, in the order they
            // are written.
            const bool ok = name == "Config.dat" ? writeConfig(path, {false, 70, false, 5000})
                                                 : writeSongSettings(path, 4.0f, 2, 100, 200);
            QCOMPARE(ok, written);
            // The link's target keeps its content, and a dangling link's target is never created,
            // so writing goes to a new regular file instead of through the link.
            QCOMPARE(readFile(victim), QByteArray("precious\n"));
            QVERIFY(!QFileInfo::exists(dir.filePath("victim-gone.txt")));
            if (written) {
                QVERIFY(!QFileInfo(path).isSymLink());
                QVERIFY(QFileInfo(path).isFile());
            }
        }
        // Read back after the loop: 70 where the write succeeded, the default 50 where it was
        // refused.
        QCOMPARE(configValuesFrom(readConfigLines(dir.filePath("Config.dat"))).volume, written ? 70.0f : 50.0f);
        // No half-written file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral(".*")}, QDir::Hidden | QDir::Files).size(), 0);
    }

    void devicesAndHugeFilesAreNotReadWhole() {
        QTemporaryDir dir;
        const QString zero = dir.filePath("zero.ACD");
        // /dev/zero never ends, so this read returning with no tempo shows that settings are not
        // read to the end of the input.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QVERIFY(!readSongSettings(zero)->tempo);
        // A huge regular file is read only as far as settings can reach.
        QByteArray big("12\r\n");
        // 8 MiB of spaces follow the first line; the tempo of 12 is still found, and the blank
        // remainder gives no semitones.
        big.append(QByteArray(8 * 1024 * 1024, ' '));
        const auto lines = readSongSettings(writeFile(dir, big, "big.ACD"));
        QCOMPARE(*lines->tempo, 12.0f);
        QVERIFY(!lines->semitones);
    }

    void songSettingsOutOfRangeCountAsMissing() {
        QTemporaryDir dir;
        // Each value lies out of range: tempo beyond ±40, semitones beyond ±50, a negative loop
        // start, and a loop end above the int32 range.
        const auto lines = readSongSettings(writeFile(dir, "1e300\r\n51\r\n-5\r\n3e9\r\n", "wild.ACD"));
        QVERIFY(!lines->tempo && !lines->semitones && !lines->loopStart && !lines->loopEnd);
        // The limits themselves are kept: -40 tempo, -50 semitones, 0, and the largest int32 loop
        // end.
        const auto edges = readSongSettings(writeFile(dir, "-40\r\n-50\r\n0\r\n2147483647\r\n", "edges.ACD"));
        QCOMPARE(*edges->tempo, -40.0f);
        QCOMPARE(*edges->semitones, int16_t(-50));
        QCOMPARE(*edges->loopStart, 0);
        QCOMPARE(*edges->loopEnd, 2147483647);
    }

    // Named sections in the aids file: in their order, names as written (commas too); lines that
    // are no whole section are passed over.
    void namedSectionsAreReadInOrderAndBrokenLinesPassedOver() {
        // Only two sections survive: the name splits off after the second comma, so it keeps its
        // own comma; bad numbers, an end before its start, an empty name and a missing name are
        // dropped; leading blanks are trimmed; UTF-8 is decoded and a bare LF ends a line.
        const QByteArray content("RepeatLimit=2\r\nSection=1000,2000,Verse, first\r\nSection=abc,2000,Bad\r\n"
                                 "Section=3000,2500,Backwards\r\nSection=3000,4000,\r\nSection=5000,6000\r\n"
                                 "Section=0,900, Intro \xc3\xa9\nCountIn=3\r\n");
        const QList<NamedSection> sections = songSectionsFrom(content);
        QCOMPARE(sections, (QList<NamedSection>{{QStringLiteral("Verse, first"), 1000, 2000},
                                                {QStringLiteral("Intro \u00e9"), 0, 900}}));
        // Lines with other keys sit among the sections; CountIn=3 is read by songAidsFrom from the
        // same bytes.
        QCOMPARE(songAidsFrom(content).countIn, 3);
    }

    void songSettingsPathReplacesLastFourCharacters() {
        // The last four characters are replaced, not the extension, so ".mp3" becomes ".ACD" while
        // "song.flac" keeps its dot and becomes "song..ACD".
        QCOMPARE(songSettingsPath("/music/song.mp3"), QStringLiteral("/music/song.ACD"));
        QCOMPARE(songSettingsPath("/music/song.flac"), QStringLiteral("/music/song..ACD"));
    }

    void songSettingsRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("song.ACD");
        // A file that is absent gives no value at all, unlike a file whose lines are missing.
        QVERIFY(!readSongSettings(path).has_value());
        QVERIFY(writeSongSettings(path, 0.4f, -3, 1200, 3400));
        // Four CRLF lines in order: tempo, semitones, loop start, loop end.
        QCOMPARE(readFile(path), QByteArray("0.4\r\n-3\r\n1200\r\n3400\r\n"));
        const auto lines = readSongSettings(path);
        QVERIFY(lines.has_value());
        QCOMPARE(*lines->tempo, 0.4f);
        QCOMPARE(*lines->semitones, int16_t(-3));
        QCOMPARE(*lines->loopStart, 1200);
        QCOMPARE(*lines->loopEnd, 3400);
        // A two-line file with blanks gives tempo and semitones, and leaves both loop marks empty.
        writeFile(dir, "-2.8\r\n 4 \r\n", "two.ACD");
        const auto two = readSongSettings(dir.filePath("two.ACD"));
        QCOMPARE(*two->tempo, -2.8f);
        QCOMPARE(*two->semitones, int16_t(4));
        QVERIFY(!two->loopStart && !two->loopEnd);
    }
};

// No window is involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ConfigFileTest)
#include "test_config_file.moc"
