// The exported CD names: each looks the drive up, delegates, and turns failures into the
// calling thread's error code. No exception leaves these functions.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "drive_list.h"
#include "track_source.h"
#include "velmor/api_guard.h"
#include "velmor/platform.h"
#include "velmor/source.h"

namespace cd = velmor::platform::cd;
using velmor::platform::guarded;
using velmor::platform::setError;

namespace {

// Drive number n reports letter kFirstDriveLetter + n, counting A as 0, so only numbers 0..22 have
// a letter.
constexpr uint32_t kFirstDriveLetter = 3;  // D
constexpr uint32_t kLastDriveLetter = 25;  // Z
// Returned by the uint32_t functions on failure.
constexpr uint32_t kAllOnes = VP_FAILED_32;

// Sets VP_ERROR_DEVICE on a miss and leaves the error code alone on success; callers set VP_OK
// once the whole call has succeeded.
std::shared_ptr<cd::Drive> findDrive(uint32_t drive) {
    std::shared_ptr<cd::Drive> found = cd::DriveList::instance().at(drive);
    if (!found) setError(VP_ERROR_DEVICE);
    return found;
}

std::shared_ptr<cd::Disc> discIn(cd::Drive &drive) {
    std::shared_ptr<cd::Disc> disc = drive.disc();
    if (!disc) setError(VP_ERROR_NOCD);
    return disc;
}

std::shared_ptr<cd::Disc> findDisc(uint32_t drive) {
    std::shared_ptr<cd::Drive> found = findDrive(drive);
    // Sets VP_ERROR_DEVICE or VP_ERROR_NOCD, whichever step fails first.
    return found ? discIn(*found) : nullptr;
}

// track counts from 0, as an index into the table of contents.
const cd::TocTrack *findTrack(const cd::Disc &disc, uint32_t track) {
    const auto &tracks = disc.toc().tracks;
    if (track < tracks.size()) return &tracks[track];
    setError(VP_ERROR_CDTRACK);
    return nullptr;
}

// Identification texts stay valid until the calling thread asks again. They are kept per thread
// in the library's own map, not in a thread_local: a thread's destructor for it would run at the
// thread's exit, after djExit has unloaded the library.
const char *keepIdentification(std::string text) {
    static std::mutex mutex;
    static std::unordered_map<std::thread::id, std::string> byThread;
    std::lock_guard lock(mutex);
    // operator[] creates the thread's slot on first use; unordered_map keeps element references
    // valid when other threads add slots, so the pointer lasts until this thread stores its next
    // text.
    std::string &kept = byThread[std::this_thread::get_id()];
    kept = std::move(text);
    return kept.c_str();
}

std::string identify(cd::Disc &disc, uint32_t id) {
    switch (id) {
    case VP_CDID_UPC: return disc.catalogueNumber();
    // The CDDB id is the first eight characters of the query text; CDDB2 returns the whole text.
    case VP_CDID_CDDB: return cd::cddbQueryText(disc.toc()).substr(0, 8);
    case VP_CDID_CDDB2: return cd::cddbQueryText(disc.toc());
    case VP_CDID_TEXT: return disc.cdText();
    // An empty result becomes VP_ERROR_NOTAVAIL in BASS_CD_GetID.
    default: return {};
    }
}

}  // namespace

extern "C" {

VP_EXPORT const char *BASS_CD_GetDriveDescription(uint32_t drive) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        std::shared_ptr<cd::Drive> found = findDrive(drive);
        if (!found) return nullptr;
        setError(VP_OK);
        return found->description().c_str();  // fixed for the life of the library
    });
}

VP_EXPORT uint32_t BASS_CD_GetDriveLetter(uint32_t drive) {
    return guarded<uint32_t>(kAllOnes, [&]() -> uint32_t {
        if (!findDrive(drive)) return kAllOnes;
        // Checked after findDrive, so an unknown drive reports VP_ERROR_DEVICE and a known drive
        // past Z reports VP_ERROR_NOTAVAIL; drive 0 gives 3, drive 23 fails.
        if (drive > kLastDriveLetter - kFirstDriveLetter) {
            setError(VP_ERROR_NOTAVAIL);
            return kAllOnes;
        }
        setError(VP_OK);
        return kFirstDriveLetter + drive;
    });
}

VP_EXPORT VpBool BASS_CD_IsReady(uint32_t drive) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        if (!findDisc(drive)) return 0;
        setError(VP_OK);
        return 1;
    });
}

VP_EXPORT int32_t BASS_CD_GetTracks(uint32_t drive) {
    return guarded<int32_t>(-1, [&]() -> int32_t {
        std::shared_ptr<cd::Disc> disc = findDisc(drive);
        if (!disc) return -1;
        setError(VP_OK);
        return static_cast<int32_t>(disc->toc().tracks.size());
    });
}

VP_EXPORT uint32_t BASS_CD_GetTrackLength(uint32_t drive, uint32_t track) {
    return guarded<uint32_t>(kAllOnes, [&]() -> uint32_t {
        std::shared_ptr<cd::Disc> disc = findDisc(drive);
        const cd::TocTrack *entry = disc ? findTrack(*disc, track) : nullptr;
        if (!entry) return kAllOnes;
        setError(VP_OK);
        // Length in bytes: the track's sector count times kSectorBytes, the bytes of one sector's
        // samples.
        return entry->sectors * cd::kSectorBytes;
    });
}

VP_EXPORT VpBool BASS_CD_Door(uint32_t drive, uint32_t action) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        std::shared_ptr<cd::Drive> found = findDrive(drive);
        if (!found) return 0;
        // Only 0 (close) and 1 (open) are valid actions.
        if (action > 1) {
            setError(VP_ERROR_ILLPARAM);
            return 0;
        }
        if (!found->setTray(action == 1)) {
            setError(VP_ERROR_UNKNOWN);
            return 0;
        }
        setError(VP_OK);
        return 1;
    });
}

VP_EXPORT VpBool BASS_CD_DoorIsOpen(uint32_t drive) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        std::shared_ptr<cd::Drive> found = findDrive(drive);
        if (!found) return 0;
        setError(VP_OK);
        return found->trayOpen() ? 1 : 0;
    });
}

VP_EXPORT const char *BASS_CD_GetID(uint32_t drive, uint32_t id) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        std::shared_ptr<cd::Disc> disc = findDisc(drive);
        if (!disc) return nullptr;
        // Ids outside VP_CDID_UPC..VP_CDID_TEXT fail with VP_ERROR_ILLPARAM before identify runs.
        if (id < VP_CDID_UPC || id > VP_CDID_TEXT) {
            setError(VP_ERROR_ILLPARAM);
            return nullptr;
        }
        std::string text = identify(*disc, id);
        if (text.empty()) {
            setError(VP_ERROR_NOTAVAIL);
            return nullptr;
        }
        // The pointer returned stays valid until this thread's next successful call here replaces
        // the kept text.
        const char *kept = keepIdentification(std::move(text));
        setError(VP_OK);
        return kept;  // CD-TEXT: the final NUL ends the list
    });
}

VP_EXPORT VpBool BASS_CD_Release(uint32_t drive) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        std::shared_ptr<cd::Drive> found = findDrive(drive);
        if (!found) return 0;
        // Existing streams keep going, each holding its own reference to its disc.
        found->release();
        setError(VP_OK);
        return 1;
    });
}

VP_EXPORT VpHandle BASS_CD_StreamCreate(uint32_t drive, uint32_t track, uint32_t flags) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        std::shared_ptr<cd::Drive> found = findDrive(drive);
        std::shared_ptr<cd::Disc> disc = found ? discIn(*found) : nullptr;
        const cd::TocTrack *entry = disc ? findTrack(*disc, track) : nullptr;
        if (!entry) return 0;
        // Data tracks are refused before the drive is claimed, so a rejected request leaves the
        // drive free for another stream.
        if (!entry->audio) {
            setError(VP_ERROR_NOTAUDIO);
            return 0;
        }
        // Taken only after drive, disc and track have all been checked; the claim then moves into
        // the TrackSource, keeping the drive busy as long as the source holds it.
        std::optional<cd::StreamClaim> claim = found->claimStream();
        if (!claim) {
            setError(VP_ERROR_ALREADY);
            return 0;
        }
        // The source holds the disc by shared_ptr, so it keeps reading after the drive releases
        // its handles.
        auto source = std::make_unique<cd::TrackSource>(disc, *entry, std::move(*claim), found->readSpeed());
        return velmor::platform::createChannel(std::move(source), flags);  // sets the error code
    });
}

}  // extern "C"
