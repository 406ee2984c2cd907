// The song-set window over the real engine on a virtual output: sets are written and read by the
// engine, so the checks look at the engine's play list of player 0 and at the set files.
#include <QtTest>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <utility>

#include "engine_window_fixture.h"
#include "play_list/frm_save_playlist.h"

#include <dj_api.h>
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;
namespace vt = velmor::test;

namespace {

// The start of a picture file: bytes that are no text at all.
constexpr char kGarbage[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe binary";

// Every file under `folder`, with its path relative to it.
QStringList filesUnder(const QString &folder) {
    QStringList files;
    // Hidden makes dot files count too, and Subdirectories catches a set written into "sub". Only
    // files are listed, so the empty folder made in a test does not change the listing by itself.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // Sorted, two listings of the same files compare equal whatever order the iterator walked them
    // in.
    files.sort();
    return files;
}

}  // namespace

// Drives the song-set window frmSavePlaylist against the real engine. Songs go in through the main
// window's Load Audio File button, and sets are saved and loaded through the window's buttons. The
// checks read player 0's list through engineEntries, the main list's rows and the .PLS files on
// disk.
class EngineSongSetsTest : public EngineWindowFixture {
    Q_OBJECT

    std::unique_ptr<MessageRecorder> messages;
    // The paths the chooser stub hands back for the next file dialog; addThroughDialog sets it
    // before each click.
    QStringList chosen;
    // Built in init with a pointer to `chosen`, so the stub always returns the list's value at the
    // moment the dialog asks.
    std::unique_ptr<FileChooserStub> chooser;

    QString programDir() const { return form->state.programDir; }
    // Set files sit directly in the program folder with the upper-case .PLS extension: "Scales"
    // gives <programDir>/Scales.PLS.
    QString setFile(const QString &name) const { return programDir() + '/' + name + ".PLS"; }

    // A short tone in the program folder; its length decides the duration the engine probes.
    QString writeSong(const QString &name, double seconds) {
        const QString path = programDir() + '/' + name;
        // An empty path tells the caller the write failed. The tests expect a 1.3 s song to be
        // probed as 1 second and a 2.2 s song as 2.
        if (!vt::writeAudio(path.toStdString(), vt::sine(440, seconds, 44100, 2, 0.2), vt::FileFormat::Wav16)) return {};
        return path;
    }

    // Adds a song as the user does: Load Audio File, the file chosen in the dialog.
    QString addThroughDialog(const QString &name, double seconds) {
        const QString path = writeSong(name, seconds);
        // Set before the click, because the button's handler opens the dialog, and the stub
        // answers it with this path.
        chosen = {path};
        click(form->btnLoadFile);
        return path;
    }

    std::unique_ptr<frmSavePlaylist> openSetWindow(bool save) {
        // `save` picks the window's mode: true saves the current list under txtFileName, false
        // loads the set selected in lstSets. In both modes btnSave is the button that acts.
        auto window = std::make_unique<frmSavePlaylist>(*form, *control, programDir(), save);
        window->show();
        return window;
    }

    static void selectSet(frmSavePlaylist &window, const QString &name) {
        const auto found = window.lstSets->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        window.lstSets->setCurrentItem(found.first());
    }

    void saveSet(const QString &name) {
        auto window = openSetWindow(true);
        window->txtFileName->setText(name);
        click(window->btnSave);
        // A closed window is the sign the save went through; the tests below show a missing name
        // or an overwrite answered No keeping it open.
        QVERIFY(!window->isVisible());
    }

    void loadSet(const QString &name) {
        auto window = openSetWindow(false);
        selectSet(*window, name);
        // In load mode the same btnSave button loads the selected set.
        click(window->btnSave);
        QVERIFY(!window->isVisible());
    }

    // The PLS text the engine writes for songs of the program folder, as (file, seconds); songs
    // without tags are titled by their file name.
    QByteArray plsText(const QList<std::pair<QString, int>> &entries) const {
        // Trace for {{"a.wav", 1}}: "[playlist]", "File1=<programDir>/a.wav", "Title1=a.wav",
        // "Length1=1", "NumberOfEntries=1", "Version=2", each ended by CR LF. It is compared byte
        // for byte with the engine's file, so key order and line ends must match exactly.
        QByteArray text = "[playlist]\r\n";
        int n = 0;
        for (const auto &[file, seconds] : entries) {
            const QByteArray number = QByteArray::number(++n);
            // The path is in the file system's 8-bit encoding via encodeName, while the title is
            // UTF-8.
            text += "File" + number + "=" + QFile::encodeName(programDir() + '/' + file) + "\r\n";
            text += "Title" + number + "=" + file.toUtf8() + "\r\n";
            text += "Length" + number + "=" + QByteArray::number(seconds) + "\r\n";
        }
        return text + "NumberOfEntries=" + QByteArray::number(n) + "\r\nVersion=2\r\n";
    }

private slots:
    void init() {
        setUpHome();
        // The recorder answers No to every question until a test sets `answer`. It and the chooser
        // are made before open(), so they are in place for anything the window asks.
        messages = std::make_unique<MessageRecorder>(MessageAnswer::No);
        chooser = std::make_unique<FileChooserStub>(&chosen);
        open();
    }
    void cleanup() {
        tearDownHome();
        chooser.reset();
        messages.reset();
    }

    void saveNeedsANameThenTheEngineWritesPls() {
        addThroughDialog("a.wav", 1.3);
        addThroughDialog("b.wav", 2.2);
        // kEntrySeconds holds whole seconds: 1.3 s and 2.2 s are listed as 1 and 2.
        QCOMPARE(engineEntries(kEntrySeconds), QStringList({"1", "2"}));

        auto window = openSetWindow(true);
        click(window->btnSave);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Enter a name for the Play List"));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Save"));
        QVERIFY(window->isVisible());
        // The empty name wrote nothing: no set file exists yet.
        QVERIFY(QDir(programDir()).entryList({"*.PLS"}).isEmpty());

        window->txtFileName->setText("Scales");
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QCOMPARE(readText(setFile("Scales")), plsText({{"a.wav", 1}, {"b.wav", 2}}));
        // Still one message: a valid new name saves without asking anything.
        QCOMPARE(messages->messages.size(), size_t(1));
    }

    void savingUnderAnExistingNameAsksFirst() {
        addThroughDialog("a.wav", 1.3);
        addThroughDialog("b.wav", 2.2);
        saveSet("Scales");
        const QByteArray both = plsText({{"a.wav", 1}, {"b.wav", 2}});
        QCOMPARE(readText(setFile("Scales")), both);

        // Deleting row 0 leaves only b.wav, so a second save gives a different text and the file's
        // content shows whether it was overwritten.
        form->PlayList1->setCurrentRow(0);
        click(form->lblDeleteSelected);
        QCOMPARE(engineEntries(kEntryTitle), QStringList({"b.wav"}));

        auto window = openSetWindow(true);
        window->txtFileName->setText("Scales");
        // The recorder answers No, so the file must keep both entries and the window must stay
        // open.
        click(window->btnSave);  // answered No
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("File already exists, overwrite?"));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Save"));
        QCOMPARE(messages->messages[0].buttons, MessageButtons::YesNo);
        QVERIFY(window->isVisible());
        QCOMPARE(readText(setFile("Scales")), both);

        // Answered Yes, the same click overwrites the file with the one remaining entry.
        messages->answer = MessageAnswer::Yes;
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QCOMPARE(readText(setFile("Scales")), plsText({{"b.wav", 2}}));
    }

    // Save, Delete All, another song, Load: the set's entries come back in place of the list,
    // through the main window's labels as the user opens the window.
    void aSavedSetLoadsBackInPlaceOfTheList() {
        addThroughDialog("a.wav", 1.3);
        addThroughDialog("b.wav", 2.2);
        // All four entry kinds are captured, so the load is checked field by field against the
        // list as it was saved.
        const QList<int16_t> kinds = {kEntryPath, kEntryTitle, kEntrySeconds, kEntryDuration};
        QList<QStringList> saved;
        for (int16_t kind : kinds) saved << engineEntries(kind);
        const QStringList savedRows = rows(form->PlayList1);
        QCOMPARE(savedRows, QStringList({"1. [00:01] a.wav", "2. [00:02] b.wav"}));

        // The label opens the window modally and its click does not return until the window
        // closes. A zero-delay timer therefore runs inside the modal loop, finds the window as the
        // active modal widget, and types the name.
        QTimer::singleShot(0, [this] {
            auto *window = qobject_cast<frmSavePlaylist *>(QApplication::activeModalWidget());
            if (!window) return;
            window->txtFileName->setText("Evening");
            click(window->btnSave);
        });
        click(form->lblSavePlayList);
        QVERIFY(QFile::exists(setFile("Evening")));

        click(form->lblDeleteAll);
        // Asked of the engine directly: Delete All must empty player 0's list.
        QCOMPARE(djPlayListGetCount(0), int16_t(0));
        // c.wav is not in the saved set, so after loading its absence shows the set replaced the
        // list rather than adding to it.
        addThroughDialog("c.wav", 0.5);
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:00] c.wav"}));

        // Load with nothing selected asks for a set first.
        QTimer::singleShot(0, [] {
            auto *window = qobject_cast<frmSavePlaylist *>(QApplication::activeModalWidget());
            if (!window) return;
            // The first click, with nothing selected, brings the "Select a play list" message and
            // keeps the window open. The second, after selecting, loads and closes it.
            click(window->btnSave);
            QVERIFY(window->isVisible());
            selectSet(*window, "Evening");
            click(window->btnSave);
        });
        click(form->lblLoadPlayList);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Select a play list"));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Load Play List"));
        // No modal window remains, so the timer's second click did close the window.
        QVERIFY(!QApplication::activeModalWidget());

        for (int i = 0; i < kinds.size(); ++i) QCOMPARE(engineEntries(kinds[i]), saved[i]);
        QCOMPARE(rows(form->PlayList1), savedRows);
    }

    // Set files from another program: the engine reads them, probes every song, and takes the
    // entries in the order of their File lines.
    void setFilesWrittenElsewhereLoad() {
        const QString a = writeSong("a.wav", 1.3), b = writeSong("b.wav", 2.2);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        const QByteArray pa = QFile::encodeName(a), pb = QFile::encodeName(b);
        // CrLf carries a Title and Length the engine must not use. Lf uses bare line feeds, and
        // OutOfOrder puts File2 first, so its entries come as b then a. NoLastLineEnd stops
        // without a line break after its only entry.
        const struct {
            const char *name;
            QByteArray content;
            QStringList paths;
        } cases[] = {
            {"CrLf", "[playlist]\r\nFile1=" + pa + "\r\nTitle1=First\r\nLength1=99\r\nFile2=" + pb +
                         "\r\nNumberOfEntries=2\r\nVersion=2\r\n",
             {a, b}},
            {"Lf", "[playlist]\nFile1=" + pa + "\nFile2=" + pb + "\nNumberOfEntries=2\nVersion=2\n", {a, b}},
            {"OutOfOrder", "[playlist]\nNumberOfEntries=2\nFile2=" + pb + "\nTitle2=Second\nFile1=" + pa + "\n", {b, a}},
            {"NoLastLineEnd", "[playlist]\r\nFile1=" + pa, {a}},
        };
        for (const auto &c : cases) {
            writeText(setFile(c.name), c.content);
            loadSet(c.name);
            // Each load replaces the list, so after each case the list holds exactly that case's
            // paths.
            QCOMPARE(engineEntries(kEntryPath), c.paths);
            // Titles and lengths are the engine's own, not the file's.
            QStringList titles, probed, shown;
            for (const QString &path : c.paths) {
                const bool isA = path == a;
                titles << QFileInfo(path).fileName();
                // Expected values come from the real lengths whatever the file said: a.wav's 1.3 s
                // shows as 1 and 00:01 even where Length1=99, and b.wav's 2.2 s as 2 and 00:02.
                probed << (isA ? "1" : "2");
                // shown.size() + 1 numbers the rows from 1 in list order.
                shown << QStringLiteral("%1. [%2] %3").arg(shown.size() + 1).arg(isA ? "00:01" : "00:02", QFileInfo(path).fileName());
            }
            QCOMPARE(engineEntries(kEntryTitle), titles);
            QCOMPARE(engineEntries(kEntrySeconds), probed);
            QCOMPARE(rows(form->PlayList1), shown);
        }
        QVERIFY(messages->messages.empty());
    }

    // A file named like a set that holds no play list leaves the list as it was; a set saved
    // empty is a play list and empties it.
    void aSetFileThatIsNoPlayListKeepsTheList() {
        addThroughDialog("a.wav", 1.3);
        const QStringList before = engineEntries(kEntryPath);
        const QStringList rowsBefore = rows(form->PlayList1);
        const struct {
            const char *name;
            QByteArray content;
        } notLists[] = {
            {"Empty", ""},
            {"Garbage", QByteArray(kGarbage, sizeof kGarbage - 1)},
            {"Text", "shopping: eggs, milk\r\nand bread\r\n"},
        };
        for (const auto &c : notLists) {
            writeText(setFile(c.name), c.content);
            loadSet(c.name);
            QVERIFY2(engineEntries(kEntryPath) == before, c.name);
            QCOMPARE(rows(form->PlayList1), rowsBefore);
        }
        // None of these files produced a message either.
        QVERIFY(messages->messages.empty());

        // A real header with zero entries is a play list, so loading it empties both player 0 and
        // the main list.
        writeText(setFile("Nothing"), "[playlist]\r\nNumberOfEntries=0\r\nVersion=2\r\n");
        loadSet("Nothing");
        QCOMPARE(djPlayListGetCount(0), int16_t(0));
        QCOMPARE(form->PlayList1->count(), 0);
    }

    void doubleClickCopiesTheNameWhileSavingAndLoadsWhileLoading() {
        const QString a = addThroughDialog("a.wav", 1.3);
        saveSet("Warmup");
        addThroughDialog("b.wav", 2.2);

        auto saving = openSetWindow(true);
        selectSet(*saving, "Warmup");
        // The signal is emitted directly instead of simulating a mouse double click on the item.
        emit saving->lstSets->itemDoubleClicked(saving->lstSets->currentItem());
        QCOMPARE(saving->txtFileName->text(), QStringLiteral("Warmup"));
        QVERIFY(saving->isVisible());
        // In save mode the double click only fills in the name: both songs stay listed and Warmup
        // still holds a.wav alone.
        QCOMPARE(djPlayListGetCount(0), int16_t(2));
        QCOMPARE(readText(setFile("Warmup")), plsText({{"a.wav", 1}}));
        saving->close();

        auto loading = openSetWindow(false);
        selectSet(*loading, "Warmup");
        emit loading->lstSets->itemDoubleClicked(loading->lstSets->currentItem());
        // In load mode the double click loads and closes, replacing a and b with the saved a
        // alone.
        QVERIFY(!loading->isVisible());
        QCOMPARE(engineEntries(kEntryPath), QStringList({a}));
        QCOMPARE(rows(form->PlayList1), QStringList({"1. [00:01] a.wav"}));
        QVERIFY(messages->messages.empty());
    }

    void deleteRemovesTheSetFileAndRowOnly() {
        addThroughDialog("a.wav", 1.3);
        addThroughDialog("b.wav", 2.2);
        saveSet("Old");
        saveSet("Kept");
        const QStringList entries = engineEntries(kEntryPath);

        auto window = openSetWindow(true);
        // With no set selected, Delete gives one message and removes no file.
        click(window->cmdDelete);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Select a play list to delete."));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Delete"));
        QVERIFY(QFile::exists(setFile("Old")));

        selectSet(*window, "Old");
        click(window->cmdDelete);
        QVERIFY(!QFile::exists(setFile("Old")));
        QVERIFY(QFile::exists(setFile("Kept")));
        // Only the row goes from the window's list; the window stays open and player 0's list is
        // unchanged.
        QCOMPARE(rows(window->lstSets), QStringList({"Kept"}));
        QVERIFY(window->isVisible());
        QCOMPARE(engineEntries(kEntryPath), entries);
        QCOMPARE(messages->messages.size(), size_t(1));
    }

    // Names that cannot be a file of the program folder: the window closes, nothing is written
    // anywhere, nothing is said.
    void aNameThatCannotBeASetFileChangesNothing() {
        addThroughDialog("a.wav", 1.3);
        // The folder "sub" makes "sub/x" a name that would land in an existing folder.
        QVERIFY(QDir(programDir()).mkdir("sub"));
        // The parent is resolved to a canonical path, so a .PLS written there by "../x" shows up
        // in the listing below.
        const QString outside = QFileInfo(programDir() + "/..").canonicalFilePath();
        const QStringList outsideBefore = QDir(outside).entryList({"*.PLS"}, QDir::Files);
        const QStringList before = filesUnder(programDir());
        // The names try a separator, a path into sub, one into the parent, both dot names, an
        // absolute path and a 300-character name.
        const QString names[] = {"a/b", "sub/x", "../x", "..", ".", programDir() + "/abs", QString(300, 'n')};
        for (const QString &name : names) {
            auto window = openSetWindow(true);
            window->txtFileName->setText(name);
            click(window->btnSave);
            QVERIFY2(!window->isVisible(), qPrintable(name));
            // The whole tree is compared, sub included, so a file written anywhere under the
            // program folder fails with the name that wrote it.
            QVERIFY2(filesUnder(programDir()) == before, qPrintable(name));
        }
        QVERIFY(messages->messages.empty());
        QCOMPARE(QDir(outside).entryList({"*.PLS"}, QDir::Files), outsideBefore);
        // One song remains: no name changed the list.
        QCOMPARE(djPlayListGetCount(0), int16_t(1));
    }
};

QTEST_MAIN(EngineSongSetsTest)
#include "test_engine_song_sets.moc"
