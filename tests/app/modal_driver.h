// Working in modal windows: exec() holds the test until the window closes, so the test's steps
// in the window run from a timer once the window is up.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tarvio::test {

// Runs `steps` on the modal window of type T once it is the active modal window. A window that
// does not come up within 10 s fails the test; the window is closed when the steps failed, so
// that the test does not hang.
template <typename T>
void whenModal(std::function<void(T *)> steps) {
    auto *timer = new QTimer;
    auto *deadline = new QElapsedTimer;
    deadline->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, steps] {
        QWidget *modal = QApplication::activeModalWidget();
        T *window = qobject_cast<T *>(modal);
        if (!window && deadline->elapsed() < 10000) return;
        timer->stop();
        timer->deleteLater();
        delete deadline;
        if (window) {
            steps(window);
            if (QTest::currentTestFailed()) window->close();
        } else {
            QTest::qFail("the modal window did not come up", __FILE__, __LINE__);
            if (modal) modal->close();
        }
    });
    timer->start();
}

}  // namespace tarvio::test
