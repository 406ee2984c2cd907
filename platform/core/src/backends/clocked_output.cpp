// Virtual outputs: a thread renders one block each time a block's worth of real time has
// passed, then hands it to a sink (nothing, or a WAV file). The render call is the device's
// real-time callback; the sink's file I/O happens on the same thread but outside it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/backend.h"
#include "backends/wav_writer.h"
#include "realtime_thread.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

struct ClockedStream final : BackendStream {
    // Fixed at open.
    RenderTarget target;
    OutputFormat format;
    bool writesWav = false;
    WavWriter wav;  // used by the clock thread only (and by close once it has ended)
    std::vector<float> block;
    std::thread thread;

    // Guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool rendering = false;
    bool quit = false;
};

using Clock = std::chrono::steady_clock;

// Without a hardware deadline a late decoder need not become a gap in the recording: wait a
// little for it (the clock then slips, see below).
void waitUntilReady(ClockedStream &s) {
    constexpr int kMaxWaitMs = 200;
    if (!s.target.ready) return;
    for (int waited = 0; waited < kMaxWaitMs && !s.target.ready(s.target.context, s.format.blockFrames); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void clockLoop(ClockedStream *s) {
    raiseThreadPriority(ThreadRole::Output);
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(s->format.blockFrames) / s->format.rate));
    std::unique_lock lock(s->mutex);
    while (!s->quit) {
        s->changed.wait(lock, [s] { return s->running || s->quit; });
        auto due = Clock::now();
        while (s->running && !s->quit) {
            s->rendering = true;
            lock.unlock();
            waitUntilReady(*s);
            s->target.render(s->target.context, s->block.data(), s->format.blockFrames);
            if (s->writesWav) s->wav.write(s->block.data(), s->format.blockFrames);
            lock.lock();
            s->rendering = false;
            s->changed.notify_all();
            due += period;
            // Behind by more than two blocks (the thread was not scheduled): the clock slips
            // instead of rendering a burst that would drain the channels' rings faster than
            // the decoder thread refills them. A sound card would have glitched here; a
            // virtual output keeps its recording continuous.
            const auto now = Clock::now();
            if (now - due > 2 * period) due = now;
            s->changed.wait_until(lock, due, [s] { return !s->running || s->quit; });
        }
    }
}

BackendStream *openClocked(const DeviceEntry &entry, const OutputFormat &format, const RenderTarget &target,
                           int32_t *error) {
    auto s = std::make_unique<ClockedStream>();
    s->target = target;
    s->format = format;
    s->block.assign(static_cast<size_t>(format.blockFrames) * 2, 0.0f);
    if (entry.kind == BackendKind::Wav) {
        s->writesWav = true;
        if (!s->wav.open(entry.path, format.rate)) {
            *error = VP_ERROR_CREATE;
            return nullptr;
        }
    }
    s->thread = std::thread(clockLoop, s.get());
    return s.release();
}

bool startClocked(BackendStream *stream) {
    auto *s = static_cast<ClockedStream *>(stream);
    std::lock_guard lock(s->mutex);
    s->running = true;
    s->changed.notify_all();
    return true;
}

bool stopClocked(BackendStream *stream) {
    auto *s = static_cast<ClockedStream *>(stream);
    std::unique_lock lock(s->mutex);
    s->running = false;
    s->changed.notify_all();
    s->changed.wait(lock, [s] { return !s->rendering; });
    return true;
}

void closeClocked(BackendStream *stream) {
    auto *s = static_cast<ClockedStream *>(stream);
    {
        std::lock_guard lock(s->mutex);
        s->running = false;
        s->quit = true;
        s->changed.notify_all();
    }
    s->thread.join();
    s->wav.close();
    delete s;
}

OutputTiming timingClocked(BackendStream *stream) {
    auto *s = static_cast<ClockedStream *>(stream);
    const uint32_t blockMs = (s->format.blockFrames * 1000 + s->format.rate - 1) / s->format.rate;
    return {blockMs, blockMs};
}

bool failedClocked(BackendStream *) { return false; }

}  // namespace

const BackendOps clockedNullOps = {openClocked, startClocked, stopClocked, closeClocked, timingClocked, failedClocked};
const BackendOps clockedWavOps = {openClocked, startClocked, stopClocked, closeClocked, timingClocked, failedClocked};

}  // namespace velmor::platform
