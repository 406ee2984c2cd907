#include "cd_track_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cd_drive.h"
#include "cd_drives.h"
#include "cd_track_image.h"
#include "cd_track_path.h"
#include "dj_api.h"
#include "events.h"
#include "platform_api.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

constexpr uint32_t kTransferBytes = 20000;
constexpr int64_t kReadyBytes = 200000;  // about 1.13 s of CD audio
constexpr int64_t kCdBytesPerSecond = 176400;
// The platform decodes up to twice its buffer length ahead into a channel's ring and the
// device holds about one buffer more, all at once when playback starts: a copy that is not that
// far yet would be read as silence. A margin of one buffer covers the time the load takes.
constexpr int64_t kReadAheadBuffers = 4;

// What one run of the worker reads from and writes to; fixed for the run.
struct ReaderRun {
    CPlayer *player;
    CCdDrive *drive;
    uint32_t stream;     // the decoding CD stream, freed by the worker
    uint8_t *image;      // the player's memBuffer, freed only after the worker ended
    int32_t imageSize;
    int64_t readyBytes;  // copied bytes after which the image may be loaded and played
};

// The ready point: the threshold of about a second of audio, or the platform's read-ahead when
// that is longer.
int64_t readyBytes() {
    const uint32_t bufferMs = platform().core.BASS_GetConfig(VP_CONFIG_BUFFER);
    if (bufferMs == VP_FAILED_32) return kReadyBytes;
    return std::max(kReadyBytes, kReadAheadBuffers * kCdBytesPerSecond * bufferMs / 1000);
}

void freeImage(CPlayer &player) {
    std::free(player.memBuffer);
    player.memBuffer = nullptr;
    player.memSize = 0;
    player.memReady = false;
}

// Copies the track behind the header until it ends, the reader is stopped or the tray opens.
// True when the whole track is in memory.
bool copyTrack(const ReaderRun &run) {
    const Platform &tables = platform();
    CPlayer &player = *run.player;
    const int64_t capacity = run.imageSize - kCdImageHeaderBytes;
    std::vector<uint8_t> block(kTransferBytes);
    int64_t copied = 0;
    while (copied < capacity && player.cdReaderRunning && tables.core.BASS_ChannelIsActive(run.stream)) {
        const uint32_t got = tables.core.BASS_ChannelGetData(run.stream, block.data(), kTransferBytes);
        if (got == VP_FAILED_32 || got == 0) break;
        const int64_t take = std::min<int64_t>(got, capacity - copied);
        std::memcpy(run.image + kCdImageHeaderBytes + copied, block.data(), static_cast<std::size_t>(take));
        copied += take;
        if (copied >= run.readyBytes) player.memReady = true;
        if (tables.cd.BASS_CD_DoorIsOpen(static_cast<uint32_t>(run.drive->driveNumber))) {
            player.cdReaderRunning = false;
            break;
        }
    }
    return copied == capacity;
}

void readTrack(ReaderRun run) {
    CPlayer &player = *run.player;
    writeCdImageHeader(run.image, run.imageSize);
    run.drive->inUse = 1;  // the CD watcher reports status 3 meanwhile
    const bool complete = copyTrack(run);
    if (complete) {
        {
            std::lock_guard lock(player.mutex);
            player.cdTrackCopied = true;
        }
        // A track shorter than the ready threshold is ready now; set before the running flag
        // drops, since the loader gives up when it sees neither.
        player.memReady = true;
    }
    if (player.cdReaderRunning.exchange(false) && complete)
        playerSteps().analyseCopiedCdTrack(player);  // BPM of the whole track
    run.drive->inUse = 0;
    platform().core.BASS_StreamFree(run.stream);
    {
        std::lock_guard lock(player.mutex);
        player.cdDecodeChannel = 0;
    }
    raiseEvent(player.index, DJ_EVENT_LOADER_DONE, 0);
}

// Opens the track's decoding stream; 0 with `code` set on failure.
uint32_t openTrackStream(const CCdDrive &drive, int32_t track, int32_t &code) {
    const uint32_t stream = platform().cd.BASS_CD_StreamCreate(static_cast<uint32_t>(drive.driveNumber),
                                                               static_cast<uint32_t>(track - 1), VP_STREAM_DECODE);
    if (stream != 0) return stream;
    code = lastPlatformError();
    if (code == DJ_ERR_ALREADY) code = DJ_ERR_DRIVE_IN_USE;
    return 0;
}

// Steps 3 to 9 of a start, under the player's lock with no reader running.
int32_t startLocked(CPlayer &player, CCdDrive &drive, int16_t driveNumber, int32_t track, int16_t listMode,
                    bool forMixing) {
    if (player.channel != 0) {
        releaseSound(player);
        player.reset();
    }
    int32_t code = DJ_OK;
    const uint32_t stream = openTrackStream(drive, track, code);
    if (stream == 0) return code;
    const uint64_t length = platform().core.BASS_StreamGetLength(stream);
    if (length == VP_FAILED_64 || length > static_cast<uint64_t>(INT32_MAX - kCdImageHeaderBytes)) {
        platform().core.BASS_StreamFree(stream);
        return DJ_ERR_OTHER;
    }
    const auto imageSize = static_cast<int32_t>(length) + kCdImageHeaderBytes;
    auto *image = static_cast<uint8_t *>(std::calloc(static_cast<std::size_t>(imageSize), 1));  // silence until copied
    if (!image) {
        platform().core.BASS_StreamFree(stream);
        player.reset();
        return DJ_ERR_MEMORY;
    }
    player.cdDecodeChannel = stream;
    player.memBuffer = image;
    player.memSize = imageSize;
    player.memReady = false;
    player.cdTrackCopied = false;
    player.listMode = listMode;
    player.memorySourceKind = forMixing ? 2 : 1;
    buildCdTrackPath(driveNumber, track, player.fileName);
    player.cdReaderRunning = true;  // before the loader looks
    try {
        player.cdReaderThread = std::thread(readTrack, ReaderRun{&player, &drive, stream, image, imageSize, readyBytes()});
    } catch (const std::system_error &) {
        player.cdReaderRunning = false;
        platform().core.BASS_StreamFree(stream);
        player.cdDecodeChannel = 0;
        freeImage(player);
        return DJ_ERR_OTHER;
    }
    return DJ_OK;
}

}  // namespace

int32_t startCdTrackReader(int16_t number, int16_t driveNumber, int32_t track, int16_t listMode, bool forMixing) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    int32_t code = DJ_OK;
    CCdDrive *drive = lookupCdDrive(driveNumber, code);
    if (!drive) return code;
    for (;;) {
        stopCdTrackReader(*player);
        std::lock_guard lock(player->mutex);
        // Another caller may have started a reader between the stop and the lock.
        if (!player->cdReaderThread.joinable()) return startLocked(*player, *drive, driveNumber, track, listMode, forMixing);
    }
}

void stopCdTrackReader(CPlayer &player) {
    std::thread reader;
    {
        std::lock_guard lock(player.mutex);
        player.cdReaderRunning = false;
        reader = std::move(player.cdReaderThread);
    }
    if (!reader.joinable()) return;
    reader.join();
    std::lock_guard lock(player.mutex);
    // Without a sound over it the stopped copy is nothing: the player is left empty.
    if (player.channel == 0 && !player.cdReaderThread.joinable()) player.reset();
}

void registerCdSteps(PlayerSteps &steps) {
    steps.startCdTrackReader = &startCdTrackReader;
    steps.stopCdTrackReader = &stopCdTrackReader;
}

}  // namespace velmor::engine
