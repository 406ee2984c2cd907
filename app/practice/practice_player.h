// The practice player: the program's state and its rules (transport, the knobs' values, the loop
// section, the delay before a repeat or the next song, continuous play, the play list's selection
// and the per-song settings). It reaches the engine only through the PlayerControl, receives the
// control's events, and tells whoever shows it what changed through its signals. It knows no
// widget: the window lays out, draws and forwards input.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

#include "app_state.h"
#include "../player_control/player_control.h"

namespace tarvio {

struct ConfigValues;

class PracticePlayer : public QObject, public PlayerControlEvents {
    Q_OBJECT
public:
    explicit PracticePlayer(PlayerControl &control, QObject *parent = nullptr);
    ~PracticePlayer() override;
    PracticePlayer(const PracticePlayer &) = delete;
    PracticePlayer &operator=(const PracticePlayer &) = delete;

    AppState &state() { return state_; }
    const AppState &state() const { return state_; }

    // Start-up: false when there is no output to play on. `window` is handed to the engine.
    bool start(uint32_t window);
    // The stored values of Config.dat (the spectrum's line is the window's) and back.
    void applyConfig(const ConfigValues &values);
    ConfigValues config() const;
    // Stops the player and shuts the engine down; runs once.
    void shutdown();
    bool running() const { return started_; }

    // Play list: the rows as shown, selection, adding and removing entries.
    QStringList rows() const;
    int entryCount() const { return control_.playListCount(0); }
    int selectedIndex() const { return state_.selectedIndex; }
    void select(int row);
    void selectAndShow(int row);  // selected by the player: the window shows it too
    // Appends the files after the last entry; true when any was added.
    bool addFiles(const QStringList &paths);
    void removeSelected();
    void removeAll();
    // The folder the add-files dialog opens in: where the last file added came from.
    QString lastFolder() const;

    // Transport.
    void StartPlay();
    void playOrStop();         // Play / Stop
    bool canPause() const;     // Pause has something to pause or hold
    void pauseOrResume();      // Pause
    void seekPercent(int32_t percent);
    void seekSong(int32_t ms);  // in ms of song time
    void followPosition(bool follow);  // the position readout follows the song (or is held)
    const QTimer &positionTimer() const { return tmrPos_; }

    // Commands of the keyboard and the list.
    void togglePlay();              // starts, or pauses and resumes
    void playRow(int row);          // the row plays from its start, whatever played before
    void stop();                    // stops, or ends the wait before a repeat or the next song
    void seekBy(int32_t deltaMs);   // in the song's own time, within the song
    void stepTempo(float delta);    // within the speed knob's range, in tenths of a percent
    void stepPitch(int delta);      // within the pitch knob's range
    void loopPlayNow();             // Loop Play pressed and released
    int playingRow() const { return state_.playing ? state_.playingIndex : -1; }
    const QTimer &readoutTimer() const { return tmrReadout_; }

    // Knobs (values from the window's knobs).
    void setTempo(float percent);
    void setPitch(int16_t semitones);
    void setVolume(int volume);
    void setBalance(int16_t balance);

    // Loop section.
    bool hasSection() const { return state_.loopStart != 0; }
    void markLoopPoint();
    void stopForLoopPlay();  // Loop Play pressed
    void loopPlay();         // Loop Play released
    void clearSection();
    // The section's start or end at the position playing now (song time).
    void markStartHere();
    void markEndHere();
    // A section typed, nudged or dragged, in ms of song time. While loop play is playing, the
    // engine's range follows at once.
    void setSection(int32_t start, int32_t end);

    // Named sections of the selected song: the section as it stands kept under a name (replacing
    // one of that name), one chosen as the section, or dropped. Written when settings are recorded.
    QStringList sectionNames() const;
    void keepSection(const QString &name);
    void chooseSection(int index);
    void dropSection(int index);

    // Practice aids; they apply from the next Loop Play (the limit at once).
    void setAids(const PracticeAids &aids);

    // Toggles and the delay.
    void toggleContinuousPlay();
    void toggleDelay();
    void setDelaySeconds(float seconds);
    bool waiting() const;
    const QTimer &delayTimer() const { return tmrDelay_; }
    QTimer &delayTimer() { return tmrDelay_; }

    // Export of the marked section (or the whole song without one) at the current speed and
    // pitch into a file (practice_export.cpp).
    struct ExportPlan {
        QString song;           // the song written
        int32_t fromMs = 0;     // song time; 0, 0: the whole song
        int32_t toMs = 0;
        QString suggestedPath;  // beside the song: "song (-20%, +2).flac"
    };
    // What Export would write now; an empty song when no entry is selected.
    ExportPlan exportPlan() const;
    // The default file name for a song at a speed and pitch, with the extension `suffix`.
    static QString exportName(const QString &song, float tempo, int semitones, const QString &suffix);
    // Starts writing the plan's sound into `path`, its format from the extension (.wav,
    // .flac, .ogg, .mp3): true when started, else a notice says why. The selected song is
    // loaded first when another one (or none) is loaded: what plays stops then.
    bool startExport(const QString &path);
    void cancelExport();
    bool exporting() const { return exporting_; }

    // Per-song settings.
    void CheckForParams();
    bool canRecordSettings() const { return state_.selectedIndex >= 0; }
    void recordSettings();

    // Control events.
    void onSoundFinished(int16_t player) override;
    void onPlaying(int16_t player) override;
    void onStopped(int16_t player) override;
    void onLoaded(int16_t player) override;
    void onBpm(int16_t player, float bpm) override;
    void onDevicesChanged() override;
    void onOverviewReady(int16_t player) override;
    void onExportProgress(int16_t player, int32_t percent) override;
    void onExportFinished(int16_t player, int32_t result) override;
    void onPassEnded(int16_t player) override;

    static constexpr int kOverviewPoints = 2048;

signals:
    void playShown(bool playing);      // Play / Stop shows playing or idle
    void pauseShown(bool engaged);
    void loopPlayShown(bool ready);    // Loop Play ready, or unavailable
    void soundLoaded();                // Play and Loop Play take presses again
    void markCaptionChanged(bool markingEnd);
    void sectionChanged(int32_t start, int32_t end);
    void tagLineChanged(const QString &line);
    void tempoChanged(float percent);
    void pitchChanged(int semitones);
    void volumeChanged(float volume);
    void bpmChanged(float bpm);
    void positionChanged(int32_t percent);  // whole percent of the song
    void positionReset();                   // nothing plays: the position returns to the start
    void continuousPlayChanged(bool on);
    void delayChanged(bool on);
    void recordAvailable(bool available);   // the selected entry can keep settings
    void rowsChanged();
    void rowSelected(int row);              // selection made by the player, not by the window
    void rowRemoved(int row);
    void notice(const QString &title, const QString &text);
    void timesChanged(int32_t elapsedMs, int32_t totalMs);  // song time, -1 unknown
    void playingRowChanged(int row);        // -1 when nothing plays
    void overviewChanged(const std::vector<float> &minMax);  // kOverviewPoints pairs, or empty
    void passesChanged(int passes);         // passes of the section since Loop Play
    void aidsChanged(const PracticeAids &aids);  // the selected song's aids were read
    void exportProgress(int percent);
    void exportFinished(bool written);      // false after a cancel or a failure (a notice says which)
    void sectionsChanged(const QStringList &names, int current);  // current -1: none chosen

private:
    void stopPlaying();
    void emitTimes();
    void seekAtNormalSpeed(int32_t unit, int32_t position);
    void followSectionInEngine();
    void stopHandling();
    void fetchOverview();
    void startPasses();
    bool countPass();
    void afterSoundFinished();
    void playLoopSection();
    void startWait();
    void startRepeatWait();
    void scheduleCountIn();
    void endCountIn();
    bool repeatsSeamlessly() const { return state_.continuousPlay && !state_.delayOn; }
    void endWait();
    void holdOrResumeWait();
    void endPractice();
    void delayTick();
    void applyDelayInterval();
    void rebuildTagLine();
    bool selectNextEntry();
    void removeEntry(int row);

    PlayerControl &control_;
    AppState state_;
    QTimer tmrPos_;
    QTimer tmrDelay_;
    QTimer tmrReadout_;
    int countInClicks_ = 0;  // of the count-in heard in this wait
    int repeatInMs_ = 0;     // from the start of the wait to the repeat as heard
    // How much earlier than its moment a repeat is asked for where the engine begins it exactly:
    // room for a busy machine to deliver the end and the timer late.
    static constexpr int kRepeatEarlyMs = 250;
    bool started_ = false;
    bool startAfterStop_ = false;  // a row waits for the playing sound's stop to start
    bool exporting_ = false;
};

}  // namespace tarvio
