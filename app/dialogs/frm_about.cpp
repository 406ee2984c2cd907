/*
 * frmAbout builds a fixed-size About dialog with a version label, Close and web buttons. Its
 * picture is drawn by paintEvent rather than loaded. The labels sit with transparent backgrounds
 * over that painting. The web button opens a modal frmBrowser on its home page, and the dialog
 * waits for it to close.
 */
#include "frm_about.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "../main_window/twips.h"
#include "frm_browser.h"

namespace tarvio {

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("About Tarvio"));
    // Sizes and positions pass through twipsToPixels and twipsRect, so they are given in twips.
    setFixedSize(twipsToPixels(4680), twipsToPixels(2880));

    lblVersion = new QLabel(QStringLiteral("Version 1.4"), this);
    lblVersion->move(twipsToPixels(105), twipsToPixels(105));
    // A transparent background lets the painted gradient show through the label.
    lblVersion->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    lblVersion->adjustSize();

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(twipsRect(3660, 90, 885, 345));
    // Close accepts the dialog, ending the caller's exec.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    lblWebAddress = new QLabel(QStringLiteral("tarvio.example.org"), this);
    lblWebAddress->setGeometry(twipsRect(1410, 1935, 1875, 225));
    lblWebAddress->setAlignment(Qt::AlignCenter);
    lblWebAddress->setStyleSheet(QStringLiteral("QLabel { color: rgb(200, 220, 255); background: transparent; }"));

    cmdWeb = new QPushButton(QStringLiteral("Tarvio on the Web"), this);
    cmdWeb->setGeometry(twipsRect(1410, 2205, 1875, 465));
    connect(cmdWeb, &QPushButton::clicked, this, &frmAbout::openWebSite);

    // Centred on the main window.
    if (parent) move(parent->window()->geometry().center() - QPoint(width() / 2, height() / 2));
}

void frmAbout::openWebSite() {
    // The wait cursor covers goHome, which loads the page before the browser is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The browser lives on the stack; exec blocks until it closes, and it is destroyed on return.
    frmBrowser browser(this);
    browser.goHome();
    // The page is up: the pointer comes back for the user to work in the browser window.
    QApplication::restoreOverrideCursor();
    browser.exec();
    lblWebAddress->hide();
}

// The picture behind the box: a dark stage, a staff of five lines and the program's name.
void frmAbout::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The gradient runs diagonally from the top-left to the bottom-right corner.
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(20, 28, 48));
    sky.setColorAt(1, QColor(4, 6, 12));
    p.fillRect(r, sky);
    p.setPen(QPen(QColor(70, 90, 130), 1));
    for (int line = 0; line < 5; ++line) {
        // The staff starts at 42% of the height with 7 px between lines; at a height of 192 it
        // runs from about 80.6 to 108.6 px.
        const qreal y = r.height() * 0.42 + line * 7;
        p.drawLine(QPointF(12, y), QPointF(r.width() - 12, y));
    }
    QFont title = font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 220, 120));
    // The title band starts at 30% of the height, and the subtitle sits 46 px below it.
    p.drawText(QRectF(0, r.height() * 0.3, r.width(), 50), Qt::AlignCenter, QStringLiteral("Tarvio"));
    QFont subtitle = font();
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(QColor(180, 190, 210));
    p.drawText(QRectF(0, r.height() * 0.3 + 46, r.width(), 18), Qt::AlignCenter,
               QStringLiteral("Practise a song at your own speed"));
}

}  // namespace tarvio
