// One Tarvio per user: a second start hands its files to the running window over the local
// socket and ends; a socket left behind by a crashed instance does not stop the next start.
// The second (and crashing) instances are separate processes (single_instance_probe).
#include <QtTest>
#include <QLocalSocket>
#include <QProcess>
#include <memory>

#include "desktop/open_in_window.h"
#include "desktop/single_instance.h"
#include "fake_player_control.h"
#include "main_window/form1.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

class SingleInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<QTemporaryDir> runtime;  // stands for the user's runtime folder

    QString socketPath() const { return runtime->filePath(QStringLiteral("tarvio.socket")); }
    QString song(const QString &name) const { return home->filePath(name); }

    // Starts a probe; the event loop keeps running meanwhile, so this process can answer it.
    static void start(QProcess &probe, const QStringList &args) {
        probe.setProgram(QStringLiteral(SINGLE_INSTANCE_PROBE));
        probe.setArguments(args);
        probe.start();
        QVERIFY(probe.waitForStarted(10000));
    }
    int probeExit(const QStringList &args) {
        QProcess probe;
        QSignalSpy finished(&probe, &QProcess::finished);
        start(probe, args);
        if (finished.isEmpty() && !finished.wait(30000)) return -1;
        return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -2;
    }
    int openFromDesktop(const QStringList &files) {
        return probeExit(QStringList{socketPath(), QStringLiteral("open")} + files);
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        runtime = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        runtime.reset();
        home.reset();
    }

    void aSecondStartHandsItsFilesToTheRunningWindowAndEnds() {
        FakePlayerControl control;
        Form1 form(control);
        QVERIFY(form.Load());
        form.show();
        SingleInstance running(socketPath());
        QCOMPARE(running.claim({}), SingleInstance::Role::First);
        takeOpenedFiles(running, form);

        QCOMPARE(openFromDesktop({song("a.mp3"), song("b c.ogg")}), 0);
        QTRY_COMPARE(form.PlayList1->count(), 2);
        QCOMPARE(control.entries.at(0).path, song("a.mp3"));
        QCOMPARE(control.entries.at(1).path, song("b c.ogg"));

        // Later files join the list after these; a start without files only brings the window up.
        form.showMinimized();
        QCOMPARE(openFromDesktop({song("d.flac")}), 0);
        QTRY_COMPARE(form.PlayList1->count(), 3);
        QCOMPARE(control.entries.at(2).path, song("d.flac"));
        QCOMPARE(openFromDesktop({}), 0);
        QCOMPARE(form.PlayList1->count(), 3);
        QVERIFY(!form.isMinimized());
    }

    // The instance that listened was killed: its socket file is still there, and nobody answers.
    void aSocketLeftByACrashedInstanceIsTakenOver() {
        QProcess crashed;
        start(crashed, {socketPath(), QStringLiteral("hold")});
        while (!crashed.canReadLine()) QVERIFY(crashed.waitForReadyRead(30000));
        QCOMPARE(crashed.readLine().trimmed(), QByteArray("listening"));
        crashed.kill();
        QVERIFY(crashed.waitForFinished(30000));
        QVERIFY(QFileInfo::exists(socketPath()));

        SingleInstance next(socketPath());
        QCOMPARE(next.claim({}), SingleInstance::Role::First);
        QSignalSpy opened(&next, &SingleInstance::filesOpened);
        QCOMPARE(openFromDesktop({song("a.mp3")}), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toStringList(), QStringList{song("a.mp3")});
    }

    // A client whose message claims a size no list of files has is cut off before anything is
    // kept of it, and holds up nobody.
    void aSenderOfSomethingElseIsCutOffAndHoldsUpNobody() {
        SingleInstance running(socketPath());
        QCOMPARE(running.claim({}), SingleInstance::Role::First);
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QLocalSocket stranger;
        stranger.connectToServer(socketPath());
        QVERIFY(stranger.waitForConnected(10000));
        stranger.write("\xff\xff\xff\xf0 not a list");
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 30000);

        QCOMPARE(openFromDesktop({song("a.mp3")}), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toStringList(), QStringList{song("a.mp3")});
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
