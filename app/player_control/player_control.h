// The program's only way to the engine: one player control with the members the practice player
// and the window rely on, and the events it raises back. Every member takes the player number first (always 0 here)
// and ignores failures unless it returns a result.
//
// Thread contract: members are called on the window thread; events are delivered on the window
// thread, one at a time, in the order the engine raised them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "cd_drives.h"
#include "dj_api.h"

namespace tarvio {

// The position units of setPositionUnit that the window uses.
enum PositionUnit : int32_t {
    kUnitMilliseconds = DJ_UNIT_MILLISECONDS,
    kUnitSeconds = DJ_UNIT_SECONDS,
    kUnitPercent = DJ_UNIT_PERCENT,
};

// How often the spectrum display is redrawn while its player plays, ms.
inline constexpr int kSpectrumPeriodMs = 50;

// The kinds of play-list entry text that the window shows (the engine's old-form list texts).
enum EntryText : int32_t {
    kEntryPath = DJ_LIST_OLD_PATH,
    kEntryTitle = DJ_LIST_OLD_TITLE,
    kEntryArtist = DJ_LIST_OLD_ARTIST,
    kEntryAlbum = DJ_LIST_OLD_ALBUM,
    kEntryDuration = DJ_LIST_OLD_DURATION_SHORT,
};

// Where the sound stands and how long it is, in ms of its own time (no tempo scaling); -1 unknown.
struct SongTimes {
    int32_t positionMs = -1;
    int32_t durationMs = -1;
};

class PlayerControlEvents {
public:
    virtual ~PlayerControlEvents() = default;
    virtual void onSoundFinished(int16_t player) = 0;  // end of the sound or of the play range
    virtual void onPlaying(int16_t player) = 0;        // started or resumed
    virtual void onStopped(int16_t player) = 0;        // stopped on request
    virtual void onLoaded(int16_t player) = 0;         // a sound was loaded
    virtual void onBpm(int16_t player, float bpm) = 0; // tempo detected, 0 when none
    // The system's sound devices changed (one came or went; the output may have failed).
    virtual void onDevicesChanged() = 0;
    virtual void onOverviewReady(int16_t player) = 0;  // the sound's overview can be read
    // An export (PlayerControl::exportSound) went on, percent done 0..100, and ended: 0 when
    // the file is in place, else the engine's result code (DJ_ERR_CANCELLED after a cancel).
    virtual void onExportProgress(int16_t /*player*/, int32_t /*percent*/) {}
    virtual void onExportFinished(int16_t /*player*/, int32_t /*result*/) {}
    // A pass of a range played round (playRangeLooped) ended; the next one plays already.
    virtual void onPassEnded(int16_t /*player*/) {}
};

// Answers a message of the engine on the window thread: true for OK or Yes, false for No.
using MessageAnswerer = std::function<bool(const QString &caption, const QString &text, bool yesNo)>;

class PlayerControl {
public:
    virtual ~PlayerControl() = default;

    // Messages of the engine go to `answerer` from now on; empty leaves them to the engine's default.
    virtual void setMessageAnswerer(MessageAnswerer answerer) = 0;

    // Events go to `events` from now on; null drops them.
    virtual void setEvents(PlayerControlEvents *events) = 0;

    virtual int16_t outputCount() = 0;
    // Brings up the outputs and player 0. `mode` and `window` are kept for the caller's sake.
    virtual void start(int16_t mode, uint32_t window) = 0;
    // Runs once when the window closes: the engine is shut down.
    virtual void shutdown() = 0;

    virtual void setPositionUnit(int32_t unit) = 0;
    // Loads a sound that can change tempo and pitch; negative on failure.
    virtual int32_t loadForMixing(int16_t player, const QString &path) = 0;
    virtual void play(int16_t player) = 0;
    virtual void playRange(int16_t player, int32_t from, int32_t to) = 0;
    // Plays [fromMs, toMs) of song time round and round without a gap, each pass ending with
    // onPassEnded, until stop, play, playRange or a load. False (nothing done) when the control
    // cannot: the caller plays the range once instead.
    virtual bool playRangeLooped(int16_t /*player*/, int32_t /*fromMs*/, int32_t /*toMs*/) { return false; }
    virtual void stop(int16_t player) = 0;
    virtual void pause(int16_t player) = 0;
    virtual void resume(int16_t player) = 0;
    virtual void seek(int16_t player, int32_t position) = 0;
    // Whether the player is playing now (not paused, stopped or waiting).
    virtual bool playing(int16_t player) = 0;
    // Position in the current unit; negative on failure.
    virtual int32_t position(int16_t player) = 0;
    // Position in whole percent of the song; negative on failure.
    virtual int32_t positionPercent(int16_t player) = 0;
    // Position and duration of the sound in its own time, whatever the position unit.
    virtual SongTimes songTimes(int16_t player) = 0;
    // Ms from now until a sound started now is heard (what the output holds); 0 when unknown.
    virtual double outputDelayMs(int16_t /*player*/) { return 0.0; }
    // The next start of the player's sound is heard `ms` after the end of what it played was
    // heard, to the frame (a start asked for earlier waits for that moment); 0 takes it back.
    // False when the control cannot: a start is then heard when it is made.
    virtual bool setStartGap(int16_t /*player*/, double /*ms*/) { return false; }
    // The loaded sound's envelope as `points` (min, max) pairs in -1..1 written to `minMax`: 0, or
    // negative while it is being made (onOverviewReady follows) or when there is none.
    virtual int32_t overview(int16_t player, int32_t points, float *minMax) = 0;

    virtual void setVolume(int16_t player, int32_t volume) = 0;  // 0..100
    // +50 is the left side, -50 the right side.
    virtual void setBalance(int16_t player, int16_t balance) = 0;
    virtual void setTempo(int16_t player, float percent) = 0;
    virtual void setPitch(int16_t player, int16_t semitones) = 0;

    // The engine's play list of the player.
    virtual void playListLoad(int16_t player, const QString &path, int32_t pls) = 0;
    virtual void playListSave(int16_t player, const QString &path, int32_t pls) = 0;
    virtual int16_t playListCount(int16_t player) = 0;
    virtual QString playListItemText(int16_t player, int16_t index, int32_t kind) = 0;
    virtual int32_t playListAdd(int16_t player, const QString &path, int16_t position) = 0;
    virtual void playListRemove(int16_t player, int16_t index) = 0;

    // The player's spectrum display, drawn into a picture of `size` pixels that the control
    // holds; a later call redraws it at the new size from then on. The bars spread over the width.
    virtual void attachSpectrum(int16_t player, QSize size) = 0;
    virtual void setSpectrumStyle(int16_t player, int32_t style) = 0;
    virtual void showSpectrum(int16_t player, int32_t mode) = 0;
    // The spectrum's picture as it is now; null before attachSpectrum.
    virtual QImage spectrumPicture(int16_t player) = 0;

    // Writes the loaded sound, from `fromMs` to `toMs` of its own time (0, 0: all of it), at
    // its current speed, pitch, volume and balance into `path` in `format` (DjExportFormat) on
    // the engine's worker: 0 when started (progress and the end arrive as events), else the
    // engine's result code and nothing is written.
    virtual int32_t exportSound(int16_t player, const QString &path, int32_t fromMs, int32_t toMs, int32_t format) = 0;
    // Cancels the export; its end event follows with DJ_ERR_CANCELLED and no file is left.
    virtual void cancelExport(int16_t player) = 0;
    // The engine's text of a result code, for a message.
    virtual QString resultText(int32_t code) = 0;
    // The count-in: `clicks` clicks `intervalMs` apart, the first `leadMs` from now, heard on the
    // song's output (a spare player of the engine); stopCountIn silences them. Nothing by default.
    virtual void playCountIn(double /*leadMs*/, int /*clicks*/, double /*intervalMs*/) {}
    virtual void stopCountIn() {}

    // The loop section was cleared in the window.
    virtual void loopCleared(int16_t player, int16_t flag) = 0;

    // The host's CD drives and the tracks of the discs they hold; none by default.
    virtual QList<CdDriveInfo> cdDrives() { return {}; }
};

}  // namespace tarvio
