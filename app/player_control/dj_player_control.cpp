#include "dj_player_control.h"

#include "count_in_sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "event_data.h"
#include <dj_api.h>

namespace tarvio {
namespace {

// The engine has one events callback for the process; it reaches the one live control here.
std::mutex instanceMutex;
DjPlayerControl *instance = nullptr;          // guarded by instanceMutex
QObject *instanceRelay = nullptr;             // guarded by instanceMutex

constexpr int16_t kBufferLengthMs = 500;
// Event 0 of a range played round, told apart on the engine's thread (no engine event has it).
constexpr int32_t kPassEnded = -1;

// Pixels of each of the spectrum's 64 bars, a pixel apart, so that they fill `width`.
int16_t spectrumBarWidth(int width) {
    constexpr int kBands = 64;
    return static_cast<int16_t>(std::clamp(width / kBands - 1, 1, 32767));
}

QByteArray enginePath(const QString &path) { return QFile::encodeName(path); }

// Tag texts come as the file holds them: ID3v1 texts are Latin-1 unless they are valid UTF-8
// (as comments of newer formats and file names standing in for a title are).
QString tagText(const char *text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(text));
    return utf8.hasError() ? QString::fromLatin1(text) : decoded;
}

// A local ".pls" file that holds neither a "[playlist]" header nor a "File" entry: empty, or not a
// play list at all. The engine reads such a file as a list without items, so it counts as
// unreadable here. A file that does not open is left to the engine to refuse.
bool isForeignPlsFile(const QString &path) {
    constexpr qint64 kLongestListLine = 65536;  // a file without line ends is read in pieces
    if (!path.endsWith(QLatin1String("pls"), Qt::CaseInsensitive)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        for (QByteArray line : file.readLine(kLongestListLine).split('\r')) {
            line = line.trimmed();
            if (line.compare("[playlist]", Qt::CaseInsensitive) == 0) return false;
            const qsizetype equals = line.indexOf('=');
            if (line.startsWith("File") && equals > 0 && equals + 1 < line.size()) return false;
        }
    }
    return true;
}

// The track titles of a disc's CD-TEXT ("NAME=value" entries ended by NULs, the list by a
// second NUL): TITLEn is the title of track n.
QList<QString> cdTrackTitles(const char *cdText, int16_t tracks) {
    QList<QString> titles(tracks);
    for (const char *entry = cdText; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const QString text = tagText(entry);
        if (!text.startsWith(QLatin1String("TITLE"))) continue;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        bool isNumber = false;
        const int track = text.mid(5, equals - 5).toInt(&isNumber);
        if (isNumber && track >= 1 && track <= tracks) titles[track - 1] = text.mid(equals + 1);
    }
    return titles;
}

QList<CdTrackInfo> cdTracks(int16_t drive) {
    QList<CdTrackInfo> tracks;
    const int16_t count = djGetCdNumTracks(drive);
    if (count <= 0) return tracks;
    int32_t result = 0;
    const char *cdText = djGetCdIdentification(drive, 0, &result);
    const QList<QString> titles = cdTrackTitles(result == 0 ? cdText : "", count);
    for (int16_t track = 1; track <= count; ++track) {
        const char *path = djGetCdTrackPathname(drive, track, &result);
        if (result != 0) continue;
        tracks.append({track, djGetCdTrackDuration(drive, track), titles[track - 1], QString::fromLatin1(path)});
    }
    return tracks;
}

}  // namespace

DjPlayerControl::DjPlayerControl() : relay_(std::make_unique<QObject>()) {
    {
        std::lock_guard lock(instanceMutex);
        instance = this;
        instanceRelay = relay_.get();
    }
    djSetEventsCallback(&DjPlayerControl::onEngineEvent);
    djSetMessageHandler(&DjPlayerControl::onEngineMessage);
    running_ = djInit(1) != 0;  // modules and CD tracks allowed
}

DjPlayerControl::~DjPlayerControl() {
    djSetEventsCallback(nullptr);
    shutdown();
    if (spectrumWindow_) djDestroyMemoryWindow(spectrumWindow_);
    djSetMessageHandler(nullptr);
    std::lock_guard lock(instanceMutex);
    instance = nullptr;
    instanceRelay = nullptr;
    // relay_ dies after this, taking events still queued for it.
}

void DjPlayerControl::onEngineEvent(int16_t number, int32_t event, int32_t data) {
    std::lock_guard lock(instanceMutex);
    if (!instance) return;
    DjPlayerControl *control = instance;
    if (event == DJ_EVENT_SOUND_FINISHED && number == 0 && control->looping_.load()) event = kPassEnded;
    QMetaObject::invokeMethod(
        instanceRelay, [control, number, event, data] { control->deliver(number, event, data); }, Qt::QueuedConnection);
}

void DjPlayerControl::deliver(int16_t number, int32_t event, int32_t data) {
    if (!events_ || (clickPlayer_ >= 0 && number == clickPlayer_)) return;
    switch (event) {
    case DJ_EVENT_SOUND_FINISHED: events_->onSoundFinished(number); break;
    case DJ_EVENT_PLAYING: events_->onPlaying(number); break;
    case DJ_EVENT_STOPPED: events_->onStopped(number); break;
    case DJ_EVENT_LOADED: events_->onLoaded(number); break;
    case DJ_EVENT_BPM: events_->onBpm(number, bpmFromEventData(data)); break;
    case DJ_EVENT_DEVICES_CHANGED: events_->onDevicesChanged(); break;
    case DJ_EVENT_OVERVIEW_READY: events_->onOverviewReady(number); break;
    case DJ_EVENT_EXPORT_PROGRESS: events_->onExportProgress(number, data); break;
    case DJ_EVENT_EXPORT_FINISHED: events_->onExportFinished(number, data); break;
    case kPassEnded: events_->onPassEnded(number); break;
    default: break;  // the window has no use for the others
    }
}

void DjPlayerControl::setEvents(PlayerControlEvents *events) { events_ = events; }

void DjPlayerControl::setMessageAnswerer(MessageAnswerer answerer) { answerer_ = std::move(answerer); }

// Messages of the engine go to the answerer when they come from the window thread; from any other
// thread nothing can be asked, so the engine's own default applies. The lock is not held while
// the answer is awaited: events raised meanwhile must still be queued.
int32_t DjPlayerControl::onEngineMessage(const char *caption, const char *text, int32_t buttons) {
    const bool yesNo = buttons == DJ_MESSAGE_YES_NO;
    DjPlayerControl *control = nullptr;
    {
        std::lock_guard lock(instanceMutex);
        control = instance;
    }
    const QCoreApplication *app = QCoreApplication::instance();
    if (!control || !control->answerer_ || !app || QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return yesNo ? 0 : 1;
    }
    const MessageAnswerer answerer = control->answerer_;  // a copy: the answer may replace it
    return answerer(QString::fromLocal8Bit(caption ? caption : ""), QString::fromLocal8Bit(text ? text : ""), yesNo) ? 1 : 0;
}

int16_t DjPlayerControl::outputCount() { return running_ ? static_cast<int16_t>(djGetOutputsCount()) : 0; }

void DjPlayerControl::start(int16_t, uint32_t window) {
    if (!running_) return;
    djInitOutputs(window, kBufferLengthMs);
    djAddPlayer(0);
}

void DjPlayerControl::shutdown() {
    if (!running_) return;
    running_ = false;
    djExit();
    clickPlayer_ = -1;
}

void DjPlayerControl::setPositionUnit(int32_t unit) { djSetScaleUnits(0, static_cast<int16_t>(unit)); }

int32_t DjPlayerControl::loadForMixing(int16_t player, const QString &path) {
    const int32_t result = djLoadSoundForMixing(player, enginePath(path).constData());
    if (player == 0) looping_.store(false);
    if (result >= 0) {
        djSetPlayerBalance(player, static_cast<int16_t>(-balance_));
        djSetTempoPerc(player, tempo_);
        djSetPitch(player, semitones_);
    }
    return result;
}

void DjPlayerControl::play(int16_t player) {
    djPlaySound(player, 0);
    if (player == 0) looping_.store(false);  // after the call: a pass raised until then is one
}

void DjPlayerControl::playRange(int16_t player, int32_t from, int32_t to) {
    djPlaySoundFromTo(player, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
    if (player == 0) looping_.store(false);
}

bool DjPlayerControl::playRangeLooped(int16_t player, int32_t fromMs, int32_t toMs) {
    if (player != 0 || fromMs < 0 || toMs <= fromMs) return false;
    looping_.store(true);
    if (djPlaySoundFromToLooped(player, static_cast<uint32_t>(fromMs), static_cast<uint32_t>(toMs), DJ_UNIT_MILLISECONDS) ==
        DJ_OK)
        return true;
    looping_.store(false);
    return false;
}

void DjPlayerControl::stop(int16_t player) {
    djStopSound(player);
    if (player == 0) looping_.store(false);
}
void DjPlayerControl::pause(int16_t player) { djPauseSound(player); }
void DjPlayerControl::resume(int16_t player) { djResumeSound(player); }
bool DjPlayerControl::playing(int16_t player) { return running_ && djGetStatus(player) == 1; }
void DjPlayerControl::seek(int16_t player, int32_t position) { djSeekSound(player, static_cast<uint32_t>(position)); }

int32_t DjPlayerControl::position(int16_t player) { return djGetCurrentPos(player); }

int32_t DjPlayerControl::positionPercent(int16_t player) {
    const float percent = djGetCurrentPercentage(player);
    return percent < 0 ? -1 : static_cast<int32_t>(percent);
}

SongTimes DjPlayerControl::songTimes(int16_t player) {
    uint32_t position = 0, duration = 0;
    if (djGetSoundTimes(player, &position, &duration) != DJ_OK) return {};
    constexpr uint32_t kMost = 0x7FFFFFFF;
    return {static_cast<int32_t>(std::min(position, kMost)), static_cast<int32_t>(std::min(duration, kMost))};
}

double DjPlayerControl::outputDelayMs(int16_t player) {
    float delay = 0.0f;
    return djGetOutputDelay(player, &delay) == DJ_OK ? delay : 0.0;
}

bool DjPlayerControl::setStartGap(int16_t player, double ms) {
    return djSetStartGap(player, static_cast<float>(ms)) == DJ_OK;
}

int32_t DjPlayerControl::overview(int16_t player, int32_t points, float *minMax) {
    return djGetSoundOverview(player, points, minMax);
}

void DjPlayerControl::setVolume(int16_t player, int32_t volume) {
    djSetPlayerVolume(player, static_cast<float>(volume), 0);
}

void DjPlayerControl::setBalance(int16_t player, int16_t balance) {
    // The engine's +50 is the right side; ours is the left.
    balance_ = balance;
    djSetPlayerBalance(player, static_cast<int16_t>(-balance));
}

void DjPlayerControl::setTempo(int16_t player, float percent) {
    tempo_ = percent;
    djSetTempoPerc(player, percent);
}

void DjPlayerControl::setPitch(int16_t player, int16_t semitones) {
    semitones_ = semitones;
    djSetPitch(player, semitones);
}

void DjPlayerControl::playListLoad(int16_t player, const QString &path, int32_t pls) {
    // The engine empties the list before it reads; a file it cannot read leaves the list as it was.
    if (isForeignPlsFile(path)) return;
    QList<QByteArray> previous;
    const int16_t count = playListCount(player);
    for (int16_t i = 0; i < count; ++i) {
        int32_t result = 0;
        const char *text = djPlayListGetItemStringOld(player, i, kEntryPath, &result);
        previous << QByteArray(result == 0 && text ? text : "");
    }
    if (djPlayListLoad(player, enginePath(path).constData(), static_cast<int16_t>(pls)) >= 0) return;
    for (const QByteArray &item : previous) djPlayListAddItem(player, item.constData(), playListCount(player));
}

void DjPlayerControl::playListSave(int16_t player, const QString &path, int32_t pls) {
    djPlayListSave(player, enginePath(path).constData(), static_cast<int16_t>(pls));
}

int16_t DjPlayerControl::playListCount(int16_t player) {
    const int16_t count = djPlayListGetCount(player);
    return count < 0 ? 0 : count;
}

QString DjPlayerControl::playListItemText(int16_t player, int16_t index, int32_t kind) {
    int32_t result = 0;
    const char *text = djPlayListGetItemStringOld(player, index, static_cast<int16_t>(kind), &result);
    if (result != 0 || !text) return QString();
    return kind == kEntryPath ? QFile::decodeName(text) : tagText(text);
}

int32_t DjPlayerControl::playListAdd(int16_t player, const QString &path, int16_t position) {
    return djPlayListAddItem(player, enginePath(path).constData(), position);
}

void DjPlayerControl::playListRemove(int16_t player, int16_t index) { djPlayListRemoveItem(player, index); }

// The display draws into a memory window of the engine, which the window paints itself: that works
// alike on every windowing system and offscreen.
void DjPlayerControl::attachSpectrum(int16_t player, QSize size) {
    if (!running_ || size.isEmpty()) return;
    if (spectrumWindow_ == 0) {
        spectrumWindow_ = djCreateMemoryWindow(size.width(), size.height());
        if (spectrumWindow_ == 0) return;
        djCreateFeedback(player, DJ_FEEDBACK_SPECTRUM, spectrumWindow_);
    } else if (djResizeMemoryWindow(spectrumWindow_, size.width(), size.height()) != DJ_OK) {
        return;
    }
    djSetFeedbackHwnd(player, DJ_FEEDBACK_SPECTRUM, spectrumWindow_);
    // The bands spread over the width; the record change rebuilds the display once more.
    const auto *live = static_cast<const SpectrumConfig *>(djGetConfigFeedback(player, DJ_FEEDBACK_SPECTRUM));
    if (!live) return;
    SpectrumConfig config = *live;
    config.barWidth = spectrumBarWidth(size.width());
    djSetConfigFeedback(player, DJ_FEEDBACK_SPECTRUM, &config);
}

// The display has one look, whatever style the window asks for.
void DjPlayerControl::setSpectrumStyle(int16_t, int32_t) {}

void DjPlayerControl::showSpectrum(int16_t player, int32_t mode) {
    if (running_) djShowFeedback(player, DJ_FEEDBACK_SPECTRUM, mode != 0 ? 1 : 0);
}

QImage DjPlayerControl::spectrumPicture(int16_t) {
    int32_t width = 0, height = 0;
    const uint32_t *pixels = spectrumWindow_ ? djGetMemoryWindowPixels(spectrumWindow_, &width, &height) : nullptr;
    if (!pixels || width < 1 || height < 1) return {};
    // The engine's 0x00RRGGBB pixels are the image's own layout; the copy outlives the next resize.
    return QImage(reinterpret_cast<const uchar *>(pixels), width, height, width * 4, QImage::Format_RGB32).copy();
}

// Nothing in the engine depends on the window's loop section.
void DjPlayerControl::loopCleared(int16_t, int16_t) {}

int32_t DjPlayerControl::exportSound(int16_t player, const QString &path, int32_t fromMs, int32_t toMs, int32_t format) {
    if (!running_) return DJ_ERR_OTHER;
    return djExportSound(player, enginePath(path).constData(), fromMs, toMs, format);
}

void DjPlayerControl::cancelExport(int16_t player) {
    if (running_) djCancelExport(player);
}

QString DjPlayerControl::resultText(int32_t code) { return QString::fromUtf8(djGetErrorText(code)); }

// The clicks and their lead are one sound, so no timer stands between the call and the beat; the
// time the load took is skipped at the start, so a slow load does not make them late.
void DjPlayerControl::playCountIn(double leadMs, int clicks, double intervalMs) {
    if (!running_) return;
    QElapsedTimer sinceCalled;
    sinceCalled.start();
    QByteArray sound = countInSound(leadMs, clicks, intervalMs);
    if (sound.isEmpty()) return;
    if (clickPlayer_ < 0) {
        clickPlayer_ = djAddPlayer(0);
        if (clickPlayer_ < 0) return;
        djSetScaleUnits(clickPlayer_, DJ_UNIT_MILLISECONDS);
    }
    // The sound it replaces stays alive until the engine has let it go.
    if (djLoadSoundFromMemory(clickPlayer_, sound.constData(), static_cast<int32_t>(sound.size())) != DJ_OK) return;
    clickSound_ = std::move(sound);
    const qint64 late = sinceCalled.elapsed();
    if (late > 0) djSeekSound(clickPlayer_, static_cast<uint32_t>(late));
    djPlaySound(clickPlayer_, 0);
}

void DjPlayerControl::stopCountIn() {
    if (running_ && clickPlayer_ >= 0) djStopSound(clickPlayer_);
}

QList<CdDriveInfo> DjPlayerControl::cdDrives() {
    QList<CdDriveInfo> drives;
    if (!running_) return drives;
    for (int16_t drive = 0; drive < djGetCdDrivesCount(); ++drive) {
        CdDriveInfo info{tagText(djGetCdDriveDesc(drive, nullptr)), djGetCdStatus(drive), {}};
        if (info.status == kCdDisc) info.tracks = cdTracks(drive);
        drives.append(info);
    }
    return drives;
}

}  // namespace tarvio
