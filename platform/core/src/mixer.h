// One device's software mixer.
//
// Thread contract: `render` is the device's real-time callback: it reads the attached
// channels' rings, applies their volume and pan, sums, clips and never blocks, allocates or
// frees. `attach`/`detach` run on caller threads, serialised by the mixer's own lock (which the
// callback never takes). A detached channel may still be in use by a render pass that started
// before; `waitQuiescent` returns once such a pass has ended, after which the caller owns the
// channel's consumer side (to flush, reposition or free it).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "dsp/eax_environment.h"
#include "spsc.h"
#include "sync_event.h"

namespace velmor::platform {

class Channel;

class Mixer {
public:
    static constexpr size_t kMaxChannels = 256;
    static constexpr uint32_t kMaxBlock = 4096;  // frames mixed per inner pass

    explicit Mixer(uint32_t rate) : rate_(rate), environment_(rate) {}

    uint32_t rate() const { return rate_; }
    // Frames rendered so far: the clock of slides and virtual positions.
    uint64_t clock() const { return clock_.load(std::memory_order_acquire); }
    // The clock of the frame the listener hears now: a real output holds what it was given for
    // a while. Virtual outputs have nothing in between: the clock itself.
    uint64_t heardClock() const;
    // Frames of the latest render call (a device period), or 10 ms' worth before the first.
    uint32_t periodFrames() const {
        const uint32_t period = period_.load(std::memory_order_relaxed);
        return period ? period : rate_ / 100;
    }
    // Frames rendered and not heard yet: how long a sound started now takes to be heard.
    uint64_t unheardFrames() const { return clock() - heardClock(); }
    // Whether the output holds what it is given for a while (a real one): reports from it came.
    bool delayed() const { return delayed_.load(std::memory_order_acquire); }
    // From the output after each render call: frames rendered and not heard yet.
    void setUnheard(uint64_t frames) noexcept;

    bool attach(Channel *channel);
    void detach(Channel *channel);
    void waitQuiescent() const;

    // The device-wide reverb on the whole mix.
    dsp::EaxEnvironment &environment() { return environment_; }

    void setMasterGain(float gain) { masterGain_.store(gain, std::memory_order_relaxed); }
    float masterGain() const { return masterGain_.load(std::memory_order_relaxed); }

    // Real-time callback: fills `frames` stereo float frames.
    void render(float *out, uint32_t frames) noexcept;
    // Not real-time (a virtual output's clock thread, between its render calls): whether every
    // playing channel has `frames` frames' worth decoded.
    bool readyFor(uint32_t frames);

    // Sync events raised by the callback, drained by the notification thread.
    SpscQueue<SyncEvent, 1024> &events() { return events_; }
    // Nanoseconds spent in `render` since the mixer started.
    uint64_t busyNanoseconds() const { return busyNs_.load(std::memory_order_relaxed); }

private:
    void renderBlock(float *out, uint32_t frames) noexcept;

    const uint32_t rate_;
    std::mutex attachMutex_;  // serialises attach/detach
    std::array<std::atomic<Channel *>, kMaxChannels> slots_{};
    std::atomic<size_t> used_{0};  // slots at and above this index are empty
    std::atomic<uint64_t> passStarted_{0};
    std::atomic<uint64_t> passEnded_{0};
    std::atomic<uint64_t> clock_{0};
    // The output's latest report: the clock heard then and when (steady nanoseconds); guarded
    // by a sequence counter (odd while the output writes), the output thread being the writer.
    std::atomic<uint32_t> heardSeq_{0};
    std::atomic<uint64_t> heard_{0};
    std::atomic<int64_t> heardAt_{0};
    std::atomic<bool> delayed_{false};  // the output reports what it holds (a real one)
    std::atomic<float> masterGain_{1.0f};
    std::atomic<uint64_t> busyNs_{0};
    std::atomic<uint32_t> period_{0};
    dsp::EaxEnvironment environment_;
    SpscQueue<SyncEvent, 1024> events_;
};

}  // namespace velmor::platform
