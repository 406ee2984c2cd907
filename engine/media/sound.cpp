/*
 * Loads the format record and sizes of a wave file into CSound and describes the format as text.
 * load opens the file, reads it through wioOpenSource, keeps a copy of the format bytes and closes
 * the wave handle. The accessors read the format fields from that copy at fixed offsets and give 0
 * where the copy is too short. load calls unload first, so a failed load leaves an unloaded sound.
 */
#include "sound.h"

#include <algorithm>
#include <cstdio>

#include "byte_source.h"
#include "riff_chunks.h"
#include "wave_format_names.h"
#include "wave_open.h"

namespace velmor::engine {

using namespace media;

namespace {
// The size check returns 0 for a record too short to hold the field.
uint32_t field32(const std::vector<uint8_t> &f, size_t at) { return f.size() >= at + 4 ? readLe32(f.data() + at) : 0; }
uint16_t field16(const std::vector<uint8_t> &f, size_t at) { return f.size() >= at + 2 ? readLe16(f.data() + at) : 0; }
}  // namespace

uint16_t CSound::formatTag() const { return field16(format_, 0); }
uint16_t CSound::channels() const { return field16(format_, 2); }
uint32_t CSound::samplesPerSecond() const { return field32(format_, 4); }
uint32_t CSound::averageBytesPerSecond() const { return field32(format_, 8); }
uint16_t CSound::blockAlign() const { return field16(format_, 12); }
uint16_t CSound::bitsPerSample() const { return field16(format_, 14); }

void CSound::unload() {
    loaded_ = false;
    format_.clear();
    formatSize_ = dataSize_ = sampleCount_ = 0;
}

bool CSound::load(const std::string &path, const media::UserPrompt &prompt) {
    unload();
    auto file = openFileSource(path);
    // No prompt is shown when the file cannot be opened; a file that opens but fails as wave data
    // is reported below.
    if (!file) return false;  // cannot be opened: silent
    WaveInfo info;
    const int code = wioOpenSource(&info, std::move(file), 0, prompt);
    if (code != kWaveOk) {
        char text[128];
        std::snprintf(text, sizeof text, "This file cannot be loaded as a wave file (wio error=%u)",
                      static_cast<unsigned>(code));
        ask(prompt, "Velmor", text, kPromptOk);
        unload();
        return false;
    }
    // PCM keeps the 16-byte record; other formats the 18 bytes plus their extra bytes, as far as
    // the chunk actually held them.
    const uint16_t tag = readLe16(info.format.data());
    // Example: tag 1 (PCM) keeps 16 bytes. Tag 2 with 32 extra bytes stated at offset 16 wants 50
    // bytes, cut to what the chunk held.
    const size_t wanted = tag == 1 ? 16 : 18 + static_cast<size_t>(readLe16(info.format.data() + 16));
    formatSize_ = static_cast<uint32_t>(std::min(wanted, info.format.size()));
    format_.assign(info.format.begin(), info.format.begin() + formatSize_);
    dataSize_ = info.dataSize;
    // The sample count is narrowed to 32 bits.
    sampleCount_ = static_cast<uint32_t>(info.sampleCount);
    wioFileClose(&info);
    loaded_ = true;
    return true;
}

std::string CSound::describeFormat(media::NumberSeparators sep) const {
    std::string text = waveFormatName(formatTag()) + "; ";
    const uint32_t rate = samplesPerSecond();
    const uint16_t chans = channels();
    // A damaged record may hold zeros: no bits can be derived from it then.
    const uint64_t bits = rate && chans ? uint64_t{averageBytesPerSecond()} * 8u / rate / chans : 0;
    char built[160];
    // "%.03u" pads the thousandths to three digits: with '.' and ',' as separators, 22050 Hz mono
    // shows "22.050 kHz, 16 Bit, Mono".
    if (chans == 1 || chans == 2)
        std::snprintf(built, sizeof built, "%lu%c%.03u kHz%c %u Bit%c %s", static_cast<unsigned long>(rate / 1000),
                      sep.decimal, static_cast<unsigned>(rate % 1000), sep.list, static_cast<unsigned>(bits), sep.list,
                      chans == 1 ? "Mono" : "Stereo");
    else
        std::snprintf(built, sizeof built, "%lu%c%.03u kHz%c %u Bit%c %u Channels",
                      static_cast<unsigned long>(rate / 1000), sep.decimal, static_cast<unsigned>(rate % 1000),
                      sep.list, static_cast<unsigned>(bits), sep.list, static_cast<unsigned>(chans));
    return text + built;
}

}  // namespace velmor::engine
