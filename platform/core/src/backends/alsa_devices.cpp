// The real devices: the sound library's PCMs that open, listed with libasound itself. Each card's
// devices by number, and the plug-ins its configuration defines ("default", a sound server's).
// Plug-ins of the JACK kind are left out: opening one asks the JACK library for a client, and
// without a running JACK server that failed client open races in the library's own threads.
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "backends/backend.h"

namespace velmor::platform {

namespace {

// The sound library and its plug-ins print their probing failures (absent cards, no sound
// server) to stderr. They go to the platform's log instead, which is silent unless
// VELMOR_PLATFORM_LOG is set.
void logAlsa(const char *file, int line, const char *function, int, const char *format, ...) {
    static const bool enabled = std::getenv("VELMOR_PLATFORM_LOG") != nullptr;
    if (!enabled) return;
    std::fprintf(stderr, "velmor platform: alsa %s:%d %s: ", file, line, function);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

std::mutex handlerMutex;
bool handlerSet = false;

snd_pcm_stream_t direction(bool capture) { return capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK; }

bool opens(const std::string &pcm, bool capture) {
    snd_pcm_t *handle = nullptr;
    if (snd_pcm_open(&handle, pcm.c_str(), direction(capture), SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(handle);
    return true;
}

// The type of a plug-in PCM of the configuration; empty when it has none of its own.
std::string pluginType(const char *name) {
    snd_config_t *definition = nullptr, *type = nullptr;
    const char *value = nullptr;
    if (!snd_config || snd_config_search_definition(snd_config, "pcm", name, &definition) < 0) return {};
    std::string result;
    if (snd_config_search(definition, "type", &type) >= 0 && snd_config_get_string(type, &value) >= 0 && value)
        result = value;
    snd_config_delete(definition);
    return result;
}

// Plug-ins the configuration shows (the hints of `aplay -L` without a card argument), in its
// order, "default" first. Card-bound ones ("front:CARD=...") are the cards' devices again.
void addPlugins(std::vector<AlsaDevice> &list, bool capture) {
    void **hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) return;
    const char *unwanted = capture ? "Output" : "Input";
    std::vector<AlsaDevice> found;
    for (void **hint = hints; *hint; ++hint) {
        char *name = snd_device_name_get_hint(*hint, "NAME");
        char *io = snd_device_name_get_hint(*hint, "IOID");
        const bool wanted = name && std::strchr(name, ':') == nullptr && std::strcmp(name, "null") != 0 &&
                            !(io && std::strcmp(io, unwanted) == 0) && pluginType(name) != "jack";
        if (wanted && opens(name, capture)) {
            auto at = std::strcmp(name, "default") == 0 ? found.begin() : found.end();
            found.insert(at, {name, name});
        }
        std::free(name);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    list.insert(list.end(), found.begin(), found.end());
}

// A card's devices, listed as "Card: Device (hw:C,D)" and opened as "plughw:C,D" (the plug layer
// converts rate, sample format and channels where the card cannot).
void addCardDevices(std::vector<AlsaDevice> &list, bool capture) {
    snd_ctl_card_info_t *cardInfo = nullptr;
    snd_pcm_info_t *pcmInfo = nullptr;
    snd_ctl_card_info_malloc(&cardInfo);
    snd_pcm_info_malloc(&pcmInfo);
    for (int card = -1; snd_card_next(&card) >= 0 && card >= 0;) {
        snd_ctl_t *ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) continue;
        if (snd_ctl_card_info(ctl, cardInfo) >= 0) {
            for (int device = -1; snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0;) {
                snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, direction(capture));
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;
                const std::string numbers = std::to_string(card) + "," + std::to_string(device);
                const std::string pcm = "plughw:" + numbers;
                if (opens(pcm, capture))
                    list.push_back({std::string(snd_ctl_card_info_get_name(cardInfo)) + ": " +
                                        snd_pcm_info_get_name(pcmInfo) + " (hw:" + numbers + ")",
                                    pcm});
            }
        }
        snd_ctl_close(ctl);
    }
    snd_pcm_info_free(pcmInfo);
    snd_ctl_card_info_free(cardInfo);
}

}  // namespace

void quietAlsa() {
    std::lock_guard lock(handlerMutex);
    if (handlerSet) return;
    snd_lib_error_set_handler(logAlsa);
    handlerSet = true;
}

void releaseAlsa() {
    std::lock_guard lock(handlerMutex);
    // The sound library outlives this one: it must not keep a pointer to our message handler.
    if (handlerSet) snd_lib_error_set_handler(nullptr);
    handlerSet = false;
}

std::vector<AlsaDevice> alsaDevices(bool capture) {
    quietAlsa();
    std::vector<AlsaDevice> list;
    addPlugins(list, capture);
    addCardDevices(list, capture);
    return list;
}

}  // namespace velmor::platform
