// The player: one output device, at most one loaded sound, and everything the engine remembers
// about it.
//
// Thread contract:
//   - `mutex` guards the player's fields against the poll thread, the timers and the workers.
//     It is recursive so that an operation holding it can run another player operation (a load
//     re-applying the volume, a close stopping the sound). Never raise an event while holding
//     it (see events.h).
//   - `loading`, `seeking`, `stalled`, `memReady`, `cdReaderRunning` and `stopWorkers` are
//     atomics: they are read without the lock by the threads they keep apart.
//   - Worker threads (the seven *Thread members) watch `stopWorkers` (the CD track reader also
//     `cdReaderRunning`) and end soon after it is set; joinWorkers() joins them without the lock.
//   - Fields marked "reset" below are restored by reset(); the others survive loads and closes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "object.h"

namespace velmor::engine {

class COutput;
class CFeedback;   // a visual feedback object (per kind 0..3)
class CSound;      // the wave file reader
class CFileInfo;   // technical and tag information of the loaded file
class CPlayList;   // the player's play list
class CTrigger;    // a position trigger

inline constexpr int kEffectCount = 9;
inline constexpr int kEqualizerBandCount = 50;
inline constexpr int kFeedbackKinds = 4;
inline constexpr std::size_t kSampleBufferSize = 6146;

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

class CPlayer : public CObject {
public:
    CPlayer(int16_t number, COutput *outputDevice);
    ~CPlayer() override;
    const char *className() const override { return "CPlayer"; }

    // Restores every "reset" field, closes the wave reader, clears the file information and the
    // tag lists. Caller holds `mutex`; the sound must already be released.
    void reset();

    // Sets `stopWorkers` and joins every worker thread still running. Call without `mutex` held.
    void joinWorkers();

    mutable std::recursive_mutex mutex;

    int16_t index;                     // kept: the player's number
    COutput *output;                   // kept: the device the player plays on
    uint32_t channel = 0;              // reset: playing channel; 0 = no sound; tempo stream when mixing
    uint32_t cdDecodeChannel = 0;      // reset: decoding CD-track stream of the CD track reader
    std::string fileName;              // reset: path of the loaded sound, or "memory file"
    std::thread netLoaderThread;       // reset: worker threads
    std::thread netWatchThread;
    std::thread bpmThread;
    std::thread fadeInWatchThread;
    std::thread fadeOutWatchThread;
    std::thread brakeThread;
    std::thread cdReaderThread;
    uint32_t fadeSync = 0;             // kept until the fade ends: end-of-slide notification
    bool isModule = false;             // reset
    bool isNetStream = false;          // reset
    bool isShoutcast = false;          // reset
    bool stopRequested = false;        // reset
    int16_t memorySourceKind = 0;      // reset: 0 none, 1 CD track image, 2 CD track image for mixing
    float bpm = 0.0f;                  // reset
    uint8_t *memBuffer = nullptr;      // reset: in-memory wave image of a CD track (owned, malloc)
    int32_t memSize = 0;               // reset
    std::atomic<bool> memReady{false}; // reset
    std::atomic<bool> cdReaderRunning{false};  // reset
    float bpmWindow = 30.0f;           // reset
    bool isMono = false;               // reset
    float baseFrequency = -1.0f;       // reset: the sound's own sample rate
    bool isTempoStream = false;        // reset
    std::atomic<bool> loading{false};  // reset: a mixing load is running; the poll thread skips
    std::atomic<bool> seeking{false};  // reset: a relative move is running; the poll thread skips
    uint64_t lastPosition = 0;         // reset
    bool endSignalled = false;         // reset
    std::array<Owned<CFeedback>, kFeedbackKinds> feedback;  // kept
    int16_t scaleUnits = 0;            // kept
    int16_t seekStep = 5;              // kept
    int16_t seekStepType = 1;          // kept
    bool rewindOnStop = true;          // kept
    bool rewindOnEof = true;           // kept
    std::string soundsDir;             // kept
    int32_t smoothingMs = 0;           // kept
    uint32_t playStartTick = 0;        // reset
    uint32_t moduleElapsedMs = 0;      // reset
    Owned<CSound> waveFile;            // closed by reset
    Owned<CFileInfo> fileInfo;         // cleared by reset
    std::array<EffectSlot, kEffectCount> effects{};             // kept
    std::array<EqualizerBand, kEqualizerBandCount> eqBands{};   // kept
    float volume = 1000.0f;            // kept: 1000 = not set by a caller
    int16_t balance = 0;               // kept
    int16_t eaxPreset = -1;            // kept
    std::vector<std::string> httpHeaders;     // reset: internet stream header lines
    std::vector<std::string> streamMetadata;  // reset: stream metadata
    std::vector<std::string> oggComments;     // reset
    std::vector<uint8_t> id3v1Block;          // reset: the ID3v1 block (empty = none)
    std::vector<uint8_t> id3v2Block;          // reset: the ID3v2 block (its size is the size)
    Owned<CPlayList> playList;         // kept: null until the play-list functions make one
    int16_t listMode = 0;              // set by each load: 0 single, 1 list item, 2 list item for mixing
    std::atomic<bool> stalled{false};  // reset
    int16_t faderIndex = -1;           // kept
    std::array<uint8_t, kSampleBufferSize> sampleBuffer{};
    bool held = false;                 // reset
    uint64_t fromPosition = 0;         // reset
    uint64_t toPosition = 0;           // reset
    float tempoPercent = -100.0f;      // kept: -100 = none set
    float ratePercent = -1.0f;         // kept: -1 = none set
    float pitchSemitones = -100.0f;    // kept: -100 = none set
    float mixPointPercent = 0.0f;      // reset
    bool toActive = false;             // reset
    std::vector<Owned<CTrigger>> triggers;  // kept

    std::atomic<bool> stopWorkers{false};  // djExit asks the workers to end
};

// Frees the loaded sound: BPM state of a tempo stream, the channel with every decoder behind
// it, and a CD track's memory image. Caller holds `mutex`. Safe on an empty player.
void releaseSound(CPlayer &player);

// Stops the CD track reader if it runs: clears `cdReaderRunning`, waits for the thread, frees
// the memory image. Call without `mutex` held: the reader may need it to end.
void stopCdTrackReader(CPlayer &player);

// The player with that number, or null (no device selection: for the poll thread and timers).
CPlayer *findPlayer(int16_t number);

// The player lookup of every per-player function: finds the player and makes its output device
// the platform's current device. Null for an unknown number or a failed selection.
CPlayer *lookupPlayer(int16_t number);

}  // namespace velmor::engine
