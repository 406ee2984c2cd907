#include "disc.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>

#include <optional>
#include <utility>

#include "sector_reader.h"

namespace velmor::platform::cd {

namespace {

// Reads the track list; nullopt when libcdio has no tracks or the addresses make no sense.
std::optional<TableOfContents> readToc(CdIo_t *cdio) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;

    TableOfContents toc;
    for (track_t number = first; number < first + count; ++number) {
        const lsn_t start = cdio_get_track_lsn(cdio, number);
        if (start == CDIO_INVALID_LSN || start < 0) return std::nullopt;
        if (!toc.tracks.empty() && start < toc.tracks.back().startSector) return std::nullopt;
        TocTrack track;
        track.startSector = start;
        track.audio = cdio_get_track_format(cdio, number) == TRACK_FORMAT_AUDIO;
        toc.tracks.push_back(track);
    }
    toc.leadOutSector = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (toc.leadOutSector == CDIO_INVALID_LSN || toc.leadOutSector < toc.tracks.back().startSector)
        return std::nullopt;
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        const int32_t end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : toc.leadOutSector;
        toc.tracks[i].sectors = static_cast<uint32_t>(end - toc.tracks[i].startSector);
    }
    return toc;
}

struct CdTextKey {
    cdtext_field_t field;
    const char *name;
};

constexpr CdTextKey kCdTextKeys[] = {
    {CDTEXT_FIELD_TITLE, "TITLE"},       {CDTEXT_FIELD_PERFORMER, "PERFORMER"},
    {CDTEXT_FIELD_SONGWRITER, "SONGWRITER"}, {CDTEXT_FIELD_COMPOSER, "COMPOSER"},
    {CDTEXT_FIELD_ARRANGER, "ARRANGER"}, {CDTEXT_FIELD_MESSAGE, "MESSAGE"},
    {CDTEXT_FIELD_GENRE, "GENRE"},       {CDTEXT_FIELD_UPC_EAN, "UPC_EAN"},
    {CDTEXT_FIELD_ISRC, "ISRC"},
};

void appendCdText(std::string &out, const cdtext_t *text, track_t cdioTrack, const std::string &suffix) {
    for (const CdTextKey &key : kCdTextKeys) {
        const char *value = cdtext_get_const(text, key.field, cdioTrack);
        if (value == nullptr || *value == '\0') continue;
        out += key.name;
        out += suffix;
        out += '=';
        out += value;
        out += '\0';
    }
}

}  // namespace

std::shared_ptr<Disc> Disc::open(CdIo_t *cdio, Reading reading) {
    if (cdio == nullptr) return nullptr;
    std::optional<TableOfContents> toc = readToc(cdio);
    if (!toc) {
        cdio_destroy(cdio);
        return nullptr;
    }
    std::shared_ptr<Disc> disc(new Disc(cdio, std::move(*toc)));
    disc->reader_ = reading == Reading::ErrorCorrecting ? makeErrorCorrectingReader(cdio) : makeDirectReader(cdio);
    return disc;
}

Disc::Disc(CdIo_t *cdio, TableOfContents toc) : cdio_(cdio), toc_(std::move(toc)) {}

Disc::~Disc() {
    reader_.reset();
    cdio_destroy(cdio_);
}

std::string Disc::catalogueNumber() {
    std::lock_guard lock(mutex_);
    char *mcn = cdio_get_mcn(cdio_);
    std::string result = mcn != nullptr ? mcn : "";
    cdio_free(mcn);
    // Discs without a catalogue number report thirteen zeros.
    if (result.find_first_not_of('0') == std::string::npos) result.clear();
    return result;
}

std::string Disc::cdText() {
    std::lock_guard lock(mutex_);
    const cdtext_t *text = cdio_get_cdtext(cdio_);
    if (text == nullptr) return {};
    std::string out;
    appendCdText(out, text, 0, "");
    const track_t first = cdio_get_first_track_num(cdio_);
    for (size_t i = 0; i < toc_.tracks.size(); ++i)
        appendCdText(out, text, static_cast<track_t>(first + i), std::to_string(i + 1));
    return out;
}

bool Disc::readAudio(int32_t first, uint32_t count, int16_t *out) {
    if (removed() || first < 0 || static_cast<int64_t>(first) + count > toc_.leadOutSector) return false;
    std::lock_guard lock(mutex_);
    return reader_->read(first, count, out);
}

}  // namespace velmor::platform::cd
