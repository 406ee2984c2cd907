// Device back ends behind one operations table: virtual WAV, null (also the "no sound" device)
// and ALSA. The device layer validates device numbers and formats; a back end only opens what it
// is given and reports failures through `error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::platform {

enum class BackendKind { NoSound, Null, Wav, Alsa };

// One entry of the device list, as enumerated.
struct DeviceEntry {
    BackendKind kind = BackendKind::NoSound;
    std::string description;
    std::string path;  // WAV file of a virtual WAV output, PCM name of an ALSA output
};

// The render function is the real-time callback: it fills `frames` interleaved stereo float
// frames and never blocks, allocates or does I/O.
using RenderFn = void (*)(void *context, float *out, uint32_t frames);
// Whether the next `frames` frames can be rendered without an underrun. Virtual outputs, which
// have no hardware deadline, ask it before each block and give the decoder a moment when not.
using ReadyFn = bool (*)(void *context, uint32_t frames);
// A real output tells, after each render call, how many of the frames rendered so far the
// listener has not heard yet (0 once it has stopped or failed). Virtual outputs never call it.
using UnheardFn = void (*)(void *context, uint64_t frames);

struct RenderTarget {
    RenderFn render = nullptr;
    ReadyFn ready = nullptr;
    UnheardFn unheard = nullptr;
    void *context = nullptr;
};

struct OutputFormat {
    uint32_t rate = 44100;
    uint32_t blockFrames = 441;  // frames per render call
};

struct OutputTiming {
    uint32_t minBufferMs = 0;  // smallest buffer the output works with
    uint32_t latencyMs = 0;    // from render to the listener
    // The most frames rendered in one go, back to back (0: one block at a time, evenly).
    uint32_t burstFrames = 0;
};

// An open output; each back end derives its own.
struct BackendStream {
    virtual ~BackendStream() = default;
};

struct BackendOps {
    // Opens a stopped stereo float output; null with `*error` set (VP_ERROR_*) on failure.
    BackendStream *(*open)(const DeviceEntry &entry, const OutputFormat &format, const RenderTarget &target,
                           int32_t *error);
    bool (*start)(BackendStream *stream);
    // Returns once no render call is running and none will start until the next start.
    bool (*stop)(BackendStream *stream);
    // Stops, flushes and releases everything.
    void (*close)(BackendStream *stream);
    OutputTiming (*timing)(BackendStream *stream);
    // Whether the output has failed for good (its server went away, its card was unplugged):
    // it renders no more; only closing it is left. From any thread.
    bool (*failed)(BackendStream *stream);
};

const BackendOps &backendFor(BackendKind kind);

// Back end tables, one per file.
extern const BackendOps clockedNullOps;  // no sound / null: renders on a clock, discards
extern const BackendOps clockedWavOps;   // renders on a clock, writes 16-bit stereo WAV
extern const BackendOps alsaOps;         // an ALSA PCM (a card or a sound server's plug-in)

// A real device: its name as listed and the ALSA PCM that opens it.
struct AlsaDevice {
    std::string name;
    std::string pcm;
};
// The ALSA PCMs that open for output (or capture): the configuration's plug-ins, "default"
// first, then each card's devices. Probes quietly (see quietAlsa).
std::vector<AlsaDevice> alsaDevices(bool capture);
// Sends the sound library's messages to the platform's log rather than stderr, until
// releaseAlsa (library unload).
void quietAlsa();
void releaseAlsa();

}  // namespace velmor::platform
