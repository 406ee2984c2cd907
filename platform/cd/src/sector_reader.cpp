/*
 * Provides two SectorReaders over a borrowed libcdio handle; both deliver host-order 16-bit
 * samples, 1176 per sector. DirectReader reads all requested sectors in one call and assembles
 * each sample from two little-endian bytes. ErrorCorrectingReader goes through the cdio paranoia
 * layer one sector at a time and tracks the next expected sector, so it seeks only on a jump.
 * makeErrorCorrectingReader sets up the paranoia drive and falls back to a DirectReader when
 * identification, opening or paranoia initialisation fails.
 */
#include "sector_reader.h"

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "toc.h"

namespace velmor::platform::cd {

namespace {

// 2352 bytes per sector / 2 bytes per sample = 1176 samples, which is 588 stereo frames.
constexpr uint32_t kSectorSamples = kSectorBytes / 2;

class DirectReader final : public SectorReader {
public:
    explicit DirectReader(CdIo_t *cdio) : cdio_(cdio) {}

    bool read(int32_t first, uint32_t count, int16_t *out) override {
        // The byte buffer is kept between calls; `out` must have room for count * 1176 samples.
        bytes_.resize(static_cast<size_t>(count) * kSectorBytes);
        if (cdio_read_audio_sectors(cdio_, bytes_.data(), first, count) != DRIVER_OP_SUCCESS) return false;
        // CD audio is little-endian on the disc and in BINARY images.
        for (size_t i = 0; i < static_cast<size_t>(count) * kSectorSamples; ++i)
            out[i] = static_cast<int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
        return true;
    }

private:
    CdIo_t *cdio_;
    std::vector<uint8_t> bytes_;
};

// Progress callback required by paranoia reads; its reports are not used.
void ignoreProgress(long, paranoia_cb_mode_t) {}

class ErrorCorrectingReader final : public SectorReader {
public:
    ErrorCorrectingReader(cdrom_drive_t *drive, cdrom_paranoia_t *paranoia)
        : drive_(drive), paranoia_(paranoia) {}

    ~ErrorCorrectingReader() override {
        cdio_paranoia_free(paranoia_);
        // Closes the paranoia drive without destroying the borrowed cdio handle, which the caller
        // still owns.
        cdio_cddap_close_no_free_cdio(drive_);
    }

    bool read(int32_t first, uint32_t count, int16_t *out) override {
        // Seeks only when `first` is not where the previous read ended; after a failure
        // nextSector_ is -1, which forces a seek on the next call.
        if (first != nextSector_ && cdio_paranoia_seek(paranoia_, first, SEEK_SET) < 0) return false;
        nextSector_ = first;
        for (uint32_t i = 0; i < count; ++i) {
            // Each call yields one sector's samples, retrying up to kRetries times; null means the
            // sector could not be read.
            const int16_t *samples = cdio_paranoia_read_limited(paranoia_, ignoreProgress, kRetries);
            if (samples == nullptr) {
                nextSector_ = -1;
                return false;
            }
            // kSectorBytes is a byte count, which is the size of one sector's 1176 samples.
            std::memcpy(out + i * kSectorSamples, samples, kSectorBytes);
            ++nextSector_;
        }
        return true;
    }

private:
    static constexpr int kRetries = 20;
    cdrom_drive_t *drive_;
    cdrom_paranoia_t *paranoia_;
    int32_t nextSector_ = -1;
};

}  // namespace

std::unique_ptr<SectorReader> makeDirectReader(CdIo_t *cdio) { return std::make_unique<DirectReader>(cdio); }

std::unique_ptr<SectorReader> makeErrorCorrectingReader(CdIo_t *cdio) {
    cdrom_drive_t *drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (drive == nullptr) return makeDirectReader(cdio);
    cdio_cddap_verbose_set(drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
    // cdio_cddap_open returns 0 on success, and paranoia is initialised only in that case.
    cdrom_paranoia_t *paranoia = cdio_cddap_open(drive) == 0 ? cdio_paranoia_init(drive) : nullptr;
    if (paranoia == nullptr) {
        cdio_cddap_close_no_free_cdio(drive);
        return makeDirectReader(cdio);
    }
    // Verify and overlap, but give up on a sector that never reads rather than stall playback.
    cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return std::make_unique<ErrorCorrectingReader>(drive, paranoia);
}

}  // namespace velmor::platform::cd
