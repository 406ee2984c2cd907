/*
 * takeOpenedFiles connects the single-instance signal so that handed-over files join the window's
 * list and the window comes to the front.
 */
#include "open_in_window.h"

#include "main_window/form1.h"
#include "single_instance.h"

namespace tarvio {

void takeOpenedFiles(SingleInstance &instance, Form1 &window) {
    QObject::connect(&instance, &SingleInstance::filesOpened, &window, [&window](const QStringList &files) {
        window.addFiles(files);
        // Only the minimized bit is cleared, so a maximized window stays maximized.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
}

}  // namespace tarvio
