#include "container_sniffer.h"

#include <algorithm>
#include <cstring>

#include "id3_tags.h"

namespace velmor::platform {

namespace {

constexpr size_t kProbeSize = 36;  // the Ogg identification packet header ends at byte 35

bool startsWith(const uint8_t *bytes, const char *magic, size_t at = 0) {
    return std::memcmp(bytes + at, magic, std::strlen(magic)) == 0;
}

Container classify(const uint8_t *head) {
    if (startsWith(head, "RIFF") && startsWith(head, "WAVE", 8)) return Container::RiffWave;
    if (startsWith(head, "FORM") && (startsWith(head, "AIFF", 8) || startsWith(head, "AIFC", 8)))
        return Container::Aiff;
    if (startsWith(head, "fLaC")) return Container::Flac;
    if (startsWith(head, "OggS")) {
        // The first page carries the identification packet: "\x01vorbis" after a 28-byte header.
        return startsWith(head, "\x01vorbis", 28) ? Container::OggVorbis : Container::OtherOgg;
    }
    return Container::Unknown;
}

}  // namespace

Container sniffContainer(const ByteSource &bytes) {
    uint8_t head[kProbeSize] = {};
    if (!bytes.readAt(0, head, std::min<uint64_t>(sizeof head, bytes.size()))) return Container::Unknown;
    const Container direct = classify(head);
    if (direct != Container::Unknown) return direct;
    const uint64_t tagSize = id3v2BlockSize(head);
    if (tagSize == 0) return Container::Unknown;
    uint8_t after[kProbeSize] = {};
    if (tagSize < bytes.size() &&
        bytes.readAt(tagSize, after, std::min<uint64_t>(sizeof after, bytes.size() - tagSize)) &&
        classify(after) == Container::Flac)
        return Container::Flac;
    return Container::Id3Tagged;
}

}  // namespace velmor::platform
