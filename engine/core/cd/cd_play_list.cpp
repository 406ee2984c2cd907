/*
 * Appends a disc's tracks to a player's play list as track paths, after checking the player and
 * the drive and asking the platform for the track count.
 */
#include "cd_play_list.h"

#include <mutex>
#include <string>

#include "cd_drive.h"
#include "cd_drives.h"
#include "cd_track_path.h"
#include "dj_api.h"
#include "item_probe.h"
#include "platform_api.h"
#include "play_list.h"
#include "play_list_runner.h"
#include "player.h"

namespace velmor::engine {

int32_t addCdTracksToPlayList(int16_t playerNumber, int16_t driveNumber) {
    CPlayer *player = lookupPlayer(playerNumber);
    if (!player) return DJ_ERR_NO_PLAYER;
    int32_t code = DJ_OK;
    const CCdDrive *drive = lookupCdDrive(driveNumber, code);
    if (!drive) return code;
    const int32_t tracks = platform().cd.BASS_CD_GetTracks(static_cast<uint32_t>(drive->driveNumber));
    if (tracks == -1) return lastPlatformError();
    CPlayList *list = nullptr;
    {
        std::lock_guard lock(player->mutex);
        // Only the list's address is taken under the lock; items are added after it is released.
        list = &playListOf(*player);
    }
    for (int32_t track = 1; track <= tracks; ++track) {
        std::string path;
        // Each path is rebuilt with its disc and range checks, so a disc removed midway stops the
        // loop with that code while earlier items stay.
        code = buildCdTrackPath(driveNumber, track, path);
        if (code != DJ_OK) return code;
        // Appending at the current count keeps the tracks in disc order.
        list->addItem(path, list->count(), probeItemWithPlatform);
    }
    return DJ_OK;
}

}  // namespace velmor::engine
