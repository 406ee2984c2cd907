// The program's help: an HTML file shown in a text browser window owned by the main window.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace tarvio {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Opens `helpFile` at its start in the owner's help window, made when first needed and brought
    // to the front later. A file that cannot be read is reported in a message and nothing changes.
    static void open(QWidget *owner, const QString &helpFile);

    QTextBrowser *page = nullptr;

private:
    explicit HelpWindow(QWidget *owner);
};

}  // namespace tarvio
