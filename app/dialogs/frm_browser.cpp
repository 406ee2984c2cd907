/*
 * frmBrowser builds a fixed-size dialog with five NavButtons over a QTextBrowser. Back and Forward
 * use the text browser's own history. Home and Updates load pages found through shippedPage; a
 * missing page is described in place of the page.
 */
#include "frm_browser.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

#include "../main_window/twips.h"
#include "nav_button.h"
#include "shipped_pages.h"

namespace tarvio {

frmBrowser::frmBrowser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Browser"));
    setFixedSize(twipsToPixels(12165), twipsToPixels(8265));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(16, 20, 28));
    setPalette(palette);

    page = new QTextBrowser(this);
    page->setGeometry(twipsRect(0, 540, 12180, 7680));
    page->setOpenExternalLinks(true);

    // Each entry holds the address of the member pointer to fill, so one loop creates and places
    // all five buttons.
    struct Button {
        NavButton **button;
        NavButton::Glyph glyph;
        const char *caption;
        int x;
    };
    for (const Button &b : {Button{&cmdHomePage, NavButton::Glyph::Home, "Home Page", 45},
                            Button{&cmdUpdates, NavButton::Glyph::Updates, "Updates", 1680},
                            Button{&cmdBack, NavButton::Glyph::Back, "Back", 4890},
                            Button{&cmdForward, NavButton::Glyph::Forward, "Forward", 6480},
                            Button{&cmdQuit, NavButton::Glyph::Quit, "Quit", 10665}}) {
        *b.button = new NavButton(this, b.glyph, QString::fromLatin1(b.caption));
        (*b.button)->setGeometry(twipsRect(b.x, 60, 1500, 495));
    }
    connect(cmdHomePage, &NavButton::clicked, this, &frmBrowser::goHome);
    connect(cmdUpdates, &NavButton::clicked, this, &frmBrowser::goUpdates);
    // Back and Forward walk the QTextBrowser history, which setSource extends.
    connect(cmdBack, &NavButton::clicked, page, &QTextBrowser::backward);
    connect(cmdForward, &NavButton::clicked, page, &QTextBrowser::forward);
    connect(cmdQuit, &NavButton::clicked, this, &QDialog::accept);

    // With no primary screen, the dialog keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmBrowser::goHome() { go(QString::fromLatin1(kHomePage)); }
void frmBrowser::goUpdates() { go(QString::fromLatin1(kUpdatesPage)); }

void frmBrowser::go(const QString &pageName) {
    const QString path = shippedPage(pageName);
    // Only an existing regular file is loaded; a directory or missing path falls through to the
    // message.
    if (QFileInfo(path).isFile()) {
        page->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        return;
    }
    // Said on the page itself, where the user is looking; the history stays as it was.
    page->setHtml(QStringLiteral("<h2>Page not found</h2><p>The page %1 is not installed with the program.</p>")
                      .arg(path.toHtmlEscaped()));
}

}  // namespace tarvio
