// The About box: the program's version over its picture, Close, and a button that opens the
// browser window on the program's home page.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvio {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent);

    QLabel *lblVersion = nullptr;
    QLabel *lblWebAddress = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdWeb = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openWebSite();
};

}  // namespace tarvio
