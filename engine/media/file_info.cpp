/*
 * Fills a CFileInfo from an MPEG frame scan and from ID3v1 tags. The text fields are copied into
 * the object's own fixed buffers, and the text pointers of analysis are aimed at those buffers,
 * which is why the object cannot be copied. finishId3v1 sets tagKind and the track and genre
 * texts. It merges with an ID3V2 kind only when tagKind already says ID3V2, so readTagMarkers
 * checks the head marker before the tail block.
 */
#include "file_info.h"

#include <cctype>
#include <cstring>

#include "file_access.h"
#include "genres.h"
#include "mpeg_analyzer.h"

namespace velmor::engine {

using namespace media;

namespace {

// Copies `count` bytes into `out` (which holds count + 1), terminates and drops trailing spaces.
void copyField(char *out, const uint8_t *field, size_t count) {
    std::memset(out, 0, count + 1);
    std::memcpy(out, field, count);
    // strlen stops at the first NUL, so a field padded with zeros ends there; trailing spaces are
    // then cut, so "Song  " becomes "Song".
    size_t n = std::strlen(out);
    while (n > 0 && std::isspace(static_cast<unsigned char>(out[n - 1]))) out[--n] = '\0';
}

}  // namespace

CFileInfo::CFileInfo() { reset(); }

void CFileInfo::reset() {
    analysis = MpegAnalysis{};
    tagKind = DJ_TAG_NONE;
    trackText.clear();
    genreNumberText.clear();
    genreName.clear();
    titleBuf[0] = artistBuf[0] = albumBuf[0] = yearBuf[0] = commentBuf[0] = '\0';
}

void CFileInfo::copyId3v1Texts(const uint8_t *block) {
    copyField(titleBuf, block + 3, 30);
    copyField(artistBuf, block + 33, 30);
    copyField(albumBuf, block + 63, 30);
    copyField(yearBuf, block + 93, 4);
    copyField(commentBuf, block + 97, 30);
    analysis.title = titleBuf;
    analysis.artist = artistBuf;
    analysis.album = albumBuf;
    analysis.year = yearBuf;
    analysis.comment = commentBuf;
    analysis.genre = block[127];
}

void CFileInfo::parseId3v1(const uint8_t *block) {
    copyId3v1Texts(block);
    finishId3v1(block);
}

void CFileInfo::finishId3v1(const uint8_t *block) {
    // ID3v1.1 stores the track in byte 126 after a zero byte 125; a track of 0 counts as plain
    // ID3v1.
    const bool withTrack = block[125] == 0 && block[126] != 0;
    if (withTrack) {
        trackText = std::to_string(block[126]);
        tagKind = tagKind == DJ_TAG_ID3V2 ? DJ_TAG_ID3V2_AND_ID3V1_1 : DJ_TAG_ID3V1_1;
    } else {
        tagKind = tagKind == DJ_TAG_ID3V2 ? DJ_TAG_ID3V2_AND_ID3V1 : DJ_TAG_ID3V1;
    }
    // The genre texts come from analysis.genre, not block[127], so the scan or copyId3v1Texts must
    // set it first.
    const auto genre = static_cast<uint8_t>(analysis.genre & 0xFF);
    genreNumberText = std::to_string(genre);
    genreName = media::genreName(genre);
}

bool CFileInfo::analyzeFile(const std::string &path) {
    analysis = MpegAnalysis{};
    const MpegScanResult scan = analyzeMpegFile(path);
    analysis = scan.analysis;
    // No MPEG version together with no frames means nothing was recognised.
    if (!scan.ok || (analysis.mpegVersion == -1 && analysis.frameCount == 0)) return false;
    if (scan.id3v1) copyId3v1Texts(scan.id3v1->data());
    readTagMarkers(path);
    return true;
}

void CFileInfo::readTagMarkers(const std::string &path) {
    tagKind = DJ_TAG_NONE;
    trackText.clear();
    genreNumberText.clear();
    genreName.clear();
    host::ReadOnlyFile file;
    if (!file.open(path)) return;
    uint8_t head[3];
    if (file.readAt(0, head, 3) && std::memcmp(head, "ID3", 3) == 0) tagKind = DJ_TAG_ID3V2;
    uint8_t block[128];
    if (file.size() >= 128 && file.readAt(file.size() - 128, block, 128) && std::memcmp(block, "TAG", 3) == 0)
        finishId3v1(block);
}

}  // namespace velmor::engine
