/*
 * Computes a sound file's envelope on a background thread, one job per player, and answers
 * requests with reduced min/max pairs. A registry maps player numbers to shared jobs.
 * requestSoundOverview starts a job for a new path and joins the job it replaces outside the
 * registry lock. The worker decodes the file in chunks into an Envelope, publishes Ready or Failed
 * under the job's lock, and raises an event unless the job was cancelled. The stop functions take
 * jobs out of the registry, then cancel and join them.
 */
#include "sound_overview.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dj_api.h"
#include "envelope.h"
#include "events.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

// 100 stretches a second: finer than any picture of a whole song needs.
constexpr uint32_t kBinsPerSecond = 100;
// Each decode call asks for this many frames, so the buffer holds kChunkFrames * channels samples.
constexpr uint32_t kChunkFrames = 16384;

struct OverviewJob {
    explicit OverviewJob(std::string file) : path(std::move(file)) {}
    const std::string path;
    // Read between chunks, so a cancel takes effect after the current chunk.
    std::atomic<bool> cancel{false};
    std::mutex mutex;  // guards state and envelope
    OverviewState state = OverviewState::Computing;
    std::optional<Envelope> envelope;
    std::thread worker;
};

std::mutex registryMutex;
// Shared ownership lets a job leave the map under the lock and be joined after the lock is
// released.
std::map<int16_t, std::shared_ptr<OverviewJob>> jobs;  // guarded by registryMutex

// Decodes the whole file; empty when it cannot be decoded or the job was cancelled.
std::optional<Envelope> decodeEnvelope(const OverviewJob &job) {
    const PlatformCore &core = platform().core;
    const uint32_t stream = core.BASS_StreamCreateFile(0, job.path.c_str(), 0, 0, VP_STREAM_DECODE);
    if (stream == 0) return std::nullopt;
    std::optional<Envelope> envelope;
    VpChannelInfo info{};
    if (core.BASS_ChannelGetInfo(stream, &info) && info.freq > 0 && info.chans > 0) {
        // At 44100 Hz a bin is 441 frames, 100 bins a second; below 100 Hz the quotient is 0,
        // which Envelope raises to 1.
        envelope.emplace(info.freq / kBinsPerSecond);
        std::vector<int16_t> samples(std::size_t{kChunkFrames} * info.chans);
        const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
        while (!job.cancel) {
            const uint32_t got = core.BASS_ChannelGetData(stream, samples.data(), bytes);
            if (got == VP_FAILED_32 || got == 0) break;
            // BASS_ChannelGetData returns bytes, so dividing by the sample size gives the number
            // of samples passed to add.
            envelope->add(samples.data(), got / sizeof(int16_t), info.chans);
        }
        envelope->finish();
    }
    core.BASS_StreamFree(stream);
    // A cancelled decode is reported as empty even if it finished, so runJob marks it Failed and
    // raises no event.
    if (job.cancel) return std::nullopt;
    return envelope;
}

void runJob(int16_t number, OverviewJob &job) {
    std::optional<Envelope> envelope = decodeEnvelope(job);
    const bool ready = envelope.has_value();
    {
        std::lock_guard lock(job.mutex);
        job.envelope = std::move(envelope);
        job.state = ready ? OverviewState::Ready : OverviewState::Failed;
    }
    // Raised after job.mutex is released, so a reader in requestSoundOverview is not blocked by
    // the event.
    if (!job.cancel) raiseEvent(number, DJ_EVENT_OVERVIEW_READY, ready ? DJ_OK : DJ_ERR_FILE);
}

void endJob(const std::shared_ptr<OverviewJob> &job) {
    if (!job) return;
    job->cancel = true;
    if (job->worker.joinable()) job->worker.join();
}

}  // namespace

void stopSoundOverview(int16_t number) {
    std::shared_ptr<OverviewJob> ended;
    {
        std::lock_guard lock(registryMutex);
        const auto found = jobs.find(number);
        if (found == jobs.end()) return;
        // Moved out under the lock so the join in endJob runs without registryMutex.
        ended = std::move(found->second);
        jobs.erase(found);
    }
    endJob(ended);
}

void stopAllSoundOverviews() {
    std::map<int16_t, std::shared_ptr<OverviewJob>> ended;
    {
        std::lock_guard lock(registryMutex);
        // Swapping empties the registry in one step; the joins then run without the lock.
        ended.swap(jobs);
    }
    for (const auto &entry : ended) endJob(entry.second);
}

OverviewState requestSoundOverview(int16_t number, const std::string &path, std::size_t points, float *out) {
    if (path.empty()) return OverviewState::None;
    std::shared_ptr<OverviewJob> job, replaced;
    {
        std::lock_guard lock(registryMutex);
        // operator[] creates an empty slot for a player's first request, which the test below
        // fills.
        std::shared_ptr<OverviewJob> &slot = jobs[number];
        if (!slot || slot->path != path) {
            replaced = std::move(slot);
            // Started under the lock, so that whoever takes the job out of the registry finds a
            // worker to join.
            slot = std::make_shared<OverviewJob>(path);
            // The raw pointer stays valid because every path that drops a job first joins its
            // worker through endJob while holding a shared_ptr.
            slot->worker = std::thread([number, started = slot.get()] { runJob(number, *started); });
        }
        job = slot;
    }
    // A null replaced, meaning no earlier job, makes endJob return at once.
    endJob(replaced);
    std::lock_guard lock(job->mutex);
    // Only Ready jobs hold an envelope; while Computing or Failed, out is left untouched.
    if (job->state == OverviewState::Ready) job->envelope->reduce(points, out);
    return job->state;
}

}  // namespace velmor::engine
