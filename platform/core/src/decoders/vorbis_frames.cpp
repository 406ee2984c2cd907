/*
 * Copies libvorbisfile's decoded output, which comes as one array per channel, into interleaved
 * frames, and flattens the stream's comment list into one buffer. Both functions work on an
 * OggVorbis_File that is already open.
 */
#include "vorbis_frames.h"

#include <algorithm>

namespace velmor::platform {

int64_t readVorbisFrames(OggVorbis_File *file, float *out, int64_t frames, uint32_t rate, uint32_t channels,
                         bool *otherFormat) {
    *otherFormat = false;
    int64_t total = 0;
    while (total < frames) {
        float **planes = nullptr;
        int link = 0;
        // Asks for at most 4096 frames per call; ov_read_float may return fewer.
        const long want = static_cast<long>(std::min<int64_t>(frames - total, 4096));
        const long got = ov_read_float(file, &planes, static_cast<int>(want), &link);
        if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        // An error after some frames returns those frames so the caller keeps them; -1 comes only
        // when none were read.
        if (got < 0) return total ? total : -1;
        if (got == 0) break;
        const vorbis_info *info = ov_info(file, link);
        // A link whose rate or channel count differs from the caller's ends the read before any of
        // its frames are copied.
        if (!info || static_cast<uint32_t>(info->channels) != channels || static_cast<uint32_t>(info->rate) != rate) {
            *otherFormat = true;
            break;
        }
        for (long f = 0; f < got; ++f)
            for (uint32_t c = 0; c < channels; ++c) out[(total + f) * channels + c] = planes[c][f];
        total += got;
    }
    return total;
}

std::vector<char> vorbisComments(OggVorbis_File *file) {
    std::vector<char> list;
    const vorbis_comment *comments = ov_comment(file, -1);
    if (!comments || comments->comments <= 0) return list;
    for (int i = 0; i < comments->comments; ++i) {
        const char *text = comments->user_comments[i];
        list.insert(list.end(), text, text + comments->comment_lengths[i]);
        list.push_back('\0');
    }
    // The closing empty text leaves the buffer ending in two NULs.
    list.push_back('\0');
    return list;
}

}  // namespace velmor::platform
