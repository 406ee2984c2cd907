/*
 * Opens a cue-sheet image as a Disc. openCueImage reads the sheet, opens each file it names and,
 * for WAVE files, locates the sample data. layOutDisc then maps the tracks onto disc sectors,
 * producing a table of contents and a sorted list of segments, each either file data or a silent
 * gap. CueMedium keeps the files open and serves audio by finding each sector's segment and
 * converting its bytes to 16-bit samples. Gaps and sectors of any other size read as zeros.
 */
#include "cue_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velmor::platform::cd {

namespace {

// 1 MiB; larger sheets are rejected before being read.
constexpr std::uintmax_t kLargestCueSheet = 1 << 20;

// The top byte is widened to 32 bits before the shift, so that setting bit 31 does not overflow
// int.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The sample data of a RIFF WAVE file, which must hold CD audio (PCM, 2 channels, 44.1 kHz,
// 16 bits).
std::optional<FileExtent> waveData(std::FILE *file, uint64_t fileBytes) {
    uint8_t header[12];
    // A RIFF header is 12 bytes: "RIFF", a size, then "WAVE".
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool cdAudio = false;
    // Walks the chunks, each an 8-byte header (a 4-byte id and a little-endian 4-byte size)
    // followed by its body.
    for (uint64_t at = 12; at + 8 <= fileBytes;) {
        uint8_t chunk[8];
        if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) break;
        const uint64_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t format[16];
            if (size < 16 || std::fread(format, 1, 16, file) != 16) return std::nullopt;
            // Checks format tag 1 (PCM), 2 channels, 44100 Hz and 16 bits per sample at offset 14.
            cdAudio = le16(format) == 1 && le16(format + 2) == 2 && le32(format + 4) == 44100 && le16(format + 14) == 16;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk seen before a matching fmt chunk rejects the file.
            if (!cdAudio) return std::nullopt;
            // The size is clipped to the bytes that follow: a declared 1000000 with only 500000
            // left gives 500000.
            return FileExtent{at + 8, std::min(size, fileBytes - (at + 8))};
        }
        // Chunk bodies are padded to an even length: a 7-byte chunk advances 8 + 7 + 1 = 16.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

class CueMedium final : public DiscMedium {
public:
    CueMedium(CueSheet sheet, std::vector<FileHandle> files, std::vector<FileExtent> extents,
              std::vector<DiscSegment> segments)
        : sheet_(std::move(sheet)), files_(std::move(files)), extents_(std::move(extents)),
          segments_(std::move(segments)) {}

    std::string catalogueNumber() override { return sheet_.catalogue; }

    CdTexts cdTexts() override {
        CdTexts texts;
        texts.push_back(sheet_.texts);
        bool any = !sheet_.texts.empty();
        for (const CueTrack &track : sheet_.tracks) {
            std::map<std::string, std::string> trackTexts = track.texts;
            trackTexts.erase("ISRC");  // ISRC lines are not CD-TEXT
            any = any || !trackTexts.empty();
            texts.push_back(std::move(trackTexts));
        }
        // When neither the disc nor any track has text, the result is empty rather than a vector
        // of empty maps.
        return any ? texts : CdTexts{};
    }

    bool readAudio(int32_t first, uint32_t count, int16_t *out) override {
        // The range is split at segment boundaries. With a gap [0, 150) and data from 150, reading
        // 100 sectors from sector 100 gives 50 sectors of zeros, then 50 from the file.
        while (count > 0) {
            const DiscSegment *segment = segmentOf(first);
            if (segment == nullptr) return false;
            const uint32_t run = std::min<uint32_t>(count, segment->firstSector + segment->sectors - first);
            if (!readRun(*segment, first, run, out)) return false;
            first += static_cast<int32_t>(run);
            count -= run;
            // Each sector is kSectorBytes bytes, which is kSectorBytes / 2 samples.
            out += static_cast<size_t>(run) * kSectorBytes / 2;
        }
        return true;
    }

private:
    const DiscSegment *segmentOf(int32_t sector) const {
        // Relies on segments sorted by firstSector, which layOutDisc produces by its rising
        // cursor. The candidate segment is the one just before the first segment that starts after
        // the sector.
        const auto after = std::upper_bound(segments_.begin(), segments_.end(), sector,
                                            [](int32_t s, const DiscSegment &segment) { return s < segment.firstSector; });
        if (after == segments_.begin()) return nullptr;
        const DiscSegment &segment = *(after - 1);
        // Sectors past the last segment (lead-out and beyond) have no segment, and the read fails.
        return sector < segment.firstSector + static_cast<int32_t>(segment.sectors) ? &segment : nullptr;
    }

    bool readRun(const DiscSegment &segment, int32_t first, uint32_t count, int16_t *out) {
        const size_t samples = static_cast<size_t>(count) * kSectorBytes / 2;
        if (segment.file < 0 || segment.sectorBytes != kSectorBytes) {  // gaps; data sectors hold no audio
            std::fill(out, out + samples, int16_t{0});
            return true;
        }
        const auto file = static_cast<size_t>(segment.file);
        // The offset is the file's data start (after a WAVE header, for example), plus the
        // segment's start within that data, plus the sectors into the segment.
        const uint64_t byte = extents_[file].offset + segment.fileByte +
                              static_cast<uint64_t>(first - segment.firstSector) * kSectorBytes;
        // The buffer is reused across reads.
        bytes_.resize(samples * 2);
        if (fseeko(files_[file].get(), static_cast<off_t>(byte), SEEK_SET) != 0) return false;
        const size_t got = std::fread(bytes_.data(), 1, bytes_.size(), files_[file].get());
        std::fill(bytes_.begin() + static_cast<ptrdiff_t>(got), bytes_.end(), uint8_t{0});  // a short last sector
        // Motorola files hold big-endian samples; every other kind is read as little-endian.
        const bool bigEndian = sheet_.files[file].kind == CueFileKind::Motorola;
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t low = bytes_[2 * i + (bigEndian ? 1 : 0)];
            const uint8_t high = bytes_[2 * i + (bigEndian ? 0 : 1)];
            out[i] = static_cast<int16_t>(low | high << 8);
        }
        return true;
    }

    const CueSheet sheet_;
    std::vector<FileHandle> files_;
    const std::vector<FileExtent> extents_;
    const std::vector<DiscSegment> segments_;
    std::vector<uint8_t> bytes_;
};

std::optional<std::string> readSmallFile(const std::filesystem::path &path) {
    std::error_code error;
    // The size is checked first, so an oversized or unreadable file is never loaded.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestCueSheet) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Walks the tracks with a disc-sector cursor. Each track adds an optional pregap gap, its data
// segment and an optional postgap gap. Example: one file 30000 sectors long, track 1 at INDEX 01
// 0, track 2 at INDEX 00 15000 and INDEX 01 15150. This gives data segments [0, 15000) and [15000,
// 30000), starts 0 and 15150, and lengths 15150 and 14850.
std::optional<DiscLayout> layOutDisc(const CueSheet &sheet, const std::vector<FileExtent> &files) {
    DiscLayout layout;
    int64_t cursor = 0;         // next disc sector
    uint64_t nextFileByte = 0;  // where the next track's data starts in the current file
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack &track = sheet.tracks[i];
        const bool firstInFile = i == 0 || sheet.tracks[i - 1].file != track.file;
        const bool lastInFile = i + 1 == sheet.tracks.size() || sheet.tracks[i + 1].file != track.file;
        // A file's data before its first track's index belongs to that track's pre-gap.
        const uint32_t dataStart = firstInFile ? 0 : track.index0.value_or(track.index1);
        // An INDEX 01 before the data start is rejected.
        if (track.index1 < dataStart) return std::nullopt;

        // Where this track's data starts in its file, counting the sector sizes of the tracks
        // before it in the same file.
        if (firstInFile) nextFileByte = 0;
        const uint64_t fileByte = nextFileByte;
        const uint64_t fileBytes = files[track.file].bytes;
        if (fileByte > fileBytes) return std::nullopt;
        uint64_t dataSectors = 0;
        if (lastInFile) {
            // The last track in a file takes the rest of it, rounded up to whole sectors; readRun
            // zero-fills the short tail.
            dataSectors = (fileBytes - fileByte + track.sectorBytes - 1) / track.sectorBytes;
        } else {
            const CueTrack &next = sheet.tracks[i + 1];
            const uint32_t nextStart = next.index0.value_or(next.index1);
            // The next track's data must not start before this one's.
            if (nextStart < dataStart) return std::nullopt;
            dataSectors = nextStart - dataStart;
        }
        if (track.index1 - dataStart >= dataSectors) return std::nullopt;  // the track has no sector
        // Data may run past the file's end by less than one sector, and no further.
        if (fileByte + dataSectors * track.sectorBytes >= fileBytes + track.sectorBytes) return std::nullopt;
        nextFileByte = fileByte + dataSectors * track.sectorBytes;

        // Gap segments use file -1, so readRun returns silence for them.
        if (track.pregap > 0) layout.segments.push_back({static_cast<int32_t>(cursor), track.pregap, -1, 0, kSectorBytes});
        cursor += track.pregap;
        // The track starts at INDEX 01. Any INDEX 00 part comes before it, inside the same data
        // segment.
        layout.toc.tracks.push_back({static_cast<int32_t>(cursor + track.index1 - dataStart), 0, track.audio});
        layout.segments.push_back({static_cast<int32_t>(cursor), static_cast<uint32_t>(dataSectors),
                                   static_cast<int32_t>(track.file), fileByte, track.sectorBytes});
        cursor += static_cast<int64_t>(dataSectors);
        if (track.postgap > 0) layout.segments.push_back({static_cast<int32_t>(cursor), track.postgap, -1, 0, kSectorBytes});
        cursor += track.postgap;
        // Caps the disc length so that the int32_t sector numbers, and the sums readAudio forms
        // from them, stay in range.
        if (cursor > INT32_MAX / 2) return std::nullopt;
    }
    layout.toc.leadOutSector = static_cast<int32_t>(cursor);
    for (size_t i = 0; i < layout.toc.tracks.size(); ++i) {
        // A track's length runs to the next track's start, so it includes its postgap and the next
        // track's pregap and INDEX 00 part.
        const int32_t end = i + 1 < layout.toc.tracks.size() ? layout.toc.tracks[i + 1].startSector : layout.toc.leadOutSector;
        layout.toc.tracks[i].sectors = static_cast<uint32_t>(end - layout.toc.tracks[i].startSector);
    }
    return layout;
}

std::shared_ptr<Disc> openCueImage(const std::filesystem::path &cue) {
    const std::optional<std::string> text = readSmallFile(cue);
    std::optional<CueSheet> sheet = text ? parseCueSheet(*text) : std::nullopt;
    if (!sheet) return nullptr;

    std::vector<FileHandle> handles;
    std::vector<FileExtent> extents;
    for (const CueFile &file : sheet->files) {
        const std::filesystem::path path = cue.parent_path() / file.name;  // an absolute name stays as it is
        std::error_code error;
        const uint64_t size = std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
        // With glibc, the 'e' flag opens the file close-on-exec.
        FileHandle handle(error ? nullptr : std::fopen(path.c_str(), "rbe"));
        if (!handle) return nullptr;
        // Other file kinds use the whole file as data; WAVE files use only their data chunk.
        std::optional<FileExtent> extent = FileExtent{0, size};
        if (file.kind == CueFileKind::Wave) extent = waveData(handle.get(), size);
        // Any unusable file fails the whole image; handles already opened are closed as the vector
        // is destroyed.
        if (!extent) return nullptr;
        handles.push_back(std::move(handle));
        extents.push_back(*extent);
    }
    std::optional<DiscLayout> layout = layOutDisc(*sheet, extents);
    if (!layout) return nullptr;
    // The medium keeps the sheet, the open handles and the extents, since readAudio needs all
    // three.
    auto medium = std::make_unique<CueMedium>(std::move(*sheet), std::move(handles), std::move(extents),
                                              std::move(layout->segments));
    return std::make_shared<Disc>(std::move(layout->toc), std::move(medium));
}

}  // namespace velmor::platform::cd
