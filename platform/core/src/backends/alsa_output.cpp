// Real output devices of ALSA (cards and the plug-ins in front of a sound server), written
// directly with libasound: its errors come back as codes and through the library's message
// hook, so a sound server that goes away is noticed and reported without anything on stderr,
// and the delay until a frame is heard is known exactly.
//
// One thread per stream opens the device, then renders a block and writes it; the render call
// is the device's real-time callback. The thread opens the device itself, after raising its
// priority, because a sound server's plug-in starts its own thread there, which inherits that
// priority (left at the normal one, a busy machine starves it and the server plays holes). The
// thread waits on the device with a time-out, so a device that neither takes nor refuses
// frames (a stalled server) is also noticed.
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/backend.h"
#include "realtime_thread.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// The device's buffer: deep enough that a busy machine does not starve it, which positions and
// end events make up for by counting what is still in it.
constexpr unsigned kBufferUs = 100000;
// A device that takes no frame for this long no longer plays. A server that has gone away
// refuses frames at once; this is for one that hangs, and it is long enough that a machine
// busy for a moment does not count.
constexpr int kWaitMs = 100;
constexpr int kStalledWaits = 30;

struct AlsaStream final : BackendStream {
    // Fixed at open.
    snd_pcm_t *pcm = nullptr;
    RenderTarget target;
    OutputFormat format;
    snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
    std::vector<float> block;
    std::thread thread;

    std::atomic<bool> failed{false};

    // Guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    bool opening = true;
    int32_t openError = VP_OK;
    bool running = false;
    bool rendering = false;
    bool quit = false;
};

// Writes one block; false when the device has failed.
bool writeBlock(AlsaStream &s) {
    const float *data = s.block.data();
    snd_pcm_uframes_t left = s.format.blockFrames;
    int stalled = 0;
    while (left > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(s.pcm, data, left);
        if (written >= 0) {
            data += written * 2;
            left -= static_cast<snd_pcm_uframes_t>(written);
            stalled = 0;
            continue;
        }
        if (written == -EAGAIN) {
            if (snd_pcm_wait(s.pcm, kWaitMs) == 0 && ++stalled >= kStalledWaits) return false;
            continue;
        }
        // An underrun (-EPIPE) or a suspend (-ESTRPIPE) recovers; anything else is the end.
        if (snd_pcm_recover(s.pcm, static_cast<int>(written), 1) < 0) return false;
    }
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(s.pcm, &delay) == 0 && delay >= 0)
        s.target.unheard(s.target.context, static_cast<uint64_t>(delay));
    return true;
}

// VP_OK, or why the device cannot be used.
int32_t openDevice(AlsaStream &s, const std::string &name) {
    if (snd_pcm_open(&s.pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        s.pcm = nullptr;
        return VP_ERROR_DEVICE;
    }
    if (snd_pcm_set_params(s.pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 2, s.format.rate, 1,
                           kBufferUs) < 0 ||
        snd_pcm_get_params(s.pcm, &s.bufferFrames, &s.periodFrames) < 0)
        return VP_ERROR_FORMAT;
    return VP_OK;
}

void writeLoop(AlsaStream *s, std::string name) {
    raiseThreadPriority(ThreadRole::Output);
    const int32_t error = openDevice(*s, name);
    std::unique_lock lock(s->mutex);
    s->opening = false;
    s->openError = error;
    s->changed.notify_all();
    if (error != VP_OK) return;
    while (!s->quit) {
        s->changed.wait(lock, [s] { return (s->running && !s->failed.load()) || s->quit; });
        while (s->running && !s->quit && !s->failed.load()) {
            s->rendering = true;
            lock.unlock();
            s->target.render(s->target.context, s->block.data(), s->format.blockFrames);
            const bool ok = writeBlock(*s);
            lock.lock();
            s->rendering = false;
            s->changed.notify_all();
            if (!ok) {
                s->failed.store(true);
                s->target.unheard(s->target.context, 0);  // what it held is lost
            }
        }
    }
}

BackendStream *openAlsa(const DeviceEntry &entry, const OutputFormat &format, const RenderTarget &target,
                        int32_t *error) {
    quietAlsa();
    auto s = std::make_unique<AlsaStream>();
    s->target = target;
    s->format = format;
    s->block.assign(static_cast<size_t>(format.blockFrames) * 2, 0.0f);
    s->thread = std::thread(writeLoop, s.get(), entry.path);
    std::unique_lock lock(s->mutex);
    s->changed.wait(lock, [&] { return !s->opening; });
    if (s->openError == VP_OK) {
        lock.unlock();
        return s.release();
    }
    *error = s->openError;
    lock.unlock();
    s->thread.join();
    if (s->pcm) snd_pcm_close(s->pcm);
    return nullptr;
}

bool startAlsa(BackendStream *stream) {
    auto *s = static_cast<AlsaStream *>(stream);
    std::lock_guard lock(s->mutex);
    if (s->failed.load()) return false;
    if (!s->running) {
        const snd_pcm_state_t state = snd_pcm_state(s->pcm);
        if (state != SND_PCM_STATE_PREPARED && state != SND_PCM_STATE_RUNNING && snd_pcm_prepare(s->pcm) < 0)
            return false;
    }
    s->running = true;
    s->changed.notify_all();
    return true;
}

bool stopAlsa(BackendStream *stream) {
    auto *s = static_cast<AlsaStream *>(stream);
    std::unique_lock lock(s->mutex);
    const bool wasRunning = s->running;
    s->running = false;
    s->changed.notify_all();
    s->changed.wait(lock, [s] { return !s->rendering; });
    if (wasRunning && !s->failed.load()) snd_pcm_drop(s->pcm);
    s->target.unheard(s->target.context, 0);
    return true;
}

void closeAlsa(BackendStream *stream) {
    auto *s = static_cast<AlsaStream *>(stream);
    {
        std::lock_guard lock(s->mutex);
        s->running = false;
        s->quit = true;
        s->changed.notify_all();
    }
    s->thread.join();
    snd_pcm_close(s->pcm);
    delete s;
}

uint32_t framesToMs(uint64_t frames, uint32_t rate) { return static_cast<uint32_t>((frames * 1000 + rate - 1) / rate); }

OutputTiming timingAlsa(BackendStream *stream) {
    auto *s = static_cast<AlsaStream *>(stream);
    OutputTiming t;
    t.minBufferMs = framesToMs(s->periodFrames, s->format.rate);
    t.latencyMs = framesToMs(s->bufferFrames + s->format.blockFrames, s->format.rate);
    // Woken when a period has room, it renders blocks until the buffer is full: the period
    // and the block whose frames no longer fitted.
    t.burstFrames = static_cast<uint32_t>(s->periodFrames) + s->format.blockFrames;
    return t;
}

bool failedAlsa(BackendStream *stream) { return static_cast<AlsaStream *>(stream)->failed.load(); }

}  // namespace

const BackendOps alsaOps = {openAlsa, startAlsa, stopAlsa, closeAlsa, timingAlsa, failedAlsa};

}  // namespace velmor::platform
