#include "sound_export.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "api_guard.h"
#include "dj_api.h"
#include "events.h"
#include "export_file.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

constexpr uint32_t kChunkFrames = 8192;

struct ExportJob {
    ExportStream stream;
    ExportFile file;
    std::atomic<bool> cancel{false};
    std::atomic<bool> silent{false};   // ended by shutdown: no end event
    std::atomic<bool> finished{false}; // the worker is past its work (only its end remains)
    std::thread worker;
};

std::mutex registryMutex;
std::map<int16_t, std::shared_ptr<ExportJob>> jobs;  // guarded by registryMutex

// Renders the whole section into the file: 0 or a result code; the file is in place only on 0.
int32_t render(int16_t number, ExportJob &job) {
    std::vector<float> frames(std::size_t{2} * kChunkFrames);
    const uint64_t total = job.stream.totalFrames();
    uint64_t done = 0;
    int32_t percentShown = 0;
    while (!job.cancel) {
        const int64_t got = job.stream.read(frames.data(), kChunkFrames);
        if (got < 0) return DJ_ERR_FILE;
        if (got == 0) break;
        if (!job.file.write(frames.data(), static_cast<uint32_t>(got))) return DJ_ERR_WRITE;
        done += static_cast<uint64_t>(got);
        const auto percent = static_cast<int32_t>(total ? done * 100 / total : 100);
        if (percent > percentShown && !job.silent) {
            percentShown = percent;
            raiseEvent(number, DJ_EVENT_EXPORT_PROGRESS, percent);
        }
    }
    if (job.cancel) return DJ_ERR_CANCELLED;
    return job.file.finish();
}

void runJob(int16_t number, ExportJob &job) {
    int32_t result = DJ_ERR_OTHER;
    guardedVoid([&] { result = render(number, job); });
    job.file.abandon();  // nothing left after a failure (after a success it is in place)
    job.finished = true;
    if (!job.silent) raiseEvent(number, DJ_EVENT_EXPORT_FINISHED, result);
}

// Ends a job taken out of the registry: asks it to stop and waits for it, except on its own
// worker (a cancel from its events callback), which then ends by itself.
void endJob(const std::shared_ptr<ExportJob> &job) {
    if (!job) return;
    job->cancel = true;
    if (!job->worker.joinable()) return;
    if (job->worker.get_id() == std::this_thread::get_id()) job->worker.detach();
    else job->worker.join();
}

// Takes the player's job out of the registry.
std::shared_ptr<ExportJob> takeJob(int16_t number) {
    std::lock_guard lock(registryMutex);
    const auto found = jobs.find(number);
    if (found == jobs.end()) return nullptr;
    std::shared_ptr<ExportJob> job = std::move(found->second);
    jobs.erase(found);
    return job;
}

void stopExport(CPlayer &player) {
    std::shared_ptr<ExportJob> job = takeJob(player.index);
    if (job) job->silent = true;
    endJob(job);
}

}  // namespace

int32_t exportSettingsOf(const CPlayer &player, int32_t fromMs, int32_t toMs, ExportSettings &settings) {
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    if (player.isModule || player.isNetStream || player.memorySourceKind != 0 || player.fileName.empty() ||
        player.fileName == "memory file")
        return DJ_ERR_NOT_AVAILABLE;
    settings.source = player.fileName;
    settings.stretched = player.isTempoStream;
    settings.tempoPercent = player.tempoPercent;
    settings.ratePercent = player.ratePercent;
    settings.pitchSemitones = player.pitchSemitones;
    settings.stretchQuality = player.stretchQuality;
    settings.volumePercent = player.volume;
    settings.balance = player.balance;
    settings.fromMs = fromMs;
    settings.toMs = toMs;
    return DJ_OK;
}

int32_t startExport(int16_t number, const std::string &path, int32_t format, const ExportSettings &settings) {
    auto job = std::make_shared<ExportJob>();
    std::shared_ptr<ExportJob> ended;
    {
        // The slot is taken at once, so that two starts for one player cannot both run.
        std::lock_guard lock(registryMutex);
        std::shared_ptr<ExportJob> &slot = jobs[number];
        if (slot && !slot->finished) return DJ_ERR_EXPORT_RUNNING;
        ended = std::move(slot);
        slot = job;
    }
    endJob(ended);  // a finished worker, only its end left
    int32_t result = job->stream.open(settings);
    if (result == DJ_OK) result = job->file.create(path, format, job->stream.sampleRate());
    std::lock_guard lock(registryMutex);
    const auto found = jobs.find(number);
    const bool ours = found != jobs.end() && found->second == job;
    if (result != DJ_OK || !ours) {
        if (ours) jobs.erase(found);
        return result != DJ_OK ? result : DJ_ERR_CANCELLED;  // a cancel or shutdown came first
    }
    // Started under the lock, so that whoever takes the job out of the registry finds a worker.
    job->worker = std::thread([number, job] { runJob(number, *job); });
    return DJ_OK;
}

int32_t cancelExport(int16_t number) {
    std::shared_ptr<ExportJob> job = takeJob(number);
    if (!job || job->finished) {
        endJob(job);
        return DJ_ERR_NOT_AVAILABLE;
    }
    endJob(job);
    return DJ_OK;
}

void registerExportSteps(PlayerSteps &steps) { steps.stopExport = &stopExport; }

}  // namespace velmor::engine
