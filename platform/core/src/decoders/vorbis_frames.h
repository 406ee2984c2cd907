// Reading interleaved float frames from libvorbisfile, shared by the file decoder and the
// stream decoder of URL streams.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <vector>

namespace velmor::platform {

// Reads up to `frames` frames of a stream of `channels` channels at `rate` Hz into `out`.
// Stops early where the data runs out (for now, or at the end) and at a chained link in another
// format (`*otherFormat` then set). Returns the frames read, or -1 for a read error before any.
int64_t readVorbisFrames(OggVorbis_File *file, float *out, int64_t frames, uint32_t rate, uint32_t channels,
                         bool *otherFormat);

// The stream's comments as consecutive NUL-terminated "KEY=value" texts ended by an empty one;
// empty when it has none.
std::vector<char> vorbisComments(OggVorbis_File *file);

}  // namespace velmor::platform
