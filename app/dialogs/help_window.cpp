/*
 * HelpWindow shows one HTML help file in a top-level window that is a child of its owner. open()
 * reports an unreadable file and changes nothing; otherwise it reuses the owner's existing help
 * window or makes one, then loads the file and brings the window forward. Without an owner, each
 * call makes a new window that deletes itself on close.
 */
#include "help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "../main_window/message_box.h"

namespace tarvio {

// Qt::Window makes it a separate top-level window while it stays the owner's child, so findChild
// can find it later and it is destroyed with its owner.
HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tarvio Help"));
    resize(720, 600);
    page = new QTextBrowser(this);
    // Pages beside the help open in this window; outside addresses in the desktop's browser.
    page->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void HelpWindow::open(QWidget *owner, const QString &helpFile) {
    QFile file(helpFile);
    // The file is checked before any window exists, so a failure leaves every window as it was.
    if (!QFileInfo(helpFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        showMessage(owner, {QStringLiteral("Tarvio Help"),
                            QStringLiteral("The help file %1 cannot be opened.").arg(QFileInfo(helpFile).absoluteFilePath()),
                            MessageIcon::Exclamation, MessageButtons::Ok});
        return;
    }
    // Only direct children are searched, which is where the constructor places the window.
    auto *window = owner ? owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new HelpWindow(owner);
        // The window is centred on the owner only when it is first made; a reused window keeps its
        // place.
        if (owner) window->move(owner->window()->geometry().center() - QPoint(window->width() / 2, window->height() / 2));
        else window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // setSource loads the file again and shows it from its start, even when the window already
    // showed it.
    window->page->setSource(QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tarvio
