// What every test of the window over the real engine starts from: a fresh program folder as the
// working directory, the engine's output going to a WAV file in it, and the window opened over a
// DjPlayerControl as the program opens it.
#pragma once

#include <QtTest>
#include <memory>

#include "fixtures.h"
#include "main_window/form1.h"
#include "player_control/dj_player_control.h"
#include "window_driver.h"

#include <dj_api.h>

namespace tarvio::test {

// Kinds of entry text the engine has besides those the window reads.
constexpr int16_t kEntrySeconds = 3;  // duration in whole seconds

// The texts of one kind of every entry of player 0's list, read from the engine itself.
inline QStringList engineEntries(int16_t kind = kEntryPath) {
    QStringList texts;
    const int16_t count = djPlayListGetCount(0);
    for (int16_t i = 0; i < count; ++i) {
        int32_t result = -1;
        const char *text = djPlayListGetItemStringOld(0, i, kind, &result);
        texts << (result == 0 && text ? QString::fromUtf8(text) : QStringLiteral("<error>"));
    }
    return texts;
}

class EngineWindowFixture : public QObject {
protected:
    std::unique_ptr<ProgramFolder> home;
    QString outputPath;
    std::unique_ptr<DjPlayerControl> control;
    std::unique_ptr<Form1> form;

    // From the test's init() and cleanup().
    void setUpHome() {
        home = std::make_unique<ProgramFolder>();
        outputPath = home->filePath("out.wav");
        qputenv("VELMOR_VIRTUAL_OUTPUTS", ("wav:" + outputPath).toUtf8());
    }
    void tearDownHome() {
        form.reset();
        control.reset();
        home.reset();
    }

    // Starts the window as the program does, with `config` as its Config.dat when given.
    void open(const QByteArray &config = {}) {
        if (!config.isEmpty()) {
            QFile file(home->filePath("Config.dat"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(config);
        }
        control = std::make_unique<DjPlayerControl>();
        form = std::make_unique<Form1>(*control);
        QVERIFY(form->Load());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QString song(const QString &name) const { return home->filePath(name); }

    // Closes the window (the engine shuts down and the virtual output finishes its file) and
    // reads what was played.
    velmor::test::Audio closeAndRead() {
        form->close();
        form.reset();
        control.reset();
        return velmor::test::readAudio(outputPath.toStdString());
    }

    // Position of player 0 in milliseconds; the unit is left at percent, as the loop marks leave it.
    int32_t currentMs() {
        control->setPositionUnit(kUnitMilliseconds);
        const int32_t ms = control->position(0);
        control->setPositionUnit(kUnitPercent);
        return ms;
    }
};

}  // namespace tarvio::test
