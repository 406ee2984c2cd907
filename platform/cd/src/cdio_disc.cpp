/*
 * Builds a Disc from a libcdio handle. readToc validates the track list and derives each track's
 * length. CdioMedium wraps the handle to give the catalogue number, CD-TEXT and audio sectors,
 * reading the audio through a sector reader chosen by the caller. The medium owns the handle and
 * destroys it after its reader. openCdioDisc destroys the handle itself when the contents are
 * unusable.
 */
#include "cdio_disc.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>

#include <optional>

#include "sector_reader.h"

namespace velmor::platform::cd {

namespace {

// Reads the track list; nullopt when libcdio has no tracks or the addresses make no sense.
std::optional<TableOfContents> readToc(CdIo_t *cdio) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    // A disc with zero tracks is treated as having no usable table of contents.
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;

    TableOfContents toc;
    // Tracks are numbered first through first + count - 1.
    for (track_t number = first; number < first + count; ++number) {
        const lsn_t start = cdio_get_track_lsn(cdio, number);
        if (start == CDIO_INVALID_LSN || start < 0) return std::nullopt;
        // Starts must be non-negative and never decreasing, so every derived length is
        // non-negative.
        if (!toc.tracks.empty() && start < toc.tracks.back().startSector) return std::nullopt;
        TocTrack track;
        track.startSector = start;
        track.audio = cdio_get_track_format(cdio, number) == TRACK_FORMAT_AUDIO;
        toc.tracks.push_back(track);
    }
    toc.leadOutSector = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    // The lead-out must not come before the last track's start.
    if (toc.leadOutSector == CDIO_INVALID_LSN || toc.leadOutSector < toc.tracks.back().startSector)
        return std::nullopt;
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        // Each track runs to the next track's start, and the last one to the lead-out: starts 0
        // and 15000 with the lead-out at 30000 give two tracks of 15000 sectors.
        const int32_t end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : toc.leadOutSector;
        toc.tracks[i].sectors = static_cast<uint32_t>(end - toc.tracks[i].startSector);
    }
    return toc;
}

// Index-aligned with cdTextKeys, so field k fills the key at position k.
const cdtext_field_t kCdTextFields[] = {
    CDTEXT_FIELD_TITLE,   CDTEXT_FIELD_PERFORMER, CDTEXT_FIELD_SONGWRITER, CDTEXT_FIELD_COMPOSER,
    CDTEXT_FIELD_ARRANGER, CDTEXT_FIELD_MESSAGE,  CDTEXT_FIELD_GENRE,      CDTEXT_FIELD_UPC_EAN,
    CDTEXT_FIELD_ISRC,
};  // in the order of cdTextKeys()

class CdioMedium final : public DiscMedium {
public:
    CdioMedium(CdIo_t *cdio, size_t trackCount) : cdio_(cdio), trackCount_(trackCount) {}
    ~CdioMedium() override {
        // The reader was made from the same handle, so it goes before cdio_destroy.
        reader_.reset();
        cdio_destroy(cdio_);
    }

    void setReader(std::unique_ptr<SectorReader> reader) { reader_ = std::move(reader); }

    std::string catalogueNumber() override {
        char *mcn = cdio_get_mcn(cdio_);
        // A missing catalogue number yields an empty string.
        std::string number = mcn != nullptr ? mcn : "";
        cdio_free(mcn);
        return number;
    }

    CdTexts cdTexts() override {
        const cdtext_t *text = cdio_get_cdtext(cdio_);
        if (text == nullptr) return {};
        // Slot 0 holds the disc texts; slots 1..trackCount hold the tracks'.
        CdTexts texts(trackCount_ + 1);
        const track_t first = cdio_get_first_track_num(cdio_);
        for (size_t index = 0; index <= trackCount_; ++index) {
            // libcdio asks for disc texts as track 0. Slot n maps to track first + n - 1, so when
            // first is 1, slot 3 is track 3.
            const auto track = static_cast<track_t>(index == 0 ? 0 : first + index - 1);
            for (size_t key = 0; key < std::size(kCdTextFields); ++key) {
                const char *value = cdtext_get_const(text, kCdTextFields[key], track);
                // Only fields libcdio has are set, so absent keys stay absent rather than empty.
                if (value != nullptr) texts[index][cdTextKeys()[key]] = value;
            }
        }
        return texts;
    }

    // openCdioDisc always sets the reader before handing the medium out.
    bool readAudio(int32_t first, uint32_t count, int16_t *out) override { return reader_->read(first, count, out); }

private:
    CdIo_t *cdio_;
    const size_t trackCount_;
    std::unique_ptr<SectorReader> reader_;
};

}  // namespace

std::shared_ptr<Disc> openCdioDisc(CdIo_t *cdio, SectorReading reading) {
    if (cdio == nullptr) return nullptr;
    std::optional<TableOfContents> toc = readToc(cdio);
    if (!toc) {
        cdio_destroy(cdio);
        return nullptr;
    }
    auto medium = std::make_unique<CdioMedium>(cdio, toc->tracks.size());
    // The reader is built from the handle that the medium now owns.
    medium->setReader(reading == SectorReading::ErrorCorrecting ? makeErrorCorrectingReader(cdio)
                                                                : makeDirectReader(cdio));
    return std::make_shared<Disc>(std::move(*toc), std::move(medium));
}

}  // namespace velmor::platform::cd
