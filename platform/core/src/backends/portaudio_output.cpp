// Real output devices through PortAudio (ALSA, PulseAudio and JACK behind it).
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "backends/backend.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// The sound libraries under PortAudio print their probing failures (absent cards, no JACK
// server) to stderr. They go to the platform's log instead, which is silent unless
// VELMOR_PLATFORM_LOG is set.
bool logEnabled() {
    static const bool enabled = std::getenv("VELMOR_PLATFORM_LOG") != nullptr;
    return enabled;
}

void logAlsa(const char *file, int line, const char *function, int, const char *format, ...) {
    if (!logEnabled()) return;
    std::fprintf(stderr, "velmor platform: alsa %s:%d %s: ", file, line, function);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void logJack(const char *message) {
    if (logEnabled()) std::fprintf(stderr, "velmor platform: jack: %s\n", message);
}

// JACK is loaded with PortAudio; its message hooks are looked up rather than linked, so the
// platform does not depend on JACK being there.
void routeJackMessages() {
    using SetFunction = void (*)(void (*)(const char *));
    for (const char *name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetFunction>(dlsym(RTLD_DEFAULT, name))) set(logJack);
    setenv("JACK_NO_START_SERVER", "1", 0);
}

// PortAudio stays initialised from its first use until the library is unloaded.
std::mutex sessionMutex;  // guards the two flags
bool sessionTried = false;
bool sessionOk = false;

}  // namespace

bool portAudioReady() {
    std::lock_guard lock(sessionMutex);
    if (!sessionTried) {
        sessionTried = true;
        snd_lib_error_set_handler(logAlsa);
        routeJackMessages();
        sessionOk = Pa_Initialize() == paNoError;
    }
    return sessionOk;
}

namespace {

struct PortAudioStream final : BackendStream {
    PaStream *stream = nullptr;
    RenderTarget target;
    OutputFormat format;
    double lowLatency = 0;
    std::atomic<bool> started{false};  // between a start and a stop
    std::atomic<bool> failed{false};
};

int paCallback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *time,
               PaStreamCallbackFlags, void *user) {
    auto *s = static_cast<PortAudioStream *>(user);
    s->target.render(s->target.context, static_cast<float *>(output), static_cast<uint32_t>(frames));
    // Until the first frame is heard, then the block itself.
    const double ahead = time && time->outputBufferDacTime > time->currentTime
                             ? time->outputBufferDacTime - time->currentTime
                             : 0.0;
    s->target.unheard(s->target.context, static_cast<uint64_t>(ahead * s->format.rate) + frames);
    return paContinue;
}

// The stream ended without being stopped: the host interface gave up on the device.
void paFinished(void *user) {
    auto *s = static_cast<PortAudioStream *>(user);
    if (!s->started.load()) return;
    s->failed.store(true);
    s->target.unheard(s->target.context, 0);
}

BackendStream *openPa(const DeviceEntry &entry, const OutputFormat &format, const RenderTarget &target,
                      int32_t *error) {
    if (!portAudioReady()) {
        *error = VP_ERROR_DRIVER;
        return nullptr;
    }
    const PaDeviceInfo *info = Pa_GetDeviceInfo(entry.paIndex);
    if (!info || info->maxOutputChannels < 2) {
        *error = VP_ERROR_DEVICE;
        return nullptr;
    }
    auto s = std::make_unique<PortAudioStream>();
    s->target = target;
    s->format = format;
    s->lowLatency = info->defaultLowOutputLatency;
    PaStreamParameters out{};
    out.device = entry.paIndex;
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    // The high default keeps a sound server fed when the machine is busy; the channels' own
    // ring buffers already decouple decoding from the device.
    out.suggestedLatency = info->defaultHighOutputLatency;
    const PaError err = Pa_OpenStream(&s->stream, nullptr, &out, format.rate, format.blockFrames,
                                      paClipOff, paCallback, s.get());
    if (err != paNoError) {
        *error = err == paInvalidSampleRate ? VP_ERROR_FORMAT : VP_ERROR_DRIVER;
        return nullptr;
    }
    Pa_SetStreamFinishedCallback(s->stream, paFinished);
    return s.release();
}

bool startPa(BackendStream *stream) {
    auto *s = static_cast<PortAudioStream *>(stream);
    if (s->failed.load()) return false;
    if (Pa_IsStreamActive(s->stream) == 1) return true;
    s->started.store(true);
    if (Pa_StartStream(s->stream) == paNoError) return true;
    s->started.store(false);
    return false;
}

bool stopPa(BackendStream *stream) {
    auto *s = static_cast<PortAudioStream *>(stream);
    s->started.store(false);
    const bool stopped = Pa_IsStreamStopped(s->stream) == 1 || Pa_StopStream(s->stream) == paNoError;
    s->target.unheard(s->target.context, 0);
    return stopped;
}

void closePa(BackendStream *stream) {
    auto *s = static_cast<PortAudioStream *>(stream);
    Pa_CloseStream(s->stream);
    delete s;
}

uint32_t toMs(double seconds) { return static_cast<uint32_t>(std::ceil(seconds * 1000.0)); }

OutputTiming timingPa(BackendStream *stream) {
    auto *s = static_cast<PortAudioStream *>(stream);
    const PaStreamInfo *info = Pa_GetStreamInfo(s->stream);
    const double block = static_cast<double>(s->format.blockFrames) / s->format.rate;
    OutputTiming t;
    t.minBufferMs = toMs(s->lowLatency);
    t.latencyMs = toMs((info ? info->outputLatency : s->lowLatency) + block);
    return t;
}

bool failedPa(BackendStream *stream) { return static_cast<PortAudioStream *>(stream)->failed.load(); }

}  // namespace

namespace {

// The PCM behind a device of PortAudio's ALSA interface: its name for a plug-in ("default",
// "pulse"), "plughw:C,D" for a card's device, listed as "Card: Device (hw:C,D)" (the plug layer
// converts rate and sample format where the card cannot).
std::string alsaPcmName(const PaDeviceInfo &info) {
    const PaHostApiInfo *api = Pa_GetHostApiInfo(info.hostApi);
    if (!api || api->type != paALSA || !info.name) return {};
    const std::string name = info.name;
    const size_t open = name.rfind("(hw:");
    if (open != std::string::npos && name.back() == ')')
        return "plug" + name.substr(open + 1, name.size() - open - 2);
    return name;
}

// Devices with at least `channels` output (or input) channels, the default one first.
std::vector<PortAudioDevice> listDevices(bool capture, int channels) {
    std::vector<PortAudioDevice> list;
    if (!portAudioReady()) return list;
    const PaDeviceIndex def = capture ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    const int count = Pa_GetDeviceCount();
    auto add = [&](int index) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(index);
        if (info && (capture ? info->maxInputChannels : info->maxOutputChannels) >= channels)
            list.push_back({index, info->name ? info->name : "", alsaPcmName(*info)});
    };
    if (def != paNoDevice) add(def);
    for (int i = 0; i < count; ++i)
        if (i != def) add(i);
    return list;
}

}  // namespace

std::vector<PortAudioDevice> portAudioOutputs() { return listDevices(false, 2); }

std::vector<PortAudioDevice> portAudioInputs() { return listDevices(true, 1); }

void shutdownPortAudio() {
    std::lock_guard lock(sessionMutex);
    if (sessionOk) Pa_Terminate();
    sessionOk = false;
    // The sound library outlives this one: it must not keep a pointer to our message handler.
    if (sessionTried) snd_lib_error_set_handler(nullptr);
}

const BackendOps portAudioOps = {openPa, startPa, stopPa, closePa, timingPa, failedPa};

}  // namespace velmor::platform
