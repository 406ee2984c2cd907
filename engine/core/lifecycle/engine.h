// The engine-wide state: one instance per loaded engine library.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "cd_drive.h"
#include "input_device.h"
#include "object.h"
#include "output_device.h"
#include "player.h"

namespace velmor::engine {

class CFader;     // defined with the faders
class CMixer;     // defined with the sound-card mixers
class CRecorder;  // defined with the recorders

// Thread contract:
//   - `lifecycle` serialises djInit and djExit (and the engine-wide settings they read);
//   - each list guards itself (object.h); the objects in it have their own guards;
//   - the flags are atomics, readable from any thread.
// Between djInit and djExit the lists only grow (the mixer list is also rebuilt as a whole), so
// object pointers and numbers stay valid; djExit ends every engine thread before it empties them.
struct Engine {
    std::mutex lifecycle;

    std::atomic<bool> initialised{false};
    std::atomic<int32_t> extendedFormats{0};  // the djInit argument: 0 refuses modules and CD tracks

    ObjectList<CPlayer> players;
    ObjectList<COutput> outputs;
    ObjectList<CInput> inputs;
    ObjectList<CCdDrive> cdDrives;
    ObjectList<CFader> faders;
    ObjectList<CMixer> mixers;
    ObjectList<CRecorder> recorders;

    std::atomic<bool> checkLatency{false};     // measure latencies in djInitOutputs
    std::atomic<bool> checkLatencySet{false};  // the first djSetCheckOutputDevicesLatency has run
    std::atomic<bool> outputsInitialised{false};
    std::atomic<bool> inputsInitialised{false};  // djInitInputs has run
    std::atomic<int16_t> bufferLength{500};    // ms, given to the platform by djSetBufferLength
};

Engine &engine();

// Start-up and shutdown (djInit, djExit). Both are serialised by `lifecycle`.
bool startEngine(int32_t extendedFormats);
void stopEngine();

}  // namespace velmor::engine
