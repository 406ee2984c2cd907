// Exports: CD drives, their discs and tracks, loading a track, and a disc as play-list items.
#include "api_guard.h"
#include "cd_drives.h"
#include "cd_play_list.h"
#include "cd_track_path.h"
#include "dj_api.h"
#include "engine.h"
#include "sound_loader.h"

using namespace velmor::engine;

namespace {

// Keeps only the low 16 bits of a code or count for the exports that return a short.
int16_t asShort(int32_t code) { return static_cast<int16_t>(code); }

}  // namespace

extern "C" {

// 0 is both an empty drive list and guarded's fallback.
DJ_API int32_t djGetCdDrivesCount(void) {
    return guarded<int32_t>(0, [] { return static_cast<int32_t>(engine().cdDrives.size()); });
}

// On failure inside guarded the caller gets an empty text; `result` may be null.
DJ_API const char *djGetCdDriveDesc(int16_t drive, int32_t *result) {
    return guarded<const char *>("", [&] { return cdDriveDescription(drive, result); });
}

DJ_API const char *djGetCdDriveLetter(int16_t drive, int32_t *result) {
    return guarded<const char *>("", [&] { return cdDriveLetter(drive, result); });
}

DJ_API int16_t djPerformActionOnCd(int16_t drive, int16_t action) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(performCdAction(drive, action)); });
}

DJ_API int16_t djGetCdStatus(int16_t drive) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(cdDriveStatus(drive)); });
}

// Kind 0 to 3 picks the identification; a CD-TEXT answer holds several NUL-ended entries, so the
// caller must read past the first NUL.
DJ_API const char *djGetCdIdentification(int16_t drive, int16_t kind, int32_t *result) {
    return guarded<const char *>("", [&] { return cdIdentification(drive, kind, result); });
}

DJ_API int16_t djGetCdNumTracks(int16_t drive) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(cdTrackCount(drive)); });
}

// Whole seconds of the track, numbered from 1.
DJ_API int32_t djGetCdTrackDuration(int16_t drive, int16_t track) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return cdTrackSeconds(drive, track); });
}

// The text stays valid only until the next call on this thread.
DJ_API const char *djGetCdTrackPathname(int16_t drive, int16_t track, int32_t *result) {
    return guarded<const char *>("", [&] { return cdTrackPathText(drive, track, result); });
}

// Both loads go through loadCdTrack with list mode 0; only the mixing flag differs.
DJ_API int16_t djLoadTrackFromCd(int16_t player, int16_t drive, int16_t track) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(loadCdTrack(player, drive, track, 0, false)); });
}

DJ_API int16_t djLoadTrackFromCdForMixing(int16_t player, int16_t drive, int16_t track) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(loadCdTrack(player, drive, track, 0, true)); });
}

// Appends every track of the disc; nothing already on the list is removed.
DJ_API int16_t djPlayListLoadFromCd(int16_t player, int16_t drive) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return asShort(addCdTracksToPlayList(player, drive)); });
}

}  // extern "C"
