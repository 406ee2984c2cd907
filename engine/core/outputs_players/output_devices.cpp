/*
 * Opens the listed platform output devices and answers latency and buffer questions from what was
 * read while opening them. initialiseOutputs runs once in the engine's life. With the latency
 * switch on, it first opens, reads and frees each output with latency measurement. It then opens
 * every output for play, gives it the buffer length, and reads its info only when that was not
 * measured. The COutput records keep the flags and millisecond values that outputLatency and
 * outputMinimumBuffer read later.
 */
#include "output_devices.h"

#include <cstdint>

#include "dj_api.h"
#include "engine.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

constexpr uint32_t kDefaultRate = 44100;

// Reads the current device's record into `output`; the latency only when it was measured.
void readDeviceInfo(COutput &output, bool latencyMeasured) {
    output.info = VpDeviceInfo{};
    output.info.size = sizeof(VpDeviceInfo);
    // When the platform cannot report, the record stays zeroed apart from its size, and the
    // millisecond fields keep their earlier values.
    if (!platform().core.BASS_GetInfo(&output.info)) return;
    // VP_FAILED_32 marks a value the platform could not give. It is stored as -1, which the
    // queries turn into DJ_ERR_LATENCY_UNKNOWN.
    output.minBufferMs = output.info.minbuf == VP_FAILED_32 ? -1 : static_cast<int32_t>(output.info.minbuf);
    if (latencyMeasured) output.latencyMs = output.info.latency == VP_FAILED_32 ? -1 : static_cast<int32_t>(output.info.latency);
}

// A failed initialisation clears the flag, unless the device was initialised already.
void noteFailedInit(COutput &output) {
    // An "already initialised" error means the device is open, so a flag set earlier stays true.
    if (lastPlatformError() != DJ_ERR_ALREADY) output.initialised = false;
}

void measureLatency(COutput &output) {
    const PlatformCore &core = platform().core;
    if (core.BASS_Init(output.deviceNumber, kDefaultRate, VP_DEVICE_LATENCY | VP_DEVICE_3D, nullptr, nullptr)) {
        output.initialised = true;
        readDeviceInfo(output, true);
        // Freed so that initialise can open the device again, this time without latency
        // measurement.
        core.BASS_Free();
    } else {
        noteFailedInit(output);
    }
}

void initialise(COutput &output, void *window, int16_t bufferLength, bool latencyMeasured) {
    const PlatformCore &core = platform().core;
    if (core.BASS_Init(output.deviceNumber, kDefaultRate, VP_DEVICE_3D, window, nullptr)) {
        output.initialised = true;
        // When latency was measured, the record read during measurement is kept, minimum buffer
        // included.
        if (!latencyMeasured) readDeviceInfo(output, false);
        core.BASS_SetConfig(VP_CONFIG_BUFFER, static_cast<uint32_t>(bufferLength));
    } else {
        noteFailedInit(output);
    }
}

// The output at `number` when it exists and is initialised; else the result code in `error`.
COutput *initialisedOutput(int16_t number, int32_t &error) {
    COutput *output = engine().outputs.at(number);
    // For example, a number past the list gives DJ_ERR_RANGE, and a listed output whose opening
    // failed gives DJ_ERR_DEVICE.
    error = !output ? DJ_ERR_RANGE : !output->initialised ? DJ_ERR_DEVICE : DJ_OK;
    return error == DJ_OK ? output : nullptr;
}

}  // namespace

void initialiseOutputs(uint32_t window, int16_t bufferLength) {
    Engine &state = engine();
    // The flag is exchanged only when the engine is initialised, so a call made before djInit does
    // not use up the single run.
    if (!state.initialised || state.outputsInitialised.exchange(true)) return;
    const bool measure = state.checkLatency;
    const std::vector<COutput *> outputs = state.outputs.snapshot();
    if (measure) {
        for (COutput *output : outputs) measureLatency(*output);
    }
    void *windowHandle = reinterpret_cast<void *>(static_cast<uintptr_t>(window));
    for (COutput *output : outputs) initialise(*output, windowHandle, bufferLength, measure);
}

int32_t outputLatency(int16_t number) {
    int32_t error = DJ_OK;
    const COutput *output = initialisedOutput(number, error);
    if (!output) return error;
    return output->latencyMs == -1 ? DJ_ERR_LATENCY_UNKNOWN : output->latencyMs;
}

int32_t outputMinimumBuffer(int16_t number) {
    int32_t error = DJ_OK;
    const COutput *output = initialisedOutput(number, error);
    if (!output) return error;
    if (output->minBufferMs == -1) return DJ_ERR_LATENCY_UNKNOWN;
    // For example, an update period of 10 ms and a minimum buffer of 40 ms give 50.
    return static_cast<int32_t>(platform().core.BASS_GetConfig(VP_CONFIG_UPDATEPERIOD)) + output->minBufferMs;
}

}  // namespace velmor::engine
