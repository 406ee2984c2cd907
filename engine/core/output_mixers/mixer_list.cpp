/*
 * Keeps the engine's list of the host's sound-card mixers and reads and sets the volume of a
 * mixer's speakers or wave-out line. enumerateMixers asks the host for its mixers and replaces
 * every record at once. Mixers without a wave-out element stay in the list but get no wave-out
 * index, so callers' mixer numbers count only the wave-out ones. The volume functions find the
 * mixer and line through lineOf, then convert between percent and the 16-bit scale of the host's
 * volume calls. Every public function takes one static lock, so a rebuild cannot free a record
 * another function is reading.
 */
#include "mixer_list.h"

#include <mutex>
#include <vector>

#include "alsa_mixers.h"
#include "dj_api.h"
#include "engine.h"
#include "player_steps.h"
#include "sound_card_mixer.h"

namespace velmor::engine {

namespace {

// A function-local static is made on first use, so the lock exists whenever any of these functions
// runs, whatever the order of static initialisation.
std::mutex &mixersLock() {
    static std::mutex lock;
    return lock;
}

// The scale of a line's volume: the low 16 bits of the value, as the volume controls hold them.
constexpr int32_t kFullScale = 65535;

// Under the lock: the mixer with that wave-out index and the element of the line, or false with
// the result code in `*code`.
bool lineOf(int16_t mixer, int16_t line, const CMixer **found, const std::string **element, int32_t *code) {
    const CMixer *record = nullptr;
    for (const CMixer *m : engine().mixers.snapshot())
        if (m->hasWaveOut && m->waveOutIndex == mixer) record = m;
    if (mixer < 0 || !record) {
        *code = DJ_ERR_NO_MIXER;
        return false;
    }
    if (line != 0 && line != 1) {
        *code = DJ_ERR_RANGE;
        return false;
    }
    // A static string, because the pointer handed out in `*element` must outlive this call; the
    // wave-out pointer instead lives in the record and is only good while the lock is held.
    static const std::string speakers = kSpeakersElement;
    *found = record;
    *element = line == 0 ? &speakers : &record->waveElement;
    return true;
}

}  // namespace

int32_t enumerateMixers() {
    std::lock_guard lock(mixersLock());
    std::vector<HostMixer> host;
    const bool complete = listHostMixers(&host);
    std::vector<Owned<CMixer>> records;
    int16_t waveOuts = 0;
    for (const HostMixer &h : host) {
        auto record = makeOwned<CMixer>();
        // An example of the numbering: host mixers A (no wave element), B and C get deviceId 0, 1,
        // 2 and waveOutIndex -1, 0, 1. A is named "NOT A WAVEOUT".
        record->deviceId = static_cast<int16_t>(records.size());
        record->hasWaveOut = !h.waveElement.empty();
        record->waveOutIndex = record->hasWaveOut ? waveOuts++ : -1;
        record->name = record->hasWaveOut ? h.productName : "NOT A WAVEOUT";
        record->control = h.control;
        record->waveElement = h.waveElement;
        records.push_back(std::move(record));
    }
    const auto count = static_cast<int32_t>(records.size());
    engine().mixers.replaceAll(std::move(records));
    // The count includes mixers without a wave-out line, unlike waveOutMixerCount. An incomplete
    // host list still replaces the old one.
    return complete ? count : DJ_ERR_OTHER;
}

int16_t waveOutMixerCount() {
    std::lock_guard lock(mixersLock());
    int16_t count = 0;
    for (const CMixer *m : engine().mixers.snapshot()) count = static_cast<int16_t>(count + (m->hasWaveOut ? 1 : 0));
    return count;
}

const char *mixerName(int16_t mixer, int32_t *error) {
    std::lock_guard lock(mixersLock());
    for (const CMixer *m : engine().mixers.snapshot()) {
        if (m->hasWaveOut && m->waveOutIndex == mixer) {
            if (error) *error = DJ_OK;
            return m->name.c_str();
        }
    }
    // A number matching no wave-out index, negative ones included, reports DJ_ERR_RANGE here,
    // where the volume functions report DJ_ERR_NO_MIXER.
    if (error) *error = DJ_ERR_RANGE;
    return "";
}

int32_t mixerVolume(int16_t mixer, int16_t line) {
    std::lock_guard lock(mixersLock());
    const CMixer *record = nullptr;
    const std::string *element = nullptr;
    int32_t code = DJ_OK;
    if (!lineOf(mixer, line, &record, &element, &code)) return code;
    const int32_t value = readMixerVolume(record->control, *element);
    if (value < 0) return DJ_ERR_OTHER;
    // A negative read is a failure; otherwise the low 16 bits are scaled down with integer
    // division. For example, 65535 gives 100 and 32768 gives 3276800 / 65535 = 50.
    return (value & 0xFFFF) * 100 / kFullScale;
}

int32_t setMixerVolume(int16_t mixer, int16_t line, int16_t percent) {
    std::lock_guard lock(mixersLock());
    const CMixer *record = nullptr;
    const std::string *element = nullptr;
    int32_t code = DJ_OK;
    if (!lineOf(mixer, line, &record, &element, &code) && code == DJ_ERR_NO_MIXER) return code;
    if (percent < 0 || percent > 100) return DJ_ERR_RANGE;
    if (code != DJ_OK) return code;
    // 100 * 65535 fits in int after promotion. For example, 50 percent is written as 3276750 / 100
    // = 32767.
    const auto value = static_cast<uint16_t>(percent * kFullScale / 100);
    return writeMixerVolume(record->control, *element, value) < 0 ? DJ_ERR_OTHER : DJ_OK;
}

namespace {

// A mixer that cannot be opened is left out of the list; loading the engine goes on.
void enumerateMixersOnLoad() { enumerateMixers(); }

}  // namespace

void registerMixerSteps(PlayerSteps &steps) { steps.enumerateMixersOnLoad = &enumerateMixersOnLoad; }

}  // namespace velmor::engine
