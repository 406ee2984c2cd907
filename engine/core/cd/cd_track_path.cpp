/*
 * Builds and parses CD track paths such as "d:\Track05.cda". Building checks the drive, the disc
 * and the track number through the platform; parsing maps a path's letter back to a drive index in
 * the engine's list and reads the track from the name.
 */
#include "cd_track_path.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cd_drive.h"
#include "cd_drives.h"
#include "dj_api.h"
#include "engine.h"
#include "platform_api.h"
#include "play_list_paths.h"

namespace velmor::engine {

int32_t buildCdTrackPath(int16_t number, int32_t track, std::string &path) {
    path.clear();
    const CCdDrive *drive = engine().cdDrives.at(number);
    if (!drive) return DJ_ERR_NO_CD_DRIVE;
    const PlatformCd &cd = platform().cd;
    const auto platformDrive = static_cast<uint32_t>(drive->driveNumber);
    // Asks the platform directly rather than the stored status, so readiness is current.
    if (!cd.BASS_CD_IsReady(platformDrive)) return DJ_ERR_NO_DISC;
    if (track <= 0 || track > cd.BASS_CD_GetTracks(platformDrive)) return DJ_ERR_NO_CD_TRACK;
    char name[32];
    // Track 5 gives "Track05.cda"; numbers above 99 print in full.
    std::snprintf(name, sizeof name, "Track%02d.cda", static_cast<int>(track));
    path = drive->letter + ":\\" + name;
    return DJ_OK;
}

const char *cdTrackPathText(int16_t number, int16_t track, int32_t *result) {
    thread_local std::string path;
    path.clear();
    int32_t code = DJ_OK;
    // The status check comes first, so a drive whose disc is being read answers -36 and no path is
    // built.
    if (lookupCdDriveWithDisc(number, code)) code = buildCdTrackPath(number, track, path);
    if (result) *result = code;
    return path.c_str();
}

bool cdTrackOfPath(const std::string &path, int16_t &drive, int32_t &track) {
    if (!media::isCdTrackPath(path)) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    const std::vector<CCdDrive *> drives = engine().cdDrives.snapshot();
    for (std::size_t number = 0; number < drives.size(); ++number) {
        // A drive whose letter is not exactly one character never matches.
        if (drives[number]->letter.size() != 1 || drives[number]->letter[0] != letter) continue;
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos || dot < 2) return false;
        // The two characters before the last dot, "05" in "Track05.cda", give track 5; atoi yields
        // 0 for non-digits.
        track = std::atoi(path.substr(dot - 2, 2).c_str());
        drive = static_cast<int16_t>(number);
        return true;
    }
    return false;
}

}  // namespace velmor::engine
