// A player control that records what the window asks of it and raises the events a player would,
// as queued calls on the window thread.
#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "player_control/player_control.h"

namespace tarvio::test {

struct FakeEntry {
    QString path, title, artist, album, duration;
};

class FakePlayerControl : public PlayerControl {
public:
    // What the fake answers.
    int16_t outputs = 1;
    int32_t loadResult = 0;
    int32_t addResult = 0;
    int32_t exportResult = 0;  // what exportSound answers
    int32_t currentPosition = 0;
    int32_t currentPercent = 0;
    SongTimes times{0, 0};
    std::vector<float> envelope;  // (min, max) pairs; empty: no overview yet
    int overviewRequests = 0;
    std::vector<FakeEntry> entries;
    QColor spectrumColour = Qt::green;
    QSize spectrumSize;

    // Every member call, as "name args".
    QStringList calls;
    MessageAnswerer answerer;  // what the window set to answer the engine's messages
    bool isPlaying = false;
    bool outputGone = false;  // a resume does not play until the output is back
    bool loopsSeamlessly = false;  // playRangeLooped is taken (the engine's loop); else refused

    void setEvents(PlayerControlEvents *events) override { events_ = events; }
    void setMessageAnswerer(MessageAnswerer given) override { answerer = std::move(given); }
    int16_t outputCount() override { return record("outputCount"), outputs; }
    void start(int16_t mode, uint32_t) override { record(QStringLiteral("start %1").arg(mode)); }
    void shutdown() override { record("shutdown"); }
    void setPositionUnit(int32_t unit) override { record(QStringLiteral("unit %1").arg(unit)); }
    int32_t loadForMixing(int16_t, const QString &path) override {
        record(QStringLiteral("load %1").arg(path));
        if (loadResult >= 0) {
            isPlaying = false;
            post([](PlayerControlEvents *e) { e->onLoaded(0); });
        }
        return loadResult;
    }
    void play(int16_t) override {
        record("play");
        startPlaying();
    }
    void playRange(int16_t, int32_t from, int32_t to) override {
        record(QStringLiteral("playRange %1 %2").arg(from).arg(to));
        startPlaying();
    }
    bool playRangeLooped(int16_t, int32_t from, int32_t to) override {
        if (!loopsSeamlessly) return false;
        record(QStringLiteral("playRangeLooped %1 %2").arg(from).arg(to));
        startPlaying();
        return true;
    }
    void stop(int16_t) override {
        record("stop");
        if (!isPlaying) return;
        isPlaying = false;
        post([](PlayerControlEvents *e) { e->onStopped(0); });
    }
    void pause(int16_t) override { record("pause"); }
    bool playing(int16_t) override { return isPlaying; }
    void resume(int16_t) override {
        record("resume");
        if (outputGone) return;
        isPlaying = true;
        post([](PlayerControlEvents *e) { e->onPlaying(0); });
    }
    void seek(int16_t, int32_t position) override { record(QStringLiteral("seek %1").arg(position)); }
    int32_t position(int16_t) override { return record("position"), currentPosition; }
    int32_t positionPercent(int16_t) override { return currentPercent; }
    SongTimes songTimes(int16_t) override { return times; }
    // The envelope as it is, point for point (the points asked for must match its length).
    int32_t overview(int16_t, int32_t points, float *minMax) override {
        ++overviewRequests;  // not among the calls: it follows the loaded event, whenever that comes
        if (envelope.size() != static_cast<size_t>(2 * points)) return -40;
        std::copy(envelope.begin(), envelope.end(), minMax);
        return 0;
    }
    void setVolume(int16_t, int32_t volume) override { record(QStringLiteral("volume %1").arg(volume)); }
    void setBalance(int16_t, int16_t balance) override { record(QStringLiteral("balance %1").arg(balance)); }
    void setTempo(int16_t, float percent) override { record(QStringLiteral("tempo %1").arg(static_cast<double>(percent))); }
    void setPitch(int16_t, int16_t semitones) override { record(QStringLiteral("pitch %1").arg(semitones)); }
    // Lists are kept as one path a line, enough to see what was saved and loaded.
    void playListLoad(int16_t, const QString &path, int32_t pls) override {
        record(QStringLiteral("listLoad %1 %2").arg(path).arg(pls));
        entries.clear();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty()) entries.push_back({QString::fromUtf8(line), QString::fromUtf8(line), {}, {}, QStringLiteral("00:01")});
    }
    void playListSave(int16_t, const QString &path, int32_t pls) override {
        record(QStringLiteral("listSave %1 %2").arg(path).arg(pls));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        for (const FakeEntry &e : entries) file.write(e.path.toUtf8() + '\n');
    }
    int16_t playListCount(int16_t) override { return static_cast<int16_t>(entries.size()); }
    QString playListItemText(int16_t, int16_t index, int32_t kind) override {
        if (index < 0 || index >= static_cast<int>(entries.size())) return {};
        const FakeEntry &e = entries[static_cast<size_t>(index)];
        switch (kind) {
        case kEntryPath: return e.path;
        case kEntryTitle: return e.title;
        case kEntryArtist: return e.artist;
        case kEntryAlbum: return e.album;
        case kEntryDuration: return e.duration;
        default: return {};
        }
    }
    int32_t playListAdd(int16_t, const QString &path, int16_t position) override {
        record(QStringLiteral("add %1 %2").arg(path).arg(position));
        if (addResult < 0) return addResult;
        entries.push_back({path, path.section(QLatin1Char('/'), -1), {}, {}, QStringLiteral("00:01")});
        return 0;
    }
    void playListRemove(int16_t, int16_t index) override {
        record(QStringLiteral("remove %1").arg(index));
        if (index >= 0 && index < static_cast<int>(entries.size())) entries.erase(entries.begin() + index);
    }
    // The spectrum's picture is a plain fill of `spectrumColour` at the size last attached.
    void attachSpectrum(int16_t, QSize size) override {
        record(QStringLiteral("attachSpectrum %1x%2").arg(size.width()).arg(size.height()));
        spectrumSize = size;
    }
    void setSpectrumStyle(int16_t, int32_t style) override { record(QStringLiteral("spectrumStyle %1").arg(style)); }
    void showSpectrum(int16_t, int32_t mode) override { record(QStringLiteral("showSpectrum %1").arg(mode)); }
    QImage spectrumPicture(int16_t) override {
        if (spectrumSize.isEmpty()) return {};
        QImage picture(spectrumSize, QImage::Format_RGB32);
        picture.fill(spectrumColour);
        return picture;
    }
    void loopCleared(int16_t, int16_t flag) override { record(QStringLiteral("loopCleared %1").arg(flag)); }
    int32_t exportSound(int16_t, const QString &path, int32_t fromMs, int32_t toMs, int32_t format) override {
        record(QStringLiteral("export %1 %2 %3 %4").arg(path).arg(fromMs).arg(toMs).arg(format));
        return exportResult;
    }
    // A cancel ends the export at once, as the engine's does.
    void cancelExport(int16_t) override {
        record("cancelExport");
        exportEnds(DJ_ERR_CANCELLED);
    }
    QString resultText(int32_t code) override { return QStringLiteral("result %1").arg(code); }

    // The running export's events.
    void exportGoesOn(int32_t percent) {
        post([percent](PlayerControlEvents *e) { e->onExportProgress(0, percent); });
    }
    void exportEnds(int32_t result) {
        post([result](PlayerControlEvents *e) { e->onExportFinished(0, result); });
    }
    void playCountIn(double leadMs, int clicks, double intervalMs) override {
        record(QStringLiteral("countIn %1 %2 %3").arg(leadMs).arg(clicks).arg(intervalMs));
    }
    void stopCountIn() override { record("stopCountIn"); }

    // The output fails under the playing sound: the player pauses and the devices changed.
    void loseOutput() {
        isPlaying = false;
        outputGone = true;
        post([](PlayerControlEvents *e) { e->onDevicesChanged(); });
    }
    // The sound (or its play range) reaches its end, as the engine reports it.
    void finish() {
        isPlaying = false;
        post([](PlayerControlEvents *e) { e->onSoundFinished(0); });
    }
    // A pass of a range played round ends; the sound goes on.
    void passEnded() {
        post([](PlayerControlEvents *e) { e->onPassEnded(0); });
    }
    // The overview is made: it can be read, and the event says so.
    void overviewMade(std::vector<float> pairs) {
        envelope = std::move(pairs);
        post([](PlayerControlEvents *e) { e->onOverviewReady(0); });
    }
    QString lastCall(const QString &prefix) const {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->startsWith(prefix)) return *it;
        return {};
    }
    QStringList callsSince(qsizetype mark) const { return calls.mid(mark); }

private:
    void record(const QString &call) { calls << call; }
    void record(const char *call) { calls << QString::fromLatin1(call); }
    void startPlaying() {
        isPlaying = true;
        post([](PlayerControlEvents *e) { e->onPlaying(0); });
    }
    template <typename Event>
    void post(Event event) {
        QMetaObject::invokeMethod(
            &relay_, [this, event] { if (events_) event(events_); }, Qt::QueuedConnection);
    }

    PlayerControlEvents *events_ = nullptr;
    QObject relay_;
};

}  // namespace tarvio::test
