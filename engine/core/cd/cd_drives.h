// The CD drives of the engine as callers see them: lookup, description and letter, the tray,
// status, disc identification and the tracks of the disc.
//
// Every function may be called from any thread. Drives live from djInit to djExit; their status
// is the one the CD watcher last reported (-1 until its first round).
#pragma once

#include <cstdint>
#include <string>

namespace velmor::engine {

class CCdDrive;

// The drive with that number; null with `code` set to -35 (no such drive) otherwise.
CCdDrive *lookupCdDrive(int16_t number, int32_t &code);

// The drive with that number when it holds a disc the engine is not reading (status 2); null
// with `code` -35 or -36 otherwise.
CCdDrive *lookupCdDriveWithDisc(int16_t number, int32_t &code);

// Texts valid until the next call of the same function on this thread; empty on failure.
const char *cdDriveDescription(int16_t number, int32_t *result);
const char *cdDriveLetter(int16_t number, int32_t *result);

// Action 0 opens the tray, 1 closes it: 0 whatever the drive answers, -38 another action, -35.
int32_t performCdAction(int16_t number, int16_t action);

// The drive's last reported status (0 open, 1 empty, 2 disc, 3 disc being read), or -35.
int32_t cdDriveStatus(int16_t number);

// Identification kinds: 0 CD-TEXT, 1 CDDB disc id, 2 CDDB query text, 3 UPC. CD-TEXT is a list
// of "NAME=value" entries, each ended by a NUL, the list by a second NUL.
const char *cdIdentification(int16_t number, int16_t kind, int32_t *result);

// The disc's track count; -35, -36, or the platform's error.
int32_t cdTrackCount(int16_t number);

// Track `track` (from 1) in whole seconds of CD audio; -35, -36, -37, or the platform's error.
int32_t cdTrackSeconds(int16_t number, int16_t track);

}  // namespace velmor::engine
