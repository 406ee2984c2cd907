// The player: one output device, at most one loaded sound, and what the engine keeps about it,
// in parts by lifetime:
//   PlayerSettings  set by callers and kept across loads and closes;
//   LoadedSound     the sound's channel and what it was made from (freed and reset by a close
//                   or the next load);
//   PlayState       where playback stands (reset with the sound);
//   SoundInfo       what the sound's file and tags tell (reset with the sound);
//   PlayerEffects   effects, equalizer bands, EAX and triggers (kept across loads);
//   PlayerDisplays  the player's visual feedback objects (kept);
//   PlayerBpm       the BPM detection worker (kept; the worker ends before the player goes);
//   PlayerFades     a fader's mix on the player: mix point, slide notification, volume
//                   watchers and the brake (the mix point is reset with the sound).
// An engine area that keeps more per player adds its own part here when it is built.
//
// Thread contract:
//   - `mutex` (a plain mutex) guards every field against the poll thread, the timers and the
//     workers. It is never taken twice on one thread, never held while an event is raised
//     (events.h) and never held while waiting: a wait (the stop fade) releases it first.
//   - Fields that are atomics are read without the lock by the threads they keep apart.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "object.h"

namespace velmor::engine {

class COutput;
class CSound;      // the wave file reader
class CFileInfo;   // technical and tag information of the loaded file
class CPlayList;   // the player's play list
class CFeedback;   // a visual feedback object (per kind 0..3)
class CTrigger;    // a position trigger

inline constexpr int kEffectCount = 9;
inline constexpr int kEqualizerBandCount = 50;
inline constexpr int kFeedbackKinds = 4;

using PlayerMutex = std::mutex;
using PlayerLock = std::unique_lock<PlayerMutex>;

// An atomic field that a part's reset can assign as a whole (it stores the other's value).
template <typename T>
struct ResettableAtomic : std::atomic<T> {
    using std::atomic<T>::operator=;
    constexpr ResettableAtomic(T value = T{}) noexcept : std::atomic<T>(value) {}
    ResettableAtomic(const ResettableAtomic &other) noexcept : std::atomic<T>(other.load()) {}
    ResettableAtomic &operator=(const ResettableAtomic &other) noexcept {
        this->store(other.load());
        return *this;
    }
};

struct PlayerSettings {
    int16_t scaleUnits = 0;            // DjPositionUnit
    int16_t seekStep = 5;
    int16_t seekStepType = 1;
    bool rewindOnStop = true;
    bool rewindOnEof = true;
    std::string soundsDir;
    int32_t smoothingMs = 0;
    float volume = 1000.0f;            // 1000 = not set by a caller
    int16_t balance = 0;
    float tempoPercent = -100.0f;      // -100 = none set
    float ratePercent = -1.0f;         // -1 = none set
    float pitchSemitones = -100.0f;    // -100 = none set
    int16_t stretchQuality = 0;        // DjStretchQuality of the tempo stream
    int16_t listMode = 0;              // set by each load: 0 single, 1 list item, 2 list item for mixing
    Owned<CPlayList> playList;         // null until the play-list functions make one
    int16_t faderIndex = -1;           // the fader the player belongs to; -1 none
};

struct LoadedSound {
    uint32_t channel = 0;              // playing channel; 0 = no sound; the tempo stream when mixing
    std::string fileName;              // path of the loaded sound, or "memory file"
    bool isModule = false;
    bool isNetStream = false;
    bool isTempoStream = false;
    bool isMono = false;
    float baseFrequency = -1.0f;       // the sound's own sample rate
    // A CD track read into memory by the CD track reader (the CD area's worker fills it).
    int16_t memorySourceKind = 0;      // 0 none, 1 CD track image, 2 CD track image for mixing
    uint8_t *memBuffer = nullptr;      // owned (malloc); freed by releaseSound and reset
    int32_t memSize = 0;
    ResettableAtomic<bool> memReady{false};
    ResettableAtomic<bool> cdReaderRunning{false};
    // The copy reached the track's end and its tempo is still to be measured (under `mutex`).
    bool cdTrackCopied = false;
};

struct PlayState {
    bool stopRequested = false;
    bool stopping = false;             // a stop is waiting out its fade without the lock
    ResettableAtomic<bool> loading{false};  // a mixing load is running; the poll thread skips
    ResettableAtomic<bool> seeking{false};  // a relative move is running; the poll thread skips
    ResettableAtomic<bool> stalled{false};  // an internet stream waits for data
    uint64_t lastPosition = 0;
    bool endSignalled = false;
    uint32_t playStartTick = 0;
    uint32_t moduleElapsedMs = 0;
    bool held = false;                 // stopped by a move while paused: reported as paused
    uint64_t fromPosition = 0;
    uint64_t toPosition = 0;
    bool toActive = false;             // a play range's end is watched
    uint32_t loopSync = 0;             // a looped range plays: its pass notification on...
    uint32_t loopChannel = 0;          // ...this channel
    uint32_t endSync = 0;              // the platform ends the range: its end notification on...
    uint32_t endChannel = 0;           // ...this channel
    ResettableAtomic<uint32_t> endHeard{0};  // that notification came (its sync), not yet handled
    uint32_t soundEndSync = 0;         // the platform reports the end of the whole sound on...
    uint32_t soundEndChannel = 0;      // ...this channel
    ResettableAtomic<uint32_t> soundEndHeard{0};  // the channel whose end was heard, not yet handled
    std::chrono::steady_clock::time_point endSeenAt{};  // the poll round saw the end, not yet heard
    ResettableAtomic<uint64_t> passesHeard{0};
    float startGapSeconds = 0.0f;      // a start gap asked for, not yet used by a play (start_gap.h)  // loop passes heard, not yet reported: sync << 32 | count
};

struct SoundInfo {
    Owned<CSound> waveFile;            // the wave reader of djAnalyzeFile
    Owned<CFileInfo> fileInfo;
    bool isShoutcast = false;
    std::vector<std::string> httpHeaders;     // internet stream header lines
    std::vector<std::string> streamMetadata;
    std::vector<std::string> oggComments;
    std::vector<uint8_t> id3v1Block;          // the ID3v1 block (empty = none)
    std::vector<uint8_t> id3v2Block;          // the ID3v2 block (its size is the size)
};

// One effect of the player: its platform handle (0 off) and its parameter record, kept as raw
// bytes large enough for any effect's record.
struct EffectSlot {
    uint32_t handle = 0;
    alignas(8) std::array<std::byte, 64> parameters{};
};

// One equalizer band: its platform handle (0 off) and its stored settings.
struct EqualizerBand {
    uint32_t handle = 0;
    float centre = 0.0f;
    float bandwidth = 0.0f;
    float gain = 0.0f;
};

struct PlayerEffects {
    std::array<EffectSlot, kEffectCount> effects{};
    std::array<EqualizerBand, kEqualizerBandCount> eqBands{};
    int16_t eaxPreset = -1;
    std::vector<Owned<CTrigger>> triggers;
};

struct PlayerDisplays {
    std::array<Owned<CFeedback>, kFeedbackKinds> feedback;
};

// The CD track reader's worker and its decoding stream (the image itself is LoadedSound's):
// kept across resets, since only the reader's stop joins the worker.
struct CdTrackReading {
    std::thread cdReaderThread;        // joinable from the start until a stop joins it
    uint32_t cdDecodeChannel = 0;      // decoding CD stream while the worker reads it
};

// BPM detection (engine/core/bpm).
struct PlayerBpm {
    std::jthread bpmThread;                 // the detection worker
    std::atomic<bool> bpmRunning{false};    // set from its start until it has raised its event
    float bpmWindow = 30.0f;                // seconds of sound analysed
};

// A fader's mix on the player (engine/core/faders). The watchers and the brake end on a stop
// request (stopPlayerWorkers, djExit).
struct PlayerFades {
    float mixPointPercent = 0.0f;           // percent of the duration that starts the next mix; 0 none
    uint32_t fadeSync = 0;                  // the end-of-slide notification of the running fade
    std::jthread fadeInWatchThread;
    std::jthread fadeOutWatchThread;
    std::jthread brakeThread;
};

class CPlayer : public CObject,
                public PlayerSettings,
                public LoadedSound,
                public PlayState,
                public SoundInfo,
                public PlayerEffects,
                public PlayerDisplays,
                public CdTrackReading,
                public PlayerBpm,
                public PlayerFades {
public:
    CPlayer(int16_t number, COutput *outputDevice);
    ~CPlayer() override;
    const char *className() const override { return "CPlayer"; }

    // Empties the sound's parts (sound, play state, information); the settings stay. Caller
    // holds `mutex`; the channel must already be released (releaseSound).
    void reset();

    mutable PlayerMutex mutex;

    const int16_t index;               // the player's number
    COutput *output;                   // the device the player plays on
};

// Frees the loaded sound: BPM state of a tempo stream, the channel with every decoder behind
// it, and a CD track's memory image. Caller holds `mutex`. Safe on an empty player.
void releaseSound(CPlayer &player);
// Frees a loaded sound's channel (with its tempo detection, by the call its kind needs).
void freeSoundChannel(uint32_t channel, bool isModule, bool isTempoStream);

// The player with that number, or null (no device selection: for the poll thread and timers).
CPlayer *findPlayer(int16_t number);

// The player lookup of every per-player function: finds the player and makes its output device
// the platform's current device. Null for an unknown number or a failed selection.
CPlayer *lookupPlayer(int16_t number);

}  // namespace velmor::engine
