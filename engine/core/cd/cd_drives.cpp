/*
 * Answers queries about the engine's CD drives. Each function looks a drive up by number, sets -35
 * or -36 through the two lookups, then asks the platform's CD functions with the drive's own
 * platform number. Status comes from the drive's stored lastStatus, not a fresh query. Text
 * results live in the drive or in a thread-local string, so the returned pointer outlives the
 * call.
 */
#include "cd_drives.h"

#include "cd_drive.h"
#include "dj_api.h"
#include "engine.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

constexpr int16_t kStatusDisc = 2;
// 16-bit stereo at 44100 Hz: 44100 * 2 * 2 = 176400 bytes per second.
constexpr uint32_t kCdBytesPerSecond = 176400;

// The platform's identifier of each identification kind, by kind.
constexpr uint32_t kIdentifiers[] = {VP_CDID_TEXT, VP_CDID_CDDB, VP_CDID_CDDB2, VP_CDID_UPC};

uint32_t platformDrive(const CCdDrive &drive) { return static_cast<uint32_t>(drive.driveNumber); }

void report(int32_t *result, int32_t code) {
    if (result) *result = code;
}

// A CD-TEXT list ends at its first empty entry; other identifications are one text.
std::string identificationText(const char *text, uint32_t identifier) {
    if (identifier != VP_CDID_TEXT) return text;
    const char *end = text;
    while (*end != '\0') end += std::char_traits<char>::length(end) + 1;
    // For that example 9 bytes are kept, so the string's own terminator adds the list's second
    // NUL.
    return std::string(text, static_cast<std::size_t>(end - text) + 1);  // with the list's end
}

}  // namespace

CCdDrive *lookupCdDrive(int16_t number, int32_t &code) {
    CCdDrive *drive = engine().cdDrives.at(number);
    code = drive ? DJ_OK : DJ_ERR_NO_CD_DRIVE;
    return drive;
}

CCdDrive *lookupCdDriveWithDisc(int16_t number, int32_t &code) {
    CCdDrive *drive = lookupCdDrive(number, code);
    // A drive with no disc, or one whose disc is being read (status 3), is refused with -36.
    if (drive && drive->lastStatus.load() != kStatusDisc) code = DJ_ERR_NO_DISC;
    return code == DJ_OK ? drive : nullptr;
}

const char *cdDriveDescription(int16_t number, int32_t *result) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDrive(number, code);
    report(result, code);
    return drive ? drive->description.c_str() : "";  // fixed while the engine runs
}

const char *cdDriveLetter(int16_t number, int32_t *result) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDrive(number, code);
    report(result, code);
    return drive ? drive->letter.c_str() : "";
}

int32_t performCdAction(int16_t number, int16_t action) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDrive(number, code);
    if (!drive) return code;
    // The tray is only moved once the action is known to be 0 or 1.
    if (action != 0 && action != 1) return DJ_ERR_CD_ACTION;
    // The platform's flag runs the other way round: action 0, open, passes 1.
    platform().cd.BASS_CD_Door(platformDrive(*drive), action == 0 ? 1 : 0);  // the answer is not reported
    return DJ_OK;
}

int32_t cdDriveStatus(int16_t number) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDrive(number, code);
    return drive ? drive->lastStatus.load() : code;
}

const char *cdIdentification(int16_t number, int16_t kind, int32_t *result) {
    // Thread-local, so the returned pointer stays valid after return until this thread calls
    // again.
    thread_local std::string text;
    text.clear();
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDriveWithDisc(number, code);
    // The kind is checked only once a drive with a disc is found, so a missing drive or disc is
    // reported before a bad kind, and kIdentifiers is never indexed out of range.
    if (drive && (kind < 0 || kind > 3)) code = DJ_ERR_CD_ID_KIND;
    if (code == DJ_OK) {
        const uint32_t identifier = kIdentifiers[kind];
        const char *found = platform().cd.BASS_CD_GetID(platformDrive(*drive), identifier);
        if (found) text = identificationText(found, identifier);
        else code = lastPlatformError();
    }
    report(result, code);
    return text.data();
}

int32_t cdTrackCount(int16_t number) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDriveWithDisc(number, code);
    if (!drive) return code;
    const int32_t tracks = platform().cd.BASS_CD_GetTracks(platformDrive(*drive));
    // A count of -1 is replaced by the platform's error code.
    return tracks == -1 ? lastPlatformError() : tracks;
}

int32_t cdTrackSeconds(int16_t number, int16_t track) {
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDriveWithDisc(number, code);
    if (!drive) return code;
    const PlatformCd &cd = platform().cd;
    const int32_t tracks = cd.BASS_CD_GetTracks(platformDrive(*drive));
    // The count is asked each time, so numbers beyond the disc now in the drive are rejected; a
    // failed count of -1 rejects every track.
    if (track < 1 || track > tracks) return DJ_ERR_NO_CD_TRACK;
    const uint32_t bytes = cd.BASS_CD_GetTrackLength(platformDrive(*drive), static_cast<uint32_t>(track - 1));
    if (bytes == VP_FAILED_32) return lastPlatformError();
    // Example: 35280000 bytes / 176400 = 200 s; any partial second is dropped.
    return static_cast<int32_t>(bytes / kCdBytesPerSecond);
}

}  // namespace velmor::engine
