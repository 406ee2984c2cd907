// The per-player steps: what the engine's areas do to a player at fixed moments (end of a
// sound, next list item, re-application after a load, waveform feed, mix point, triggers,
// recorder levels, stream watcher, automatic BPM …), in one explicit table.
//
// Core code runs a step through the table (`playerSteps().feedWaveform(player)`); an area that
// exists fills its entries when the table is built (player_steps.cpp). A step whose area is
// not built is an empty entry: Step::operator() skips it and answers the entry's "absent" value.
// That is the one place where absent areas are skipped.
//
// Adding an area's steps:
//   1. write the step functions in the area's own files;
//   2. in one function of the area, `void registerXxxSteps(PlayerSteps &steps)`, set its entries:
//        steps.feedWaveform = &feedWaveform;
//   3. declare that function at the end of this file and call it in buildPlayerSteps()
//      (player_steps.cpp).
// A new kind of step is a new entry below, with its contract and its absent value.
//
// Thread contract of every step: unless its entry says otherwise the caller holds the player's
// lock (a plain mutex: a step must not take it again, nor call a dj export) and no event may be
// raised inside: add events to `events`. A step never waits for long under the lock.
#pragma once

#include <cstdint>

#include "events.h"

namespace velmor::engine {

class CPlayer;

// One entry: a function an area may provide, and the answer when none is provided.
template <typename Result, typename... Params>
class Step {
public:
    using Function = Result (*)(Params...);

    constexpr Step() = default;
    constexpr explicit Step(Result absent) : absent_(absent) {}
    Step &operator=(Function function) {
        function_ = function;
        return *this;
    }

    bool provided() const { return function_ != nullptr; }
    Result operator()(Params... args) const { return function_ ? function_(args...) : absent_; }

private:
    Function function_ = nullptr;
    Result absent_{};
};

template <typename... Params>
class Step<void, Params...> {
public:
    using Function = void (*)(Params...);

    Step &operator=(Function function) {
        function_ = function;
        return *this;
    }

    bool provided() const { return function_ != nullptr; }
    void operator()(Params... args) const {
        if (function_) function_(args...);
    }

private:
    Function function_ = nullptr;
};

struct PlayerSteps {
    // ---- loading (sound_loader.cpp, settings_reapplication.cpp) ----
    // Switches the player's stored effects and equalizer bands on again on its new channel and,
    // for a sound that is not a tempo stream, re-applies its EAX environment. (effects)
    Step<void, CPlayer &> reapplyEffects;
    // Re-arms all of the player's triggers; also after a rewind on stop. (triggers)
    Step<void, CPlayer &> rearmTriggers;
    // Starts BPM detection when automatic detection is on; also after a tempo or rate change.
    // May start a worker. (BPM)
    Step<void, CPlayer &> startAutomaticBpm;
    // For a player in a fader in two-player mode: the fader's total mixing time plus its mix
    // time in whole seconds; -1 when the player is in no such fader. (faders)
    Step<int32_t, const CPlayer &> faderMixingSeconds{-1};
    // Gathers the loaded file's information as djAnalyzeFile does (result ignored). WITHOUT the
    // player's lock: the wave reader may ask the host. (file information)
    Step<int32_t, int16_t> analyzeFile{DJ_OK};
    // Starts the CD track reader of drive `drive`, track `track` for player `player` (list mode,
    // for mixing); 0 or a result code. Called WITHOUT the player's lock. (CD tracks)
    Step<int32_t, int16_t, int16_t, int32_t, int16_t, bool> startCdTrackReader{DJ_ERR_OTHER};
    // A load that replaces the player's sound (not the load of the CD image itself), djCloseSound
    // and djExit: ends a CD track copy still writing the player's image and waits for it. WITHOUT
    // the player's lock. (CD tracks)
    Step<void, CPlayer &> stopCdTrackReader;
    // A CD track copy reached the track's end: starts BPM analysis of the player's sound,
    // whatever the automatic switch holds, once that sound is loaded. On the reader thread and
    // after the track's load, WITHOUT the player's lock. (BPM)
    Step<void, CPlayer &> analyseCopiedCdTrack;

    // ---- play lists (sound_loader.cpp, position_query.cpp, playback_end.cpp) ----
    // The number of items in the player's play list (0 without one).
    Step<int32_t, const CPlayer &> playListItemCount{0};
    // The number of the play list's current item (event 11's data).
    Step<int32_t, CPlayer &> currentPlayListItem{0};
    // Loads and starts the next item after the sound finished in list mode 1. Called WITHOUT any
    // lock held, on the thread that noticed the end (poll thread or a caller's move).
    Step<void, int16_t> continueWithNextListItem;
    // djPlayListExecute and its kin on a list driven by a fader's automatic mix. WITHOUT any
    // lock. (faders)
    Step<void, int16_t> faderListMixStep;
    // An address item of a play list is opened by the internet loader in list mode; true when
    // the loader started (it then starts playback or moves on by itself). WITHOUT any lock.
    // (internet streams)
    Step<bool, int16_t, int32_t> startNetListItem{false};

    // ---- closing and shutdown (sound_closer.cpp, engine.cpp) ----
    // djCloseSound, before the channel is freed: removes the player's effects and equalizer
    // bands from the channel (they stay stored for the next sound). (effects)
    Step<void, CPlayer &> removeEffects;
    // djCloseSound and djExit: ends the player's worker threads of the area (CD track reader,
    // BPM, internet loader …) and waits for them. WITHOUT the player's lock: a worker may need
    // it to end. (every area with per-player workers)
    Step<void, CPlayer &> stopPlayerWorkers;
    // djCloseSound and djExit: ends the volume watchers and the brake of a fade on the player
    // and waits for them. WITHOUT the player's lock: the brake takes it to end. (faders)
    Step<void, CPlayer &> stopPlayerFades;
    // djExit: waits for the player's BPM detection if one runs (it works on a stream of its own,
    // so a close need not wait). WITHOUT the player's lock: the worker takes it. (BPM)
    Step<void, CPlayer &> stopBpmDetection;
    // djCloseSound and djExit: cancels the player's connecting internet load, ends its stream
    // watcher and waits for their threads. WITHOUT the player's lock. (internet streams)
    Step<void, CPlayer &> stopNetWorkers;
    // djExit: ends the player's export, if one runs, without its end event, and waits for its
    // worker (an export works on a stream of its own, so a load or close leaves it going).
    // WITHOUT any lock. (export)
    Step<void, CPlayer &> stopExport;

    // ---- playback (playback_control.cpp, playback_moves.cpp) ----
    // djPlaySound of an internet stream: starts the player's stream status watcher. (internet)
    Step<void, CPlayer &> startNetStatusWatcher;
    // Playback stopped: tells every visual feedback object of the player. (visual feedback)
    Step<void, CPlayer &> notifyFeedbackStopped;
    // After a relative move: re-arms the triggers that lie ahead of the new position. (triggers)
    Step<void, CPlayer &> rearmTriggersAhead;

    // ---- poll round, every 15 ms (poll_round.cpp) ----
    // Stopped player: tells the waveform feedback, if any, that playback stopped. (feedback)
    Step<void, CPlayer &> notifyWaveformStopped;
    // Playing player: hands the waveform feedback, if its window exists, the latest 2048 bytes
    // of sample data. (visual feedback)
    Step<void, CPlayer &> feedWaveform;
    // Playing player: starts the automatic mix once `percentage` reaches the player's mix
    // point, if it has one. (faders)
    Step<void, CPlayer &, float, DeferredEvents &> checkMixPoint;
    // Playing player: fires the triggers the position has reached, if it has any. (triggers)
    Step<void, CPlayer &, float, DeferredEvents &> checkTriggers;
    // Once per round after the players, WITHOUT any lock: raises the level event of every
    // recorder that has a channel. (recorders)
    Step<void> reportRecorderLevels;

    // ---- engine life (library_attach.cpp, engine.cpp) ----
    // Builds the sound-card mixer list when the library is loaded, before any dj call; must not
    // fail. No lock. (mixers)
    Step<void> enumerateMixersOnLoad;
    // djExit: ends the visual feedback refresh timer if it runs. No lock. (visual feedback)
    Step<void> stopFeedbackRefreshTimer;
    // djExit, before the players go: kills the faders' armed fade timers and waits for a timer
    // action that is running. No lock. (faders)
    Step<void> stopFaders;
};

// The table, built on first use by buildPlayerSteps() and constant afterwards.
const PlayerSteps &playerSteps();

// ---- the areas that provide steps (each defined in the area's own files) ----
void registerPlayListSteps(PlayerSteps &steps);  // engine/media/play_list_runner.cpp
void registerFileInfoSteps(PlayerSteps &steps);  // engine/media/file_info_api.cpp
void registerEffectsTriggersSteps(PlayerSteps &steps);  // engine/core/effects_triggers/
void registerFeedbackSteps(PlayerSteps &steps);  // engine/output/feedback_steps.cpp
void registerRecorderSteps(PlayerSteps &steps);  // engine/core/inputs_recorders/recorders.cpp
void registerMixerSteps(PlayerSteps &steps);  // engine/core/output_mixers/mixer_list.cpp
void registerCdSteps(PlayerSteps &steps);  // engine/core/cd/cd_track_reader.cpp
void registerBpmSteps(PlayerSteps &steps);    // engine/core/bpm/bpm_worker.cpp
void registerFaderSteps(PlayerSteps &steps);  // engine/core/faders/fader_steps.cpp
void registerInternetSteps(PlayerSteps &steps);  // engine/core/internet/net_workers.cpp
void registerExportSteps(PlayerSteps &steps);  // engine/core/export/sound_export.cpp

}  // namespace velmor::engine
