// Exports: output devices and latency.
#include "api_guard.h"
#include "dj_api.h"
#include "engine.h"
#include "output_devices.h"
#include "platform_api.h"

using namespace velmor::engine;

extern "C" {

DJ_API void djInitOutputs(uint32_t window, int16_t bufferLength) {
    guardedVoid([&] { initialiseOutputs(window, bufferLength); });
}

DJ_API uint8_t djCheckOutput(int16_t number) {
    // No guard here: this does only a list lookup and a flag read. An unknown number answers 0.
    const COutput *output = engine().outputs.at(number);
    return output && output->initialised ? 1 : 0;
}

DJ_API int16_t djGetOutputsCount(void) { return static_cast<int16_t>(engine().outputs.size()); }

DJ_API const char *djGetOutputDesc(int16_t number, int32_t *error) {
    const COutput *output = engine().outputs.at(number);
    // `error` may be null. The description's pointer is the record's own string.
    if (error) *error = output ? DJ_OK : DJ_ERR_RANGE;
    return output ? output->description.c_str() : "";
}

DJ_API int32_t djSetBufferLength(int16_t bufferLength) {
    // The length is stored before the check, so it is kept even when an uninitialised engine makes
    // the call return DJ_ERR_OTHER.
    engine().bufferLength = bufferLength;
    if (!engine().initialised) return DJ_ERR_OTHER;
    platform().core.BASS_SetConfig(VP_CONFIG_BUFFER, static_cast<uint32_t>(bufferLength));
    return DJ_OK;
}

DJ_API int32_t djGetOutputDeviceLatency(int16_t output) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return outputLatency(output); });
}

}  // extern "C"

// Exported under its C++ name only (see dj_api.h).
DJ_API int16_t djGetOutputDeviceMinBufferLength(int16_t output) {
    // The millisecond sum is truncated to int16_t.
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(outputMinimumBuffer(output)); });
}
