#include "alsa_mixers.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace velmor::engine {

namespace {

// The sound library reports absent cards and unreachable servers on stderr; the engine's mixer
// list takes them as "no such mixer" and keeps quiet. The handler is set before each use (the
// platform sets its own while it is loaded and clears it when it goes) and cleared when the
// engine library goes, so the sound library never keeps a pointer into unloaded code.
void ignoreAlsa(const char *, int, const char *, int, const char *, ...) {}

void quietAlsa() { snd_lib_error_set_handler(ignoreAlsa); }

__attribute__((destructor)) void releaseAlsaHandler() { snd_lib_error_set_handler(nullptr); }

struct MixerCloser {
    void operator()(snd_mixer_t *mixer) const { snd_mixer_close(mixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

MixerHandle openMixer(const std::string &control) {
    snd_mixer_t *raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return nullptr;
    MixerHandle mixer(raw);
    if (snd_mixer_attach(raw, control.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
        snd_mixer_load(raw) < 0)
        return nullptr;
    return mixer;
}

// The element when it has a playback volume with a usable range.
snd_mixer_elem_t *volumeElement(snd_mixer_t *mixer, const std::string &name, long *min, long *max) {
    snd_mixer_selem_id_t *id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, name.c_str());
    snd_mixer_elem_t *element = snd_mixer_find_selem(mixer, id);
    if (!element || !snd_mixer_selem_has_playback_volume(element)) return nullptr;
    if (snd_mixer_selem_get_playback_volume_range(element, min, max) < 0 || *max <= *min) return nullptr;
    return element;
}

int32_t toScale(long raw, long min, long max) {
    return static_cast<int32_t>(std::lround(static_cast<double>(raw - min) * 65535.0 / static_cast<double>(max - min)));
}

long fromScale(uint16_t value, long min, long max) {
    return min + std::lround(static_cast<double>(value) * static_cast<double>(max - min) / 65535.0);
}

bool hasVolume(snd_mixer_t *mixer, const char *name) {
    long min = 0, max = 0;
    return volumeElement(mixer, name, &min, &max) != nullptr;
}

std::string cardName(int card) {
    char *name = nullptr;
    if (snd_card_get_name(card, &name) < 0 || !name) return "Card " + std::to_string(card);
    std::string text(name);
    free(name);
    return text;
}

// The default device's mixer when it is an external (sound-server) plug-in with a master volume.
bool serverMixer(HostMixer *out) {
    snd_ctl_t *ctl = nullptr;
    if (snd_ctl_open(&ctl, "default", 0) < 0) return false;
    const bool plugIn = snd_ctl_type(ctl) == SND_CTL_TYPE_EXT;
    std::string name = "default";
    snd_ctl_card_info_t *info = nullptr;
    snd_ctl_card_info_alloca(&info);
    if (plugIn && snd_ctl_card_info(ctl, info) == 0 && *snd_ctl_card_info_get_name(info))
        name = snd_ctl_card_info_get_name(info);
    snd_ctl_close(ctl);
    if (!plugIn) return false;
    const MixerHandle mixer = openMixer("default");
    if (!mixer || !hasVolume(mixer.get(), kSpeakersElement)) return false;
    *out = {"default", name, kSpeakersElement};
    return true;
}

}  // namespace

bool listHostMixers(std::vector<HostMixer> *out) {
    quietAlsa();
    out->clear();
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        const std::string control = "hw:" + std::to_string(card);
        const MixerHandle mixer = openMixer(control);
        if (!mixer) return false;
        out->push_back({control, cardName(card), hasVolume(mixer.get(), "PCM") ? "PCM" : ""});
    }
    HostMixer server;
    if (serverMixer(&server)) out->push_back(std::move(server));
    return true;
}

int32_t readMixerVolume(const std::string &control, const std::string &element) {
    quietAlsa();
    const MixerHandle mixer = openMixer(control);
    long min = 0, max = 0, raw = 0;
    snd_mixer_elem_t *e = mixer ? volumeElement(mixer.get(), element, &min, &max) : nullptr;
    if (!e || snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) return -1;
    return toScale(raw, min, max);
}

int32_t writeMixerVolume(const std::string &control, const std::string &element, uint16_t value) {
    quietAlsa();
    const MixerHandle mixer = openMixer(control);
    long min = 0, max = 0, raw = 0;
    snd_mixer_elem_t *e = mixer ? volumeElement(mixer.get(), element, &min, &max) : nullptr;
    if (!e || snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) return -1;
    if (snd_mixer_selem_set_playback_volume_all(e, fromScale(value, min, max)) < 0) return -1;
    return toScale(raw, min, max);
}

}  // namespace velmor::engine
