#include "container_sniffer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "id3_tags.h"
#include "mpeg_sync.h"

namespace velmor::platform {

namespace {

bool startsWith(const uint8_t *bytes, const char *magic, size_t at = 0) {
    return std::memcmp(bytes + at, magic, std::strlen(magic)) == 0;
}

bool startsWithBytes(const uint8_t *bytes, std::initializer_list<uint8_t> magic) {
    return std::equal(magic.begin(), magic.end(), bytes);
}

// The ProTracker family names its channel count at byte 1080: "M.K.", "8CHN", "16CH", ...
bool isProTrackerTag(const uint8_t *tag) {
    static const char *const kTags[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OKTA", "OCTA", "FEST"};
    for (const char *known : kTags)
        if (std::memcmp(tag, known, 4) == 0) return true;
    const bool digit0 = std::isdigit(tag[0]) != 0, digit1 = std::isdigit(tag[1]) != 0;
    return (digit0 && startsWith(tag, "CHN", 1)) || (digit0 && digit1 && (startsWith(tag, "CH", 2) || startsWith(tag, "CN", 2)));
}

Container classify(const uint8_t *head) {
    if (startsWith(head, "RIFF") || startsWith(head, "RIFX") || startsWith(head, "RF64"))
        return startsWith(head, "WAVE", 8) ? Container::RiffWave : Container::Foreign;
    if (startsWith(head, "FORM"))
        return startsWith(head, "AIFF", 8) || startsWith(head, "AIFC", 8) ? Container::Aiff : Container::Foreign;
    if (startsWith(head, "fLaC")) return Container::Flac;
    if (startsWith(head, "OggS")) {
        // The first page carries the identification packet: "\x01vorbis" after a 28-byte header.
        return startsWith(head, "\x01vorbis", 28) ? Container::OggVorbis : Container::OtherOgg;
    }
    if (isModuleSignature(head)) return Container::Module;
    if (startsWith(head, "ftyp", 4) ||                                           // MP4, M4A, 3GP, MOV
        startsWithBytes(head, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11}) ||  // ASF
        startsWithBytes(head, {0x1A, 0x45, 0xDF, 0xA3}) ||                       // Matroska, WebM
        startsWithBytes(head, {0x00, 0x00, 0x01, 0xBA}) ||                       // MPEG program stream
        startsWithBytes(head, {0x00, 0x00, 0x01, 0xB3}) ||                       // MPEG video
        (head[0] == 0x47 && head[188] == 0x47) ||                                // MPEG transport stream
        startsWith(head, "wvpk") || startsWith(head, "MAC ") || startsWith(head, "caff") ||
        startsWith(head, ".snd") || startsWith(head, "#!AMR") || startsWith(head, "ADIF") ||
        startsWith(head, "FLV") || startsWith(head, "MThd"))
        return Container::Foreign;
    return Container::Unknown;
}

// MPEG program streams carry MPEG audio frames in packets of a few kilobytes, enough for a
// short chain of frames; a pack header in the first bytes gives such a stream away even when
// its very first bytes are damaged.
bool holdsPackHeader(const ByteSource &bytes) {
    constexpr uint64_t kWindow = 65536;
    std::vector<uint8_t> window(static_cast<size_t>(std::min<uint64_t>(kWindow, bytes.size())));
    if (!bytes.readAt(0, window.data(), window.size())) return false;
    for (size_t i = 0; i + 5 <= window.size(); ++i) {
        if (window[i] != 0 || window[i + 1] != 0 || window[i + 2] != 1 || window[i + 3] != 0xBA) continue;
        const uint8_t marker = window[i + 4];
        if ((marker & 0xC4) == 0x44 || (marker & 0xF1) == 0x21) return true;  // MPEG-2 or MPEG-1 pack
    }
    return false;
}

}  // namespace

bool isModuleSignature(const uint8_t *head) {
    return startsWith(head, "IMPM") || startsWith(head, "Extended Module: ") || startsWith(head, "SCRM", 44) ||
           (startsWith(head, "MTM") && head[3] == 0x10) || startsWith(head, "MO3") || startsWith(head, "MMD") ||
           startsWith(head, "PSM ") || startsWith(head, "DBM0") || startsWith(head, "OKTASONG") ||
           startsWith(head, "ziRCONia") || startsWith(head, "DDMF") || startsWith(head, "AMF") ||
           (startsWith(head, "RIFF") && (startsWith(head, "DSMF", 8) || startsWith(head, "AM  ", 8))) ||
           isProTrackerTag(head + 1080);
}

Container sniffContainer(const ByteSource &bytes) {
    uint8_t head[kSignatureProbe] = {};
    if (!bytes.readAt(0, head, std::min<uint64_t>(sizeof head, bytes.size()))) return Container::Unknown;
    const Container direct = classify(head);
    if (direct != Container::Unknown) return direct;
    // Past any ID3v2 tags (some files carry more than one) to what they introduce.
    uint64_t start = 0;
    for (uint64_t tagSize = id3v2BlockSize(head); tagSize != 0; tagSize = id3v2BlockSize(head)) {
        start += tagSize;
        std::memset(head, 0, sizeof head);
        if (start >= bytes.size() ||
            !bytes.readAt(start, head, std::min<uint64_t>(sizeof head, bytes.size() - start)))
            return Container::Unknown;
    }
    if (start > 0 && startsWith(head, "fLaC")) return Container::Flac;
    if (holdsPackHeader(bytes)) return Container::Foreign;
    return holdsMpegFrames(bytes, start) ? Container::MpegAudio : Container::Unknown;
}

}  // namespace velmor::platform
