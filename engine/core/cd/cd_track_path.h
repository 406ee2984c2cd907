// The path text that names a CD track, "d:\Track05.cda": built for a drive and track, and
// recognised where a path is loaded (loaders, play lists).
#pragma once

#include <cstdint>
#include <string>

namespace velmor::engine {

// The track path of track `track` (from 1) of drive `number` into `path`: 0, or -35 (no such
// drive), -36 (no disc), -37 (no such track).
int32_t buildCdTrackPath(int16_t number, int32_t track, std::string &path);

// djGetCdTrackPathname: the track path, valid until the next call on this thread; `*result`
// -35, -36 while the drive's status is not 2, or the code of building it (text empty on failure).
const char *cdTrackPathText(int16_t number, int16_t track, int32_t *result);

// The drive and track a path names. Only the track path's own form counts: the letter of one
// of the engine's CD drives (either case), ':', then '\' or '/'; the track is the number of the
// two characters before the last '.'. False for any other path (a relative song name that
// merely starts with a drive's letter is a file).
bool cdTrackOfPath(const std::string &path, int16_t &drive, int32_t &track);

}  // namespace velmor::engine
