// The practice player as a media player on a session bus, driven from another connection as the
// desktop's media keys would. Run under dbus-run-session, which gives the test a bus of its own
// (TARVIO_TEST_PRIVATE_BUS marks it); without one, the bus tests are skipped.
#include <QtTest>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <memory>

#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_service.h"
#include "fake_player_control.h"
#include "main_window/config_file.h"
#include "practice/practice_player.h"
#include "window_driver.h"

using namespace tarvio;
using namespace tarvio::test;

namespace {

// The object path and the two interface names that every call and every signal subscription below
// are made against.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The PropertiesChanged signals the desktop receives.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // Each entry is the changed-properties map of one PropertiesChanged signal, in the order
    // received; cleanup clears it between tests.
    QList<QVariantMap> changes;
    // The last value announced for a property, invalid when none was.
    QVariant last(const QString &name) const {
        // Walks from the newest signal back, so a property announced several times yields its
        // latest value; a property never announced gives an invalid QVariant, whose toString() is
        // empty.
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name)) return it->value(name);
        return {};
    }
public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &) {
        // Only changes to the Player interface are kept; the third argument, the invalidated
        // property names, is ignored.
        if (interface == kPlayer) changes << properties;
    }
};

// A map property read over D-Bus arrives as a QDBusArgument that has to be demarshalled with
// qdbus_cast; any other variant goes through toMap, which yields an empty map for an invalid
// value, so a missing Metadata makes the comparisons fail instead of crashing.
QVariantMap asMap(const QVariant &value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

}  // namespace

class MprisTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> home;
    std::unique_ptr<FakePlayerControl> control;
    std::unique_ptr<PracticePlayer> player;
    std::unique_ptr<MprisService> service;
    // Starts as an unconnected connection with an empty name; publish replaces it with a real
    // connection named "desktop".
    QDBusConnection desktop{QString()};
    ChangeRecorder recorder;  // what `desktop` was told of changes

    // The player with two songs, published on the private bus; `desktop` is another connection,
    // listening to the changes.
    static bool privateBus() { return qEnvironmentVariableIsSet("TARVIO_TEST_PRIVATE_BUS"); }
    // The player has to be started and its entries added before the service is built over it. A
    // failing QVERIFY here only returns from publish, which is why each caller checks
    // QTest::currentTestFailed afterwards.
    void publish() {
        player = std::make_unique<PracticePlayer>(*control);
        QVERIFY(player->start(0));
        player->applyConfig(ConfigValues{});
        // Two entries, so that at row 0 CanGoPrevious is false and CanGoNext is true, and Next has
        // a song to move to.
        for (int i = 0; i < 2; ++i)
            control->entries.push_back({home->filePath(QStringLiteral("song%1.mp3").arg(i)), QStringLiteral("Song %1").arg(i),
                                        QStringLiteral("Band"), {}, QStringLiteral("00:10")});
        player->select(0);
        service = std::make_unique<MprisService>(*player, *control);
        // The service is published on the process's session bus, which under dbus-run-session is
        // the private bus.
        QVERIFY(service->publish(QDBusConnection::sessionBus()));
        QCOMPARE(service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.tarvio"));
        // A second, separately named connection stands in for the desktop, so calls and signals
        // really travel across the bus instead of staying inside one connection.
        desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        QVERIFY(desktop.isConnected());
        // Subscribes to PropertiesChanged from the service's name and path; the SLOT signature
        // string has to match ChangeRecorder::changed exactly or the connection fails.
        QVERIFY(desktop.connect(service->serviceName(), kPath, kProperties, QStringLiteral("PropertiesChanged"), &recorder,
                                SLOT(changed(QString, QVariantMap, QStringList))));
    }

    // A call from the desktop, answered while this test's event loop runs.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {}) {
        // Addressed to the well-known name the service took, at the MPRIS object path.
        QDBusMessage message = QDBusMessage::createMethodCall(service->serviceName(), kPath, interface, method);
        message.setArguments(args);
        // The service answers on this same thread, so a blocking call would hold up the event loop
        // it needs in order to reply; the asynchronous call, followed by the spy's wait, keeps the
        // loop running until the reply comes, for at most 30 seconds.
        QDBusPendingCallWatcher watcher(desktop.asyncCall(message));
        if (!watcher.isFinished()) {
            QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
            finished.wait(30000);
        }
        // After a timeout the reply is not a ReplyMessage, which property and press both treat as
        // a failure.
        return watcher.reply();
    }
    QVariant property(const QString &name) {
        // Properties are read through the standard Get method, with the interface name and the
        // property name as its two arguments.
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {kPlayer, name});
        // An error reply gives an invalid QVariant, so the comparison that follows fails instead
        // of reading a missing argument.
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        // Get returns the value wrapped in a D-Bus variant; it is unwrapped once here.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void press(const QString &method) {
        // The media-key methods return nothing; only the kind of reply is checked, so an error
        // reply fails the test.
        QCOMPARE(call(kPlayer, method).type(), QDBusMessage::ReplyMessage);
    }

private slots:
    void init() {
        home = std::make_unique<ProgramFolder>();
        control = std::make_unique<FakePlayerControl>();
    }
    void cleanup() {
        recorder.changes.clear();
        // Disconnecting by name lets the next test's connectToBus make a fresh "desktop"
        // connection rather than get back this one.
        if (desktop.isConnected()) QDBusConnection::disconnectFromBus(desktop.name());
        desktop = QDBusConnection(QString());
        // The service was built from references to the player and the control, so it is destroyed
        // first, then the player, which uses the control.
        service.reset();
        player.reset();
        control.reset();
        home.reset();
    }

    void playPauseStartsAndPausesThePlayer() {
        if (!privateBus()) QSKIP("no private session bus (dbus-run-session)");
        publish();
        // Stops here if publish failed, since publish's QVERIFY only leaves publish.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));

        press(QStringLiteral("PlayPause"));
        // Waited for with QTRY because playing may take effect only after the reply.
        QTRY_VERIFY(player->state().playing);
        QVERIFY(control->calls.contains(QStringLiteral("play")));
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        // The signal comes over the bus separately from the Get reply, so it is waited for on its
        // own, with a longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.last(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"), 30000);

        press(QStringLiteral("PlayPause"));
        QVERIFY(player->state().paused);
        QCOMPARE(control->calls.last(), QStringLiteral("pause"));
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.last(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"), 30000);

        // Play goes on from the pause; Pause while paused and Play while playing change nothing.
        press(QStringLiteral("Pause"));
        // Still "pause" last: the Pause pressed while already paused made no new call.
        QCOMPARE(control->calls.last(), QStringLiteral("pause"));
        press(QStringLiteral("Play"));
        QTRY_VERIFY(!player->state().paused && player->state().playing);
        // Play from a pause resumes the song instead of starting it again.
        QCOMPARE(control->calls.last(), QStringLiteral("resume"));
        press(QStringLiteral("Play"));
        // A second Play while playing adds no call.
        QCOMPARE(control->calls.last(), QStringLiteral("resume"));

        press(QStringLiteral("Stop"));
        QTRY_VERIFY(!player->state().playing);
        // Stop turns the status back to Stopped.
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    }

    void metadataCarriesTheTitleOfThePlayingSong() {
        if (!privateBus()) QSKIP("no private session bus (dbus-run-session)");
        publish();
        if (QTest::currentTestFailed()) return;
        // The selected row 0 is described even though nothing plays yet.
        QVariantMap metadata = asMap(property(QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Song 0"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Band")});
        // The URL is the file URL of the song's local path.
        QCOMPARE(metadata.value(QStringLiteral("xesam:url")).toString(),
                 QUrl::fromLocalFile(home->filePath(QStringLiteral("song0.mp3"))).toString());
        QCOMPARE(property(QStringLiteral("CanGoPrevious")).toBool(), false);
        QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);

        // Next while playing plays the next song, and the desktop hears of its title.
        press(QStringLiteral("Play"));
        QTRY_VERIFY(player->state().playing);
        control->times = {2000, 10000};
        // The fake reports 2000 ms; MPRIS positions are in microseconds, so the expected value is
        // 2000 * 1000 = 2,000,000.
        QCOMPARE(property(QStringLiteral("Position")).toLongLong(), 2000LL * 1000);
        press(QStringLiteral("Next"));
        QTRY_COMPARE(player->playingRow(), 1);
        metadata = asMap(property(QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Song 1"));
        // The length comes from the fake's second time, 10000 ms, also in microseconds:
        // 10,000,000.
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 10000LL * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(asMap(recorder.last(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")).toString(),
                                  QStringLiteral("Song 1"), 30000);
        // At the last of the two rows there is no next song.
        QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), false);

        // Stopped, Previous only selects: nothing starts.
        press(QStringLiteral("Stop"));
        QTRY_VERIFY(!player->state().playing);
        // The number of plays before Previous, kept to show that Previous starts nothing.
        const qsizetype plays = control->calls.count(QStringLiteral("play"));
        press(QStringLiteral("Previous"));
        // Previous moves the selection back to row 0 while stopped.
        QCOMPARE(player->selectedIndex(), 0);
        QCOMPARE(control->calls.count(QStringLiteral("play")), plays);
        QCOMPARE(asMap(property(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Song 0"));
    }

    // The desktop is told of the same file types as the desktop entry offers Tarvio for.
    void theMimeTypesAreTheDesktopEntrys() {
        player = std::make_unique<PracticePlayer>(*control);
        service = std::make_unique<MprisService>(*player, *control);
        // Needs no bus: the root adaptor is found as a child object of the service.
        const auto *root = service->findChild<MprisRootAdaptor *>();
        QVERIFY(root);
        QStringList types;
        // Reads the desktop entry file named by the build; if several MimeType= lines were
        // present, the last one would win.
        for (const QString &line : QString::fromUtf8(readText(QStringLiteral(TARVIO_DESKTOP_ENTRY))).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("MimeType="))) types = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVERIFY(!types.isEmpty());
        // The list comparison is element by element, so the order has to match as well.
        QCOMPARE(root->supportedMimeTypes(), types);
    }

    // Without a session bus nothing is published, and the player goes on as before.
    void withoutABusNothingIsPublished() {
        // An empty temporary folder, so the socket path inside it has no bus behind it.
        QTemporaryDir nowhere;
        player = std::make_unique<PracticePlayer>(*control);
        QVERIFY(player->start(0));
        service = std::make_unique<MprisService>(*player, *control);
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus")),
                                                                  QStringLiteral("none"));
        // Publishing over a connection that never connected returns false.
        QVERIFY(!service->publish(none));
        // Drops the named connection so that it does not linger after the test.
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
        // The entry is added only after the failed publish, showing that the player still works on
        // its own.
        control->entries.push_back({home->filePath(QStringLiteral("a.mp3")), QStringLiteral("A"), {}, {}, QStringLiteral("00:01")});
        player->playOrStop();
        QTRY_VERIFY(player->state().playing);
    }
};

QTEST_MAIN(MprisTest)
#include "test_mpris.moc"
