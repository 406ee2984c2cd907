// Tarvio: the window over the engine. Song paths on the command line go into the play list; when
// Tarvio already runs for this user, they go into the running one's list instead. The player is
// offered to the desktop's media keys on the session bus.
#include <QApplication>
#include <QFileInfo>

#include "desktop/mpris_service.h"
#include "desktop/open_in_window.h"
#include "desktop/single_instance.h"
#include "main_window/form1.h"
#include "player_control/dj_player_control.h"

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tarvio"));
    QStringList songs;
    for (const QString &song : QApplication::arguments().mid(1)) songs << QFileInfo(song).absoluteFilePath();
    tarvio::SingleInstance instance(tarvio::SingleInstance::defaultSocketPath());
    if (instance.claim(songs) == tarvio::SingleInstance::Role::HandedOver) return 0;

    tarvio::DjPlayerControl control;
    tarvio::Form1 window(control);
    if (!window.Load()) return 1;
    tarvio::takeOpenedFiles(instance, window);
    window.addFiles(songs);
    // Media keys and the desktop's player controls, when there is a session bus.
    tarvio::MprisService mpris(window.player(), control, &window);
    mpris.publish(QDBusConnection::sessionBus());
    window.show();
    return QApplication::exec();
}
