// The player control over the engine's dj functions, on engine player 0 of the first output.
//
// Thread contract: construct, call and destroy on the window thread. The engine raises events on
// its own threads; each is posted to the window thread as a queued call and delivered there to the
// events object, in the order the engine raised them. Events still queued when the control dies
// are dropped.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>

#include "player_control.h"

namespace tarvio {

class DjPlayerControl : public PlayerControl {
public:
    // Starts the engine, so that the outputs can be counted.
    DjPlayerControl();
    ~DjPlayerControl() override;
    DjPlayerControl(const DjPlayerControl &) = delete;
    DjPlayerControl &operator=(const DjPlayerControl &) = delete;

    void setEvents(PlayerControlEvents *events) override;
    void setMessageAnswerer(MessageAnswerer answerer) override;
    int16_t outputCount() override;
    void start(int16_t mode, uint32_t window) override;
    void shutdown() override;
    void setPositionUnit(int32_t unit) override;
    int32_t loadForMixing(int16_t player, const QString &path) override;
    void play(int16_t player) override;
    void playRange(int16_t player, int32_t from, int32_t to) override;
    bool playRangeLooped(int16_t player, int32_t fromMs, int32_t toMs) override;
    void stop(int16_t player) override;
    void pause(int16_t player) override;
    void resume(int16_t player) override;
    bool playing(int16_t player) override;
    void seek(int16_t player, int32_t position) override;
    int32_t position(int16_t player) override;
    int32_t positionPercent(int16_t player) override;
    SongTimes songTimes(int16_t player) override;
    double outputDelayMs(int16_t player) override;
    bool setStartGap(int16_t player, double ms) override;
    int32_t overview(int16_t player, int32_t points, float *minMax) override;
    void setVolume(int16_t player, int32_t volume) override;
    void setBalance(int16_t player, int16_t balance) override;
    void setTempo(int16_t player, float percent) override;
    void setPitch(int16_t player, int16_t semitones) override;
    void playListLoad(int16_t player, const QString &path, int32_t pls) override;
    void playListSave(int16_t player, const QString &path, int32_t pls) override;
    int16_t playListCount(int16_t player) override;
    QString playListItemText(int16_t player, int16_t index, int32_t kind) override;
    int32_t playListAdd(int16_t player, const QString &path, int16_t position) override;
    void playListRemove(int16_t player, int16_t index) override;
    void attachSpectrum(int16_t player, QSize size) override;
    void setSpectrumStyle(int16_t player, int32_t style) override;
    void showSpectrum(int16_t player, int32_t mode) override;
    QImage spectrumPicture(int16_t player) override;
    int32_t exportSound(int16_t player, const QString &path, int32_t fromMs, int32_t toMs, int32_t format) override;
    void cancelExport(int16_t player) override;
    QString resultText(int32_t code) override;
    void loopCleared(int16_t player, int16_t flag) override;
    void playCountIn(double leadMs, int clicks, double intervalMs) override;
    void stopCountIn() override;
    QList<CdDriveInfo> cdDrives() override;

    // Runs on the window thread for each engine event.
    void deliver(int16_t number, int32_t event, int32_t data);

private:
    static void onEngineEvent(int16_t number, int32_t event, int32_t data);
    static int32_t onEngineMessage(const char *caption, const char *text, int32_t buttons);

    std::unique_ptr<QObject> relay_;  // lives on the window thread; queued calls target it
    PlayerControlEvents *events_ = nullptr;
    MessageAnswerer answerer_;
    bool running_ = false;
    // Player 0 plays a range round: its event 0 is the end of a pass. Read on the engine's
    // threads when an event is raised, so an event raised before the loop ended stays a pass.
    std::atomic<bool> looping_{false};
    // What the window last asked for, applied again after every load: the engine keeps only
    // values it could apply, and nothing applies while no sound is loaded.
    int16_t balance_ = 0;
    float tempo_ = 0;
    int16_t semitones_ = 0;
    // The engine's memory window the spectrum display draws into; 0 before attachSpectrum.
    uint32_t spectrumWindow_ = 0;
    // The engine player of the count-in (on the song's output; its events are not the window's)
    // and the sound it plays, kept while the engine may read it.
    int16_t clickPlayer_ = -1;
    QByteArray clickSound_;
};

}  // namespace tarvio
