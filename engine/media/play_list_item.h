// One item of a play list: a local path, a CD track path or an address, with the texts the item
// probe found for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mpeg_analyzer.h"
#include "object.h"

namespace velmor::engine {

// What the item probe learnt by opening an item: its length and its ID3v1 block.
// Title, artist and album from a file's other tags (ID3v2, comments, MP4, APE).
struct TitleTexts {
    std::string title, artist, album;
};

struct ItemProbeResult {
    int32_t durationMs = 0;  // 0 when the item could not be opened or measured
    std::optional<media::Id3v1Block> id3v1;
    std::optional<TitleTexts> otherTags{};  // used where ID3v1 has no title
    bool tagsAllowed = true;  // false: a module while modules are switched off (no tag texts)
};

class CPlayListItem : public CObject {
public:
    explicit CPlayListItem(std::string itemPath);
    const char *className() const override { return "CPlayListItem"; }

    // Takes over a probe's result (tag texts, duration) and builds the duration texts.
    void applyProbe(const ItemProbeResult &probe);
    // Without a probe: the title is the file title; the duration stays unmeasured (-1).
    void applyNoProbe();

    // Item text `kind`: new form 0..3, old form 0..19; empty for a kind out of range.
    std::string text(int kind, bool oldForm) const;

    std::string path;
    std::string fileTitle;
    std::array<int32_t, 7> reserved{-1, -1, -1, -1, -1, -1, -1};  // never set to anything else
    int32_t durationMs = -1;
    std::string title, artist, album, year, comment;
    std::string trackText, genreNumberText, genreName;
    std::string durationLong, durationShort;
    bool isUrl = false;

private:
    void buildDurationTexts();
};

}  // namespace velmor::engine
