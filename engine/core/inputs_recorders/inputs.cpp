/*
 * Manages the engine's input devices behind one process-wide mutex. initialiseInputs opens each
 * listed device for recording once and builds its channel list from the platform's input names.
 * Every later query picks the device with selectInput before calling the platform. Selecting a
 * device makes it the platform's current recording device, so the lock stays held from selectInput
 * through the platform call that relies on it. Functions that take a channel check its number
 * against the list built at initialisation, through selectChannel, and turn failures into result
 * codes.
 */
#include "inputs.h"

#include "dj_api.h"
#include "engine.h"
#include "input_channel.h"
#include "input_device.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

void initialiseInput(CInput &input) {
    const auto &core = platform().core;
    if (!core.BASS_RecordInit(input.deviceNumber)) {
        // If the platform says the device was already initialised, its initialised flag is left as
        // it is and no channel list is built. Any other failure marks it uninitialised, which
        // availableInput later reports as DJ_ERR_DRIVER.
        if (lastPlatformError() != DJ_ERR_ALREADY) input.initialised = false;
        return;
    }
    input.initialised = true;
    // Names are read at 0, 1, 2… until the first null, so each channel's index equals its position
    // in the list.
    for (int32_t index = 0; const char *name = core.BASS_RecordGetInputName(index); ++index) {
        auto channel = makeOwned<CInputChannel>();
        channel->name = name;
        channel->index = index;
        input.channels.push_back(std::move(channel));
    }
}

// Under inputsLock: the selected input and its channel, or false with the result code.
bool selectChannel(int16_t number, int16_t channel, CInput **input, int32_t *code) {
    *input = selectInput(number);
    if (!*input) {
        *code = DJ_ERR_NO_INPUT;
        return false;
    }
    // The negative check comes before the cast, so -1 cannot wrap to a huge size. With two
    // channels, 2 is rejected with DJ_ERR_NO_INPUT_CHANNEL.
    if (channel < 0 || static_cast<size_t>(channel) >= (*input)->channels.size()) {
        *code = DJ_ERR_NO_INPUT_CHANNEL;
        return false;
    }
    return true;
}

}  // namespace

std::mutex &inputsLock() {
    static std::mutex lock;
    return lock;
}

void initialiseInputs() {
    std::lock_guard lock(inputsLock());
    // exchange returns the previous value, so only the first call does the work. The flag is set
    // before any device is opened, so a device that failed is not retried.
    if (engine().inputsInitialised.exchange(true)) return;
    for (CInput *input : engine().inputs.snapshot()) initialiseInput(*input);
}

CInput *selectInput(int16_t number) {
    CInput *input = engine().inputs.at(number);
    // A negative device number gives null without calling the platform.
    if (!input || input->deviceNumber < 0) return nullptr;
    return platform().core.BASS_RecordSetDevice(static_cast<uint32_t>(input->deviceNumber)) ? input : nullptr;
}

const char *inputDescription(int16_t number, int32_t *error) {
    std::lock_guard lock(inputsLock());
    const CInput *input = selectInput(number);
    if (error) *error = input ? DJ_OK : DJ_ERR_NO_INPUT;
    // error is optional. A failed lookup returns an empty string, not null.
    return input ? input->description.c_str() : "";
}

int32_t inputChannelCount(int16_t number) {
    std::lock_guard lock(inputsLock());
    const CInput *input = selectInput(number);
    return input ? static_cast<int32_t>(input->channels.size()) : DJ_ERR_NO_INPUT;
}

const char *inputChannelName(int16_t number, int16_t channel, int32_t *error) {
    std::lock_guard lock(inputsLock());
    CInput *input = nullptr;
    int32_t code = DJ_OK;
    const bool found = selectChannel(number, channel, &input, &code);
    if (error) *error = code;
    // selectChannel has checked the range, so this index is in bounds.
    return found ? input->channels[static_cast<size_t>(channel)]->name.c_str() : "";
}

int32_t defaultInputChannel(int16_t number) {
    std::lock_guard lock(inputsLock());
    const CInput *input = selectInput(number);
    if (!input) return DJ_ERR_NO_INPUT;
    for (const auto &channel : input->channels) {
        const uint32_t setting = platform().core.BASS_RecordGetInput(channel->index);
        // A read of ~0u means the read failed; that line is skipped rather than treated as on.
        if (setting != (~0u) && !(setting & VP_INPUT_OFF)) return channel->index;
    }
    return DJ_ERR_OTHER;
}

int32_t switchOnInputChannel(int16_t number, int16_t channel) {
    std::lock_guard lock(inputsLock());
    CInput *input = nullptr;
    int32_t code = DJ_OK;
    if (!selectChannel(number, channel, &input, &code)) return code;
    // The list position is passed as the platform input number; this matches because
    // initialiseInput stores each position as the index.
    return platform().core.BASS_RecordSetInput(channel, VP_INPUT_ON) ? DJ_OK : DJ_ERR_NO_INPUT_CHANNEL;
}

int32_t inputChannelLevel(int16_t number, int16_t channel) {
    std::lock_guard lock(inputsLock());
    CInput *input = nullptr;
    int32_t code = DJ_OK;
    if (!selectChannel(number, channel, &input, &code)) return code;
    const uint32_t setting = platform().core.BASS_RecordGetInput(channel);
    // The level is the low 16 bits of the setting. A failed read returns the platform's last error
    // code instead.
    return setting == (~0u) ? lastPlatformError() : static_cast<int32_t>(setting & 0xFFFF);
}

int32_t setInputChannelLevel(int16_t number, int16_t channel, int16_t level) {
    std::lock_guard lock(inputsLock());
    CInput *input = nullptr;
    int32_t code = DJ_OK;
    if (!selectChannel(number, channel, &input, &code)) return code;
    // The level is cast to uint16_t so a negative value stays in the low 16 bits and leaves the
    // flag bits alone; -1 becomes 0xFFFF.
    const uint32_t setting = VP_INPUT_LEVEL | static_cast<uint16_t>(level);
    return platform().core.BASS_RecordSetInput(channel, setting) ? DJ_OK : lastPlatformError();
}

}  // namespace velmor::engine
