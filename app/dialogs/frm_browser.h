// The browser window: the program's home and updates pages in a text browser with a page
// history. The pages are shipped with the program; links to outside addresses open in the
// desktop's own browser.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace tarvio {

class NavButton;

class frmBrowser : public QDialog {
    Q_OBJECT
public:
    explicit frmBrowser(QWidget *parent = nullptr);

    void goHome();
    void goUpdates();

    QTextBrowser *page = nullptr;
    NavButton *cmdHomePage = nullptr, *cmdUpdates = nullptr, *cmdBack = nullptr, *cmdForward = nullptr,
              *cmdQuit = nullptr;

private:
    void go(const QString &pageName);
};

}  // namespace tarvio
