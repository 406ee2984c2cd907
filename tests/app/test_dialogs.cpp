// The smaller windows over a fake control: help, the About box, the browser window, and the
// spectrum panel's picture.
#include <QtTest>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <memory>

#include "dialogs/frm_about.h"
#include "dialogs/frm_browser.h"
#include "dialogs/help_window.h"
#include "dialogs/nav_button.h"
#include "dialogs/shipped_pages.h"
#include "fake_player_control.h"
#include "main_window/form1.h"
#include "main_window/spectrum_panel.h"
#include "modal_driver.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Compares only the file name of the page's current source, so the checks hold whichever folder
// the pages were loaded from.
QString pageName(const QTextBrowser *page) { return page->source().fileName(); }

// Receives the addresses handed to the desktop's browser.
class DesktopBrowser : public QObject {
    Q_OBJECT
public:
    // Every address received, in arrival order and with repeats kept, so a test can check that
    // exactly one link was handed out.
    QList<QUrl> opened;
public slots:
    // Must be a slot: QDesktopServices::setUrlHandler is given this method by name and invokes it
    // through the meta-object system.
    void open(const QUrl &url) { opened << url; }
};

}  // namespace

// QtTest calls init before and cleanup after each test function, so every test starts with a fresh
// fake control, window and message recorder.
class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    // Form1 is built over a reference to *control, so cleanup destroys the form before the
    // control.
    std::unique_ptr<Form1> form;
    std::unique_ptr<MessageRecorder> messages;
    // Whatever pages folder was set before init, so cleanup can restore it after tests that point
    // it at a temporary folder.
    QString previousPages;

    // Load must succeed, and the wait for exposure ensures later clicks reach a window that is
    // really on screen.
    void open() {
        form = std::make_unique<Form1>(*control);
        QVERIFY(form->Load());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
        messages = std::make_unique<MessageRecorder>();
        // Points the program at the built pages and keeps the previous folder that
        // setShippedPagesFolder returns.
        previousPages = setShippedPagesFolder(QStringLiteral(TARVIO_PAGES_DIR));
    }
    void cleanup() {
        // Reset order matters: the form holds a reference into control, so it goes first.
        form.reset();
        control.reset();
        messages.reset();
        home.reset();
        setShippedPagesFolder(previousPages);
    }

    void helpShowsTheShippedHelpInOneWindow() {
        open();
        click(form->cmdHelp);
        auto *help = form->findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(pageName(help->page), QStringLiteral("HelpTarvio.html"));
        const QString text = help->page->toPlainText();
        for (const char *topic : {"Marking and repeating a loop", "Continuous play and the delay", "Settings kept with a song",
                                  "Song sets", "The spectrum", "Keyboard use"})
            QVERIFY2(text.contains(QLatin1String(topic)), topic);
        // Closing only hides the window; the second click must reuse that same HelpWindow and show
        // it again rather than create another.
        help->close();
        click(form->cmdHelp);
        QCOMPARE(form->findChildren<HelpWindow *>().size(), 1);
        QVERIFY(help->isVisible());
        QVERIFY(messages->messages.empty());
    }

    // Every link of the shipped pages leads somewhere: an anchor of the same page or a shipped page.
    void shippedPagesHaveNoBrokenLinks() {
        const QDir pages(QStringLiteral(TARVIO_PAGES_DIR));
        // Captures the value of each double-quoted href; single-quoted or unquoted links are not
        // matched and so not checked.
        const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
        for (const QString &name : pages.entryList({QStringLiteral("*.html")})) {
            const QString html = readText(pages.filePath(name));
            for (auto m = link.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                // An anchor such as "#keys" needs a name="keys" attribute in the same file; any
                // other target is resolved relative to the pages folder and must exist there.
                if (target.startsWith(QLatin1Char('#')))
                    QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(target.mid(1))), qPrintable(name + " " + target));
                else
                    QVERIFY2(pages.exists(target), qPrintable(name + " " + target));
            }
        }
    }

    // As built, the pages sit beside the program; installed, under the prefix's data folder,
    // which the program finds from its own folder wherever the prefix is.
    void thePagesAreFoundBesideTheProgramOrWhereTheyAreInstalled() {
        // The temporary folder serves as the install prefix, with the program and data folders
        // laid out below it.
        QTemporaryDir prefix;
        const QDir root(prefix.path());
        const QString bin = root.filePath(QStringLiteral(TARVIO_INSTALLED_BINDIR));
        const QString installed = root.filePath(QStringLiteral(TARVIO_INSTALLED_PAGES_DIR));
        QVERIFY(root.mkpath(bin) && root.mkpath(installed));
        // With no pages folder beside the program, the lookup falls back to the installed data
        // folder.
        QCOMPARE(shippedPagesFolderFor(bin), installed);
        QVERIFY(root.mkpath(bin + QStringLiteral("/pages")));
        // Once a pages folder exists beside the program, it is preferred over the installed one.
        QCOMPARE(shippedPagesFolderFor(bin), bin + QStringLiteral("/pages"));
    }

    void helpWithTheFileMissingChangesNothing() {
        QTemporaryDir empty;
        setShippedPagesFolder(empty.path());
        open();
        const QStringList callsBefore = control->calls;
        click(form->cmdHelp);
        // Exactly one message, and it names the full path that was looked for in the empty folder.
        QCOMPARE(messages->messages.size(), size_t(1));
        QVERIFY(messages->messages[0].text.contains(empty.filePath("HelpTarvio.html")));
        QVERIFY(!form->findChild<HelpWindow *>());
        // The fake control's call log is unchanged, so a failed help opening makes no player
        // calls.
        QCOMPARE(control->calls, callsBefore);
        QVERIFY(!form->view.spectrumHidden);
        QVERIFY(form->isVisible());
    }

    void aboutOpensAndClosesWithTheMouse() {
        open();
        bool seen = false;
        // whenModal is registered before the click because the About box runs modally and the
        // click returns only after the callback closes it.
        whenModal<frmAbout>([&](frmAbout *about) {
            seen = true;
            QCOMPARE(about->size(), QSize(312, 192));
            QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 1.4"));
            QCOMPARE(about->lblVersion->pos(), QPoint(7, 7));
            QCOMPARE(about->cmdClose->geometry(), QRect(244, 6, 59, 23));
            QCOMPARE(about->cmdWeb->geometry(), QRect(94, 147, 125, 31));
            QVERIFY(about->lblWebAddress->isVisible());
            click(about->cmdClose);
        });
        click(form->btmAbout);
        // Proves the callback ran; without it, the checks inside could have been skipped silently.
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The web button opens the browser on the home page; its buttons walk the pages and the
    // history; Quit closes it and the About box hides its web address.
    void theBrowserWalksItsPagesAndHistory() {
        open();
        bool browsed = false;
        whenModal<frmAbout>([&](frmAbout *about) {
            // Nested: the browser is itself modal over the About box and is handled while the
            // About callback is still running.
            whenModal<frmBrowser>([&](frmBrowser *browser) {
                browsed = true;
                QCOMPARE(browser->windowTitle(), QStringLiteral("Browser"));
                QCOMPARE(browser->size(), QSize(811, 551));
                QCOMPARE(browser->page->geometry(), QRect(0, 36, 812, 512));
                QCOMPARE(pageName(browser->page), QStringLiteral("home.html"));
                // No override cursor is left set once the page has loaded.
                QVERIFY(QGuiApplication::overrideCursor() == nullptr);
                // With no earlier page, Back leaves the home page in place.
                click(browser->cmdBack);  // nothing before the first page
                QCOMPARE(pageName(browser->page), QStringLiteral("home.html"));
                click(browser->cmdUpdates);
                QCOMPARE(pageName(browser->page), QStringLiteral("updates.html"));
                click(browser->cmdBack);
                QCOMPARE(pageName(browser->page), QStringLiteral("home.html"));
                click(browser->cmdForward);
                QCOMPARE(pageName(browser->page), QStringLiteral("updates.html"));
                click(browser->cmdHomePage);
                QCOMPARE(pageName(browser->page), QStringLiteral("home.html"));
                // Pressed while the button is held, acted on at the release.
                QTest::mousePress(browser->cmdQuit, Qt::LeftButton, {}, QPoint(5, 5));
                // The button is down and the browser still open, so Quit acts on release, not on
                // press.
                QVERIFY(browser->cmdQuit->isDown());
                QVERIFY(browser->isVisible());
                QTest::mouseRelease(browser->cmdQuit, Qt::LeftButton, {}, QPoint(5, 5));
            });
            // Returns only after the browser callback has released Quit and the browser has
            // closed.
            click(about->cmdWeb);
            QVERIFY(!about->lblWebAddress->isVisible());
            QVERIFY(about->isVisible());
            click(about->cmdClose);
        });
        click(form->btmAbout);
        QVERIFY(browsed);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void outsideLinksOpenInTheDesktopsBrowser() {
        QTemporaryDir pages;
        writeText(pages.filePath("home.html"), "<p><a href=\"https://example.org/lesson\">a lesson</a></p>");
        setShippedPagesFolder(pages.path());
        DesktopBrowser desktop;
        // https addresses go to desktop.open instead of the real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
        frmBrowser browser;
        browser.goHome();
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        browser.page->setFocus();
        // Tab moves focus onto the page's only link; Return then activates it.
        QTest::keyClick(browser.page, Qt::Key_Tab);  // to the link
        QTest::keyClick(browser.page, Qt::Key_Return);
        // Unset before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the handler installed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(desktop.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/lesson"))}));
        // The outside link is handed away, not followed inside the window, so the page stays on
        // home.html.
        QCOMPARE(pageName(browser.page), QStringLiteral("home.html"));
    }

    void aMissingPageIsSaidOnThePage() {
        QTemporaryDir empty;
        setShippedPagesFolder(empty.path());
        frmBrowser browser;
        browser.goUpdates();
        // With no pages installed, the window shows a notice as its text instead of failing.
        QVERIFY(browser.page->toPlainText().contains(QStringLiteral("not installed")));
    }

    // The panel shows the control's picture at its own size, and a resize has the display redrawn
    // at the new size instead of stretching the old picture.
    void theSpectrumPanelShowsThePictureAtItsSize() {
        open();
        QCOMPARE(form->SpecBox->geometry(), QRect(3, 298, 566, 75));
        // The picture matches the panel's 566x75 size.
        QCOMPARE(form->SpecBox->picture().size(), QSize(566, 75));
        control->spectrumColour = Qt::red;
        // Polled because the control's colour is drawn into the panel some time after it is set,
        // not at once.
        QTRY_COMPARE(form->SpecBox->grab().toImage().pixelColor(300, 40), QColor(Qt::red));
        form->SpecBox->resize(300, 40);
        // A resize asks the control to attach the spectrum again at the new size.
        QCOMPARE(control->lastCall("attachSpectrum"), QStringLiteral("attachSpectrum 300x40"));
        QCOMPARE(form->SpecBox->picture().size(), QSize(300, 40));
        const QImage shown = form->SpecBox->grab().toImage();
        // The bottom-right pixel of the 300x40 panel is checked for red.
        QCOMPARE(shown.pixelColor(299, 39), QColor(Qt::red));
    }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
