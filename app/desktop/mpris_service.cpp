/*
 * MprisService publishes the practice player on D-Bus as an MPRIS2 player. It reads its state from
 * PracticePlayer and PlayerControl, and turns desktop commands into calls on the player. The
 * constructor creates both adaptors and connects every player change signal to announceChanges.
 * publish() must succeed before anything is sent, because announceChanges stays silent while
 * serviceName_ is empty. Each announcement sends only the properties that differ from the
 * announced_ snapshot, and then replaces that snapshot.
 */
#include "mpris_service.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mpris_adaptors.h"
#include "player_control/player_control.h"
#include "practice/practice_player.h"

namespace tarvio {
namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.tarvio");
// MPRIS counts time in microseconds while the player counts milliseconds.
constexpr qlonglong kUsPerMs = 1000;

}  // namespace

// bus_ starts as an unconnected connection and is replaced only by a successful publish.
MprisService::MprisService(PracticePlayer &player, PlayerControl &control, QWidget *window)
    : player_(player), control_(control), window_(window), bus_(QString()) {
    // Both adaptors must exist before publish, because registerObject exports the adaptors that
    // are children at that moment.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // What the desktop shows follows the player: every change it reports is checked against
    // what the desktop was told last.
    connect(&player_, &PracticePlayer::rowsChanged, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::positionReset, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::playShown, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::pauseShown, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::rowSelected, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::playingRowChanged, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::tagLineChanged, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::volumeChanged, this, &MprisService::announceChanges);
    connect(&player_, &PracticePlayer::timesChanged, this, &MprisService::announceChanges);
}

bool MprisService::publish(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    // The object is registered before the name, so a client that sees the name already finds the
    // object behind it.
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
    // A second player on the same bus (another user's session shares none) takes an instance name.
    QString name = kBusName;
    if (!bus.registerService(name)) {
        // For example, process 4321 takes org.mpris.MediaPlayer2.tarvio.instance4321.
        name = kBusName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            // Neither name could be had, so the object is withdrawn and the bus is left as before
            // the call.
            bus.unregisterObject(kObjectPath);
            return false;
        }
    }
    bus_ = bus;
    serviceName_ = name;
    // This snapshot is the baseline, so the first announcement carries only real changes since
    // publishing.
    announced_ = changingProperties();
    return true;
}

void MprisService::raise() {
    if (!window_) return;
    // Only the minimized bit is cleared; a maximized or full-screen state is kept.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MprisService::quit() {
    if (window_) window_->close();
}

QString MprisService::playbackStatus() const {
    // The wait before a repeat or the next song belongs to the practice that is playing.
    if (player_.state().paused) return QStringLiteral("Paused");
    if (player_.state().playing || player_.waiting()) return QStringLiteral("Playing");
    return QStringLiteral("Stopped");
}

int MprisService::currentRow() const {
    // For example, no playing row, selection 3 and 2 entries gives 3, which is not below 2, so the
    // result is -1. A selection left over from a shorter list is not reported.
    const int row = player_.playingRow() >= 0 ? player_.playingRow() : player_.selectedIndex();
    return row < player_.entryCount() ? row : -1;
}

QDBusObjectPath MprisService::trackId(int row) const {
    // This path marks the absence of a track in MPRIS; a real row, such as 5, becomes .../track/5.
    if (row < 0) return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/example/tarvio/track/%1").arg(row));
}

QVariantMap MprisService::metadata() const {
    const int row = currentRow();
    // The track id is always present, even when there is no row.
    QVariantMap data{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(row))}};
    if (row < 0) return data;
    const auto index = static_cast<int16_t>(row);
    const QString path = control_.playListItemText(0, index, kEntryPath);
    const QString title = control_.playListItemText(0, index, kEntryTitle);
    const QString artist = control_.playListItemText(0, index, kEntryArtist);
    const QString album = control_.playListItemText(0, index, kEntryAlbum);
    // A missing title falls back to the file name without its last suffix; /music/take.live.flac
    // becomes take.live.
    data.insert(QStringLiteral("xesam:title"), title.isEmpty() ? QFileInfo(path).completeBaseName() : title);
    // xesam:artist is a list of strings in MPRIS, hence the one-element list.
    if (!artist.isEmpty()) data.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty()) data.insert(QStringLiteral("xesam:album"), album);
    const QUrl url(path);
    // A scheme longer than one letter means the path is already a URL. A one-letter scheme such as
    // C in C:/song.mp3 is a drive letter, so that path is turned into a file URL.
    data.insert(QStringLiteral("xesam:url"), url.scheme().size() > 1 ? path : QUrl::fromLocalFile(path).toString());
    if (row == player_.playingRow()) {
        // songTimes(0) describes the song being played, so the length is given only for the
        // playing row. For example, 185000 ms becomes 185000000 µs.
        const int32_t length = control_.songTimes(0).durationMs;
        if (length > 0) data.insert(QStringLiteral("mpris:length"), qlonglong(length) * kUsPerMs);
    }
    return data;
}

qlonglong MprisService::positionUs() const {
    if (player_.playingRow() < 0) return 0;
    // A negative millisecond position is reported as 0.
    return std::max<qlonglong>(control_.songTimes(0).positionMs, 0) * kUsPerMs;
}

// The player keeps volume as 0 to 100; MPRIS wants 0.0 to 1.0.
double MprisService::volume() const { return player_.state().volume / 100.0; }

void MprisService::setVolume(double volume) {
    // NaN would pass through std::clamp unchanged, so it is rejected first.
    if (std::isnan(volume)) return;
    // The value is clamped, then rounded: 0.456 gives 46 and 1.7 gives 100.
    player_.setVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

// With no current row (-1) and any entries, 0 < count holds, and step(1) then selects or plays row
// 0.
bool MprisService::canGoNext() const { return currentRow() + 1 < player_.entryCount(); }
// False both at row 0 and with no current row.
bool MprisService::canGoPrevious() const { return currentRow() > 0; }
bool MprisService::canPlay() const { return player_.entryCount() > 0; }
bool MprisService::canSeek() const { return player_.playingRow() >= 0; }

void MprisService::playPause() {
    // When the player can pause, this toggles pause; otherwise it starts or stops.
    if (player_.canPause())
        player_.pauseOrResume();
    else
        player_.playOrStop();
}

void MprisService::play() {
    // pauseOrResume is reached here only from a paused state, so Play can never pause a running
    // song.
    if (player_.state().paused)
        player_.pauseOrResume();
    else if (!player_.canPause())
        player_.playOrStop();
}

void MprisService::pause() {
    // The paused check keeps Pause from resuming a song that is already paused.
    if (player_.canPause() && !player_.state().paused) player_.pauseOrResume();
}

void MprisService::stop() { player_.stop(); }

// The neighbour entry plays when something plays; otherwise it is only selected.
void MprisService::step(int delta) {
    // The step starts from the playing row or, failing that, the selection; from -1 a step of +1
    // lands on row 0.
    const int row = currentRow() + delta;
    if (row < 0 || row >= player_.entryCount()) return;
    // Stopped includes the case of no playing row, so with nothing playing the neighbour is only
    // selected.
    if (playbackStatus() == QLatin1String("Stopped"))
        player_.selectAndShow(row);
    else
        player_.playRow(row);
}

void MprisService::next() { step(1); }
void MprisService::previous() { step(-1); }

void MprisService::seek(qlonglong offsetUs) {
    // The µs offset is truncated toward zero in ms (-2500 µs gives -2 ms), then clamped so the
    // int32_t cast stays in range.
    if (canSeek()) player_.seekBy(static_cast<int32_t>(std::clamp<qlonglong>(offsetUs / kUsPerMs, INT32_MIN, INT32_MAX)));
}

void MprisService::setPosition(const QDBusObjectPath &track, qlonglong positionUs) {
    // A position meant for another track than the playing one is ignored, as is one past the end.
    if (!canSeek() || track != trackId(player_.playingRow()) || positionUs < 0) return;
    const int32_t length = control_.songTimes(0).durationMs;
    // With no known length (0 or less), no end check is made.
    if (length > 0 && positionUs > qlonglong(length) * kUsPerMs) return;
    player_.seekSong(static_cast<int32_t>(std::min<qlonglong>(positionUs / kUsPerMs, INT32_MAX)));
}

void MprisService::openUri(const QString &uri) {
    const QUrl url(uri);
    // Only local-file URIs are added; any other scheme is ignored, matching SupportedUriSchemes.
    if (url.isLocalFile()) player_.addFiles({url.toLocalFile()});
}

// The properties that change while the program runs (the desktop is told of them).
QVariantMap MprisService::changingProperties() const {
    return {{QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Metadata"), metadata()},
            {QStringLiteral("Volume"), volume()},                 {QStringLiteral("CanGoNext"), canGoNext()},
            {QStringLiteral("CanGoPrevious"), canGoPrevious()},   {QStringLiteral("CanPlay"), canPlay()},
            {QStringLiteral("CanPause"), canPlay()},              {QStringLiteral("CanSeek"), canSeek()}};
}

void MprisService::announceChanges() {
    // Before a successful publish there is no name, and nothing is sent.
    if (serviceName_.isEmpty()) return;
    const QVariantMap now = changingProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (changed.isEmpty()) return;
    // The whole snapshot is kept, not just the changed keys. For example, if only the volume goes
    // from 50 to 60, the signal carries Volume = 0.6 alone.
    announced_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The empty list means no property is merely invalidated; every changed value is sent in full.
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

}  // namespace tarvio
