// Recorders: input level monitors over the input devices, reported by the poll thread.
#pragma once

#include <cstdint>

namespace velmor::engine {

// The new recorder's number, DJ_ERR_NO_INPUT, or DJ_ERR_DRIVER for an input that is not available.
int32_t addRecorder(int16_t input);
int32_t changeRecorderInput(int16_t recorder, int16_t input);
// Starts recording at 44100 Hz in stereo; a recording in progress is stopped first.
int32_t startRecorder(int16_t recorder);
int32_t stopRecorder(int16_t recorder);

// Poll round, after the players, no lock held: the level event of every recording recorder.
void reportRecorderLevels();

}  // namespace velmor::engine
