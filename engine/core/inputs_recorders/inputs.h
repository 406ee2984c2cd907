// The input devices and their input lines (channels): initialisation, names, the switched-on
// line and line levels.
//
// Thread contract: every function runs on a caller's thread. One lock serialises them (and the
// recorders' use of an input), so choosing the platform's current recording device and the call
// that uses it happen as one step.
#pragma once

#include <cstdint>
#include <mutex>

namespace velmor::engine {

class CInput;

// djInitInputs: initialises every listed input device and lists its lines, once per engine life.
void initialiseInputs();

// The lock of the input operations (see above); held while using selectInput's result.
std::mutex &inputsLock();
// Under inputsLock: the input device `number` when the platform can select it, which makes it
// the platform's current recording device; null otherwise.
CInput *selectInput(int16_t number);

const char *inputDescription(int16_t input, int32_t *error);
int32_t inputChannelCount(int16_t input);
const char *inputChannelName(int16_t input, int16_t channel, int32_t *error);
// The index of the first switched-on line, DJ_ERR_OTHER when every line is off.
int32_t defaultInputChannel(int16_t input);
int32_t switchOnInputChannel(int16_t input, int16_t channel);
int32_t inputChannelLevel(int16_t input, int16_t channel);
int32_t setInputChannelLevel(int16_t input, int16_t channel, int16_t level);

}  // namespace velmor::engine
