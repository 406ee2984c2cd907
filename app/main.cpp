// Tarvio: the window over the engine. Song paths on the command line go into the play list.
#include <QApplication>
#include <QFileInfo>

#include "main_window/form1.h"
#include "player_control/dj_player_control.h"

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    tarvio::DjPlayerControl control;
    tarvio::Form1 window(control);
    if (!window.Load()) return 1;
    QStringList songs;
    for (const QString &song : QApplication::arguments().mid(1)) songs << QFileInfo(song).absoluteFilePath();
    window.addFiles(songs);
    window.show();
    return QApplication::exec();
}
