/*
 * Runs recorders that monitor input levels. addRecorder binds a new recorder to an available input
 * and makes sure the poll thread runs. Starting and stopping swap the recorder's recording handle
 * through replaceRecording, which waits for any level report in flight, so a stopped recording's
 * level never arrives after the stop returns. Each poll round, reportRecorderLevels reads the
 * level of every active handle and raises a level event packing the left and right values.
 */
#include "recorders.h"

#include <algorithm>
#include <mutex>

#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "input_device.h"
#include "inputs.h"
#include "platform_api.h"
#include "player_steps.h"
#include "poll_thread.h"
#include "recorder.h"

namespace velmor::engine {

namespace {

// Under inputsLock: the input a recorder may use, or false with the result code.
bool availableInput(int16_t number, CInput **input, int32_t *code) {
    *input = selectInput(number);
    *code = !*input ? DJ_ERR_NO_INPUT : !(*input)->initialised ? DJ_ERR_DRIVER : DJ_OK;
    // A device whose recording initialisation failed gives DJ_ERR_DRIVER; an unknown or
    // unselectable one gives DJ_ERR_NO_INPUT.
    return *code == DJ_OK;
}

// Puts `handle` in place of the recorder's recording and stops that one.
void replaceRecording(CRecorder &recorder, uint32_t handle) {
    // The old recording is stopped only after replaceHandle has waited out its report, and only
    // when a handle was actually held.
    if (const uint32_t previous = recorder.replaceHandle(handle)) platform().core.BASS_ChannelStop(previous);
}

}  // namespace

int32_t addRecorder(int16_t number) {
    int32_t code = DJ_OK;
    {
        std::lock_guard lock(inputsLock());
        CInput *input = nullptr;
        if (!availableInput(number, &input, &code)) return code;
        // appendMade passes the new position, which becomes both the recorder's number and the
        // returned code.
        code = static_cast<int32_t>(engine().recorders.appendMade([input](size_t position) {
            auto recorder = makeOwned<CRecorder>();
            recorder->number = static_cast<int16_t>(position);
            recorder->input = input;
            return recorder;
        }));
    }
    // This is called after the inputs lock is released.
    ensurePollThreadRunning();
    return code;
}

int32_t changeRecorderInput(int16_t number, int16_t inputNumber) {
    CRecorder *recorder = engine().recorders.at(number);
    if (!recorder) return DJ_ERR_NO_RECORDER;
    std::lock_guard lock(inputsLock());
    CInput *input = nullptr;
    int32_t code = DJ_OK;
    if (!availableInput(inputNumber, &input, &code)) return code;
    // Only the input pointer changes here; a recording already running continues on its old device
    // until the next start.
    recorder->input = input;
    return DJ_OK;
}

int32_t startRecorder(int16_t number) {
    CRecorder *recorder = engine().recorders.at(number);
    if (!recorder) return DJ_ERR_NO_RECORDER;
    replaceRecording(*recorder, 0);  // the first recording ends before the next starts
    uint32_t handle = 0;
    {
        std::lock_guard lock(inputsLock());
        const auto &core = platform().core;
        // Selecting the device and starting the recording happen under one lock, so no other input
        // call can change the current device in between.
        core.BASS_RecordSetDevice(static_cast<uint32_t>(recorder->input.load()->deviceNumber));
        handle = core.BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
        if (handle == 0) return lastPlatformError();
    }
    replaceRecording(*recorder, handle);  // ends one that a concurrent start made meanwhile
    return DJ_OK;
}

int32_t stopRecorder(int16_t number) {
    CRecorder *recorder = engine().recorders.at(number);
    if (!recorder) return DJ_ERR_NO_RECORDER;
    replaceRecording(*recorder, 0);
    return DJ_OK;
}

void reportRecorderLevels() {
    for (CRecorder *recorder : engine().recorders.snapshot()) {
        const uint32_t handle = recorder->beginReport();
        if (handle == 0) continue;
        const uint32_t level = platform().core.BASS_ChannelGetLevel(handle);
        // A failed level read raises no event, but endReport still runs below.
        if (level != (~0u)) {
            // Each half is clamped to 32767 before packing; a low word of 40000 is reported as
            // 32767.
            const uint32_t left = std::min<uint32_t>(level & 0xFFFF, 32767);
            const uint32_t right = std::min<uint32_t>(level >> 16, 32767);
            raiseEvent(recorder->number, DJ_EVENT_LEVELS, static_cast<int32_t>(left | right << 16));
        }
        // Every report begun with a nonzero handle must end here, or a stop waiting in
        // replaceHandle would never return.
        recorder->endReport();
    }
}

void registerRecorderSteps(PlayerSteps &steps) { steps.reportRecorderLevels = &reportRecorderLevels; }

}  // namespace velmor::engine
