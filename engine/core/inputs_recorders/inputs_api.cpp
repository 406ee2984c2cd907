// Exports: input devices, their lines, and recorders.
#include "api_guard.h"
#include "dj_api.h"
#include "engine.h"
#include "inputs.h"
#include "recorders.h"

using namespace velmor::engine;

extern "C" {

// initialiseInputs does the work only once per engine life, so repeated calls are harmless.
DJ_API void djInitInputs(void) { guardedVoid([] { initialiseInputs(); }); }

// This is not wrapped in guarded and takes no lock; it reads the list size directly and narrows it
// to int16_t.
DJ_API int16_t djGetInputsCount(void) { return static_cast<int16_t>(engine().inputs.size()); }

DJ_API const char *djGetInputDesc(int16_t input, int32_t *error) {
    return guarded<const char *>("", [&] { return inputDescription(input, error); });
}

DJ_API int16_t djGetInputChannelsCount(int16_t input) {
    // DJ_ERR_OTHER is the fallback value handed to guarded. The count or error code is narrowed to
    // int16_t.
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(inputChannelCount(input)); });
}

DJ_API const char *djGetInputChannelDesc(int16_t input, int16_t channel, int32_t *error) {
    return guarded<const char *>("", [&] { return inputChannelName(input, channel, error); });
}

DJ_API int16_t djGetInputChannelDefault(int16_t input) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(defaultInputChannel(input)); });
}

// This maps to switchOnInputChannel, so setting the default means switching that line on.
// djGetInputChannelDefault then reports the first line it finds switched on.
DJ_API int16_t djSetInputChannelDefault(int16_t input, int16_t channel) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(switchOnInputChannel(input, channel)); });
}

DJ_API int16_t djGetInputChannelLevel(int16_t input, int16_t channel) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(inputChannelLevel(input, channel)); });
}

DJ_API int16_t djSetInputChannelLevel(int16_t input, int16_t channel, int16_t level) {
    return guarded<int16_t>(DJ_ERR_OTHER,
                            [&] { return static_cast<int16_t>(setInputChannelLevel(input, channel, level)); });
}

DJ_API int16_t djAddRecorder(int16_t input) {
    // Returns the new recorder's number, which is its position in the recorder list, or an error
    // code.
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(addRecorder(input)); });
}

DJ_API int16_t djRecorderChangeInput(int16_t recorder, int16_t input) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(changeRecorderInput(recorder, input)); });
}

DJ_API int16_t djRecorderStart(int16_t recorder) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(startRecorder(recorder)); });
}

DJ_API int16_t djRecorderStop(int16_t recorder) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(stopRecorder(recorder)); });
}

}  // extern "C"
