// The song-set window over a fake control: saving, overwriting, loading, deleting sets.
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "fake_player_control.h"
#include "main_window/form1.h"
#include "play_list/frm_save_playlist.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

class SongSetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<Form1> form;
    std::unique_ptr<MessageRecorder> messages;
    // Save mode is chosen with true and load mode with false, as the window titles in the tests
    // show. The caller owns the returned window, so assigning a new one to the same variable
    // destroys the previous window.
    std::unique_ptr<frmSavePlaylist> openWindow(bool save) {
        auto window = std::make_unique<frmSavePlaylist>(*form, *control, home->path(), save);
        window->show();
        return window;
    }
    // Rows show the set's file name without the .PLS ending, so the match is on that bare name. A
    // QVERIFY failure here returns only from this helper: the failure is recorded, but the calling
    // test goes on.
    void selectSet(frmSavePlaylist &window, const QString &name) {
        const auto found = window.lstSets->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        window.lstSets->setCurrentItem(found.first());
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
        // PlayListAddItem copies these two entries into the main play list, so each test starts
        // with two rows, and a save writes both paths.
        control->entries = {{"/music/a.mp3", "a", {}, {}, "00:01"}, {"/music/b.mp3", "b", {}, {}, "00:02"}};
        form = std::make_unique<Form1>(*control);
        QVERIFY(form->Load());
        form->PlayListAddItem();
    }
    // The form is dropped before the control it was built from.
    void cleanup() {
        form.reset();
        control.reset();
        messages.reset();
        home.reset();
    }

    // The folder holds only a .txt file and the list is empty, so only .PLS files count as sets.
    // The 312×285 size is the save-mode layout.
    void emptyFolderOpensAnEmptyList() {
        messages = std::make_unique<MessageRecorder>();
        writeText(home->filePath("notes.txt"), "x");
        auto window = openWindow(true);
        QCOMPARE(window->lstSets->count(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Save Play List"));
        QCOMPARE(window->size(), QSize(312, 285));
    }

    // The upper-case .PLS ending is stripped from the row. Load mode hides the name field and its
    // label and makes the list 212 high.
    void loadingLayout() {
        messages = std::make_unique<MessageRecorder>();
        writeText(home->filePath("Warmup.PLS"), "");
        auto window = openWindow(false);
        QCOMPARE(window->windowTitle(), QStringLiteral("Load Play List"));
        QCOMPARE(window->btnSave->text(), QStringLiteral("Load"));
        QVERIFY(window->txtFileName->isHidden());
        QVERIFY(window->lblEnterName->isHidden());
        QCOMPARE(window->lblSongSets->text(), QStringLiteral("Select a play list"));
        QCOMPARE(window->lstSets->height(), 212);
        QCOMPARE(window->lstSets->item(0)->text(), QStringLiteral("Warmup"));
    }

    // The recorder answers No at first, so the later overwrite prompt is declined. An empty name
    // raises a message, keeps the window open and writes no file.
    void saveNeedsANameAndAsksBeforeOverwriting() {
        messages = std::make_unique<MessageRecorder>(MessageAnswer::No);
        auto window = openWindow(true);
        click(window->btnSave);
        QCOMPARE(messages->messages.size(), size_t(1));
        QCOMPARE(messages->messages[0].text, QStringLiteral("Enter a name for the Play List"));
        QCOMPARE(messages->messages[0].title, QStringLiteral("Save"));
        QVERIFY(window->isVisible());
        QVERIFY(QDir(home->path()).entryList({"*.PLS"}).isEmpty());

        window->txtFileName->setText("Scales");
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QCOMPARE(control->lastCall("listSave"), "listSave " + home->filePath("Scales.PLS") + " 1");
        QCOMPARE(readText(home->filePath("Scales.PLS")), QByteArray("/music/a.mp3\n/music/b.mp3\n"));

        // One entry is removed before overwriting, so the file's content tells the cases apart:
        // two lines mean it was kept and one line means it was rewritten.
        control->entries.pop_back();
        window = openWindow(true);
        window->txtFileName->setText("Scales");
        click(window->btnSave);  // answered No
        QCOMPARE(messages->messages.back().text, QStringLiteral("File already exists, overwrite?"));
        QCOMPARE(messages->messages.back().buttons, MessageButtons::YesNo);
        QVERIFY(window->isVisible());
        QCOMPARE(readText(home->filePath("Scales.PLS")), QByteArray("/music/a.mp3\n/music/b.mp3\n"));
        messages->answer = MessageAnswer::Yes;
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QCOMPARE(readText(home->filePath("Scales.PLS")), QByteArray("/music/a.mp3\n"));
    }

    // A name holding a path step is dropped without a word. The window closes, no message is
    // shown, listSave is not called and nothing appears outside the folder.
    void aNameThatCannotBeAFileChangesNothing() {
        messages = std::make_unique<MessageRecorder>();
        auto window = openWindow(true);
        window->txtFileName->setText("../escape");
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QVERIFY(messages->messages.empty());
        QVERIFY(control->lastCall("listSave").isEmpty());
        QVERIFY(!QFile::exists(home->filePath("../escape.PLS")));
    }

    // Pressing Load with no set selected only prompts. Once Evening is selected, its three paths
    // replace the two starting rows, and each row reads as its number, the duration in brackets,
    // then the path.
    void loadReplacesThePlayList() {
        messages = std::make_unique<MessageRecorder>();
        writeText(home->filePath("Evening.PLS"), "/music/x.mp3\n/music/y.mp3\n/music/z.mp3\n");
        auto window = openWindow(false);
        click(window->btnSave);
        QCOMPARE(messages->messages.back().text, QStringLiteral("Select a play list"));
        QCOMPARE(messages->messages.back().title, QStringLiteral("Load Play List"));
        QVERIFY(window->isVisible());
        selectSet(*window, "Evening");
        click(window->btnSave);
        QVERIFY(!window->isVisible());
        QCOMPARE(form->PlayList1->count(), 3);
        QCOMPARE(form->PlayList1->item(2)->text(), QStringLiteral("3. [00:01] /music/z.mp3"));
    }

    // A double-click in save mode only copies the name into the field, and the main list keeps its
    // 2 rows. In load mode it loads the set and closes, leaving the 1 path from Evening.PLS.
    void doubleClickCopiesTheNameOrLoads() {
        messages = std::make_unique<MessageRecorder>();
        writeText(home->filePath("Evening.PLS"), "/music/x.mp3\n");
        auto saving = openWindow(true);
        selectSet(*saving, "Evening");
        emit saving->lstSets->itemDoubleClicked(saving->lstSets->currentItem());
        QCOMPARE(saving->txtFileName->text(), QStringLiteral("Evening"));
        QVERIFY(saving->isVisible());
        QCOMPARE(form->PlayList1->count(), 2);
        auto loading = openWindow(false);
        selectSet(*loading, "Evening");
        emit loading->lstSets->itemDoubleClicked(loading->lstSets->currentItem());
        QVERIFY(!loading->isVisible());
        QCOMPARE(form->PlayList1->count(), 1);
    }

    // Deleting with no selection only prompts. With a selection, the file and its row go, the
    // control's two entries stay, and the window remains open.
    void deleteRemovesFileAndRowOnly() {
        messages = std::make_unique<MessageRecorder>();
        writeText(home->filePath("Old.PLS"), "/music/x.mp3\n");
        auto window = openWindow(true);
        click(window->cmdDelete);
        QCOMPARE(messages->messages.back().text, QStringLiteral("Select a play list to delete."));
        QCOMPARE(messages->messages.back().title, QStringLiteral("Delete"));
        selectSet(*window, "Old");
        click(window->cmdDelete);
        QVERIFY(!QFile::exists(home->filePath("Old.PLS")));
        QCOMPARE(window->lstSets->count(), 0);
        QCOMPARE(control->entries.size(), size_t(2));
        QVERIFY(window->isVisible());
    }

    // A modal window runs its own event loop, so the click below does not return until the window
    // closes. The zero-delay timer fires inside that loop, notes saveMode and the title while the
    // window is up, and closes it with btnExit. If no modal window is found, the flag stays false
    // and the test fails. Afterwards saveMode must be cleared.
    void mainWindowOpensItModally() {
        messages = std::make_unique<MessageRecorder>();
        bool sawSaveMode = false;
        QString title;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<frmSavePlaylist *>(QApplication::activeModalWidget());
            if (!window) return;
            sawSaveMode = form->view.saveMode;
            title = window->windowTitle();
            click(window->btnExit);
        });
        form->show();
        click(form->lblSavePlayList);
        QVERIFY(sawSaveMode);
        QCOMPARE(title, QStringLiteral("Save Play List"));
        QVERIFY(!form->view.saveMode);
    }
};

QTEST_MAIN(SongSetsTest)
#include "test_song_sets.moc"
