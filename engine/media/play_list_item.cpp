/*
 * Builds the texts of one play-list item. The constructor fixes the path, the file title and
 * whether the item is an internet address; applyProbe or applyNoProbe then fills the tag texts and
 * the duration, and both end in buildDurationTexts. applyProbe prefers ID3v1 tags and falls back
 * to the other tags when ID3v1 gives no title. text returns these strings by kind number: the new
 * form knows kinds 0 to 3, the old form kinds 0 to 19.
 */
#include "play_list_item.h"

#include <cstdio>

#include "file_info.h"
#include "play_list_paths.h"

namespace velmor::engine {

CPlayListItem::CPlayListItem(std::string itemPath)
    : path(std::move(itemPath)), fileTitle(media::fileTitleOf(path)), isUrl(media::isUrlItem(path)) {}

void CPlayListItem::applyProbe(const ItemProbeResult &probe) {
    durationMs = probe.durationMs;
    // No tag text is set here, not even the file title; only the duration texts are built.
    if (!probe.tagsAllowed) {
        buildDurationTexts();
        return;
    }
    if (probe.id3v1) {
        CFileInfo tags;
        tags.parseId3v1(probe.id3v1->data());
        title = tags.analysis.title;
        artist = tags.analysis.artist;
        album = tags.analysis.album;
        comment = tags.analysis.comment;
        year = tags.analysis.year;
        trackText = tags.trackText;
        genreNumberText = tags.genreNumberText;
        genreName = tags.genreName;
    } else {
        title = fileTitle;
    }
    // Beyond ID3v1: a file whose ID3v1 tag names no title shows the titles of its other tags.
    const bool id3v1Titled = probe.id3v1 && !title.empty();
    if (probe.otherTags && !id3v1Titled) {
        if (!probe.otherTags->title.empty()) title = probe.otherTags->title;
        if (!probe.otherTags->artist.empty()) artist = probe.otherTags->artist;
        if (!probe.otherTags->album.empty()) album = probe.otherTags->album;
    }
    buildDurationTexts();
}

void CPlayListItem::applyNoProbe() {
    title = fileTitle;
    buildDurationTexts();
}

// Example: 3723456 ms gives h=1, m=2, s=3, hundredths=45, so the texts are "01:02:03:450" and
// "01:02:03". 83456 ms gives "01:23:450" and "01:23". The last field is hundredths times ten, so
// its last digit is always 0.
void CPlayListItem::buildDurationTexts() {
    // An unmeasured duration (-1) shows as zero.
    int32_t ms = durationMs < 0 ? 0 : durationMs;
    const int32_t h = ms / 3600000;
    ms %= 3600000;
    const int32_t m = ms / 60000;
    ms %= 60000;
    const int32_t s = ms / 1000;
    const int32_t hundredths = ms % 1000 / 10;
    char longText[32];
    char shortText[32];
    if (h != 0) {
        std::snprintf(longText, sizeof longText, "%02d:%02d:%02d:%03d", h, m, s, hundredths * 10);
        std::snprintf(shortText, sizeof shortText, "%02d:%02d:%02d", h, m, s);
    } else {
        std::snprintf(longText, sizeof longText, "%02d:%02d:%03d", m, s, hundredths * 10);
        std::snprintf(shortText, sizeof shortText, "%02d:%02d", m, s);
    }
    durationLong = longText;
    durationShort = shortText;
}

std::string CPlayListItem::text(int kind, bool oldForm) const {
    switch (kind) {
    case 0: return path;
    case 1: return fileTitle;
    // Old form: kind 2 is reserved[6], which shows "-1". Kind 3 is whole seconds in unsigned
    // arithmetic, so an unmeasured -1 gives 4294967.
    case 2: return oldForm ? std::to_string(reserved[6]) : durationLong;
    case 3: return oldForm ? std::to_string(static_cast<uint32_t>(durationMs) / 1000u) : durationShort;
    default: break;
    }
    if (!oldForm) return {};
    switch (kind) {
    // Kinds 4 to 9 map to reserved[0] to reserved[5].
    case 4: case 5: case 6: case 7: case 8: case 9: return std::to_string(reserved[static_cast<size_t>(kind - 4)]);
    case 10: return title;
    case 11: return artist;
    case 12: return album;
    case 13: return year;
    case 14: return comment;
    case 15: return trackText;
    case 16: return genreNumberText;
    case 17: return genreName;
    case 18: return durationLong;
    case 19: return durationShort;
    default: return {};
    }
}

}  // namespace velmor::engine
