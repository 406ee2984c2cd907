/*
 * Sums up to 256 attached channels into one device's stereo output. Channels sit in atomic slots
 * that attach and detach change under a mutex, while render and readyFor read them without
 * locking. Each render or readiness check bumps passStarted_ when it begins and sets passEnded_
 * when it ends, which lets detach wait out any pass that might still see the old slots.
 * Separately, the output's reports of unheard frames are published through a sequence counter and
 * turned into an estimate of the clock the listener hears now.
 */
#include "mixer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "channel.h"

namespace velmor::platform {

// Takes the lowest empty slot and returns false when all 256 are taken. used_ only ever grows, so
// render scans up to the highest slot ever filled.
bool Mixer::attach(Channel *channel) {
    std::lock_guard lock(attachMutex_);
    for (size_t i = 0; i < kMaxChannels; ++i) {
        if (slots_[i].load(std::memory_order_relaxed) == nullptr) {
            // The release store means a render that acquires this pointer sees the channel fully
            // set up.
            slots_[i].store(channel, std::memory_order_release);
            if (i + 1 > used_.load(std::memory_order_relaxed)) used_.store(i + 1, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void Mixer::detach(Channel *channel) {
    {
        std::lock_guard lock(attachMutex_);
        // Every slot holding the pointer is cleared, not just the first.
        for (auto &slot : slots_)
            if (slot.load(std::memory_order_relaxed) == channel) slot.store(nullptr, std::memory_order_seq_cst);
    }
    // Once this returns, no pass that could still see the channel is running, so the caller may
    // flush, reposition or free it.
    waitQuiescent();
}

void Mixer::waitQuiescent() const {
    // A pass that starts after this point sees whatever the caller changed before; only a pass
    // already running can still hold the old view.
    const uint64_t started = passStarted_.load(std::memory_order_seq_cst);
    // Polls every 200 µs. For example, if passStarted_ read 7, this waits until passEnded_ reaches
    // 7, meaning pass 7 has finished.
    while (passEnded_.load(std::memory_order_seq_cst) < started)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool Mixer::readyFor(uint32_t frames) {
    // Counted as a pass, so a channel being detached waits for this check as for a render.
    const uint64_t pass = passStarted_.fetch_add(1, std::memory_order_seq_cst) + 1;
    bool ready = true;
    const size_t used = used_.load(std::memory_order_acquire);
    // The check stops at the first channel that is not ready, and empty slots count as ready.
    for (size_t i = 0; i < used && ready; ++i) {
        Channel *channel = slots_[i].load(std::memory_order_acquire);
        if (channel) ready = channel->readyFor(frames, rate_);
    }
    passEnded_.store(pass, std::memory_order_seq_cst);
    return ready;
}

void Mixer::render(float *out, uint32_t frames) noexcept {
    const auto begin = std::chrono::steady_clock::now();
    const uint64_t pass = passStarted_.fetch_add(1, std::memory_order_seq_cst) + 1;
    // Recorded so periodFrames follows the device's actual period size.
    period_.store(frames, std::memory_order_relaxed);
    // Large requests are split into blocks of at most kMaxBlock. With stereo interleaving the
    // offset is done * 2. For example, 10000 frames become 4096, 4096 and 1808.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(frames - done, kMaxBlock);
        renderBlock(out + static_cast<size_t>(done) * 2, n);
        done += n;
    }
    passEnded_.store(pass, std::memory_order_seq_cst);
    const auto spent = std::chrono::steady_clock::now() - begin;
    busyNs_.fetch_add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()),
                      std::memory_order_relaxed);
}

namespace {
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

uint64_t Mixer::heardClock() const {
    const uint64_t now = clock();
    // Until the output has reported once, nothing is held back, so the heard clock equals the
    // render clock.
    if (!delayed_.load(std::memory_order_acquire)) return now;
    uint64_t heard;
    int64_t at;
    for (;;) {
        const uint32_t before = heardSeq_.load(std::memory_order_acquire);
        heard = heard_.load(std::memory_order_acquire);
        at = heardAt_.load(std::memory_order_acquire);
        // The read is retried while a report is being written (odd counter) or the counter changed
        // during it, so heard_ and heardAt_ always come from the same report.
        if ((before & 1) == 0 && heardSeq_.load(std::memory_order_acquire) == before) break;
    }
    // The output reports after each write and the device plays on in between: what it has
    // played since counts, up to two periods (a stalled output stops being followed there).
    const double elapsed = static_cast<double>(std::max<int64_t>(0, steadyNanoseconds() - at)) * 1e-9 * rate_;
    // Example: at 48000 Hz, 5 ms since the report adds 240 frames. With a 480-frame period the
    // addition never exceeds 960, and the result never passes clock().
    const uint64_t since = std::min(static_cast<uint64_t>(elapsed), uint64_t{2} * periodFrames());
    return std::min(heard + since, now);
}

void Mixer::setUnheard(uint64_t frames) noexcept {
    const uint64_t now = clock();
    heardSeq_.fetch_add(1, std::memory_order_acq_rel);
    // Frames beyond the clock are clamped, so heard_ stays at or above 0 rather than wrapping.
    heard_.store(now - std::min(frames, now), std::memory_order_release);
    heardAt_.store(steadyNanoseconds(), std::memory_order_release);
    // The second increment makes the counter even again, which marks the report complete for
    // heardClock.
    heardSeq_.fetch_add(1, std::memory_order_acq_rel);
    delayed_.store(true, std::memory_order_release);
}

void Mixer::renderBlock(float *out, uint32_t frames) noexcept {
    // Channels add into the buffer, so it must start at silence.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    const uint64_t start = clock_.load(std::memory_order_relaxed);
    // The context spans clock values [start, start + frames) for this block.
    const MixContext context{rate_, start, start + frames, &events_};
    const size_t used = used_.load(std::memory_order_acquire);
    for (size_t i = 0; i < used; ++i) {
        Channel *channel = slots_[i].load(std::memory_order_acquire);
        if (channel) channel->render(out, frames, context);
    }
    environment_.process(out, frames);
    const float gain = masterGain_.load(std::memory_order_relaxed);
    // Master gain comes after the reverb, and each sample is clipped to [-1, 1].
    for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
    // The clock advances only after the block is mixed, so readers never see a clock for frames
    // not yet rendered.
    clock_.store(start + frames, std::memory_order_release);
}

}  // namespace velmor::platform
