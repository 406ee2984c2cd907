/*
 * Opens a RIFF WAVE source and fills a WaveInfo. It locates the WAVE form, then walks its
 * subchunks, keeping the first format chunk, the first data chunk and the first fact count. When
 * no fact count was found, it derives the sample count. Chunk sizes that overrun the form, and a
 * missing fact chunk for a non-PCM format, are put to the user. Declining, like every error, goes
 * through fail, which clears the record but keeps the caller's flags. The format record is at
 * least 18 bytes and zero-filled, so fixed-offset reads stay inside it.
 */
#include "wave_open.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "riff_chunks.h"

namespace velmor::media {

namespace {

constexpr size_t kMinFormatSize = 18;
// The largest format record that can mean anything: the fixed part and a 16-bit extra count.
constexpr size_t kMaxFormatSize = 18 + 65535;
constexpr const char *kCaption = "wioFileOpen";

std::string corruptChunkText(const RiffChunk &chunk, const RiffChunk &riff) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "This wave file might be corrupt. The RIFF chunk.ckid '%.08lX' (data offset at %lu) specifies a "
                  "cksize of %lu that extends beyond what the RIFF header cksize of %lu allows. Attempt to load?",
                  static_cast<unsigned long>(chunk.id), static_cast<unsigned long>(chunk.dataOffset),
                  static_cast<unsigned long>(chunk.size), static_cast<unsigned long>(riff.size));
    return text;
}

// Closing resets every field, flags included, so the flags the caller passed are put back.
int fail(WaveInfo *info, int code) {
    const uint32_t flags = info->flags;
    wioFileClose(info);
    info->flags = flags;
    return code;
}

// The format record of a RIFX file in the byte order of every other: tag, channels, rate,
// bytes per second, alignment, bits, extra count.
void toLittleEndian(std::vector<uint8_t> &format) {
    // Each pair is the (offset, size) of one field, and reversing it in place swaps its byte
    // order. All seven fields lie in the first 18 bytes, which the record always has.
    static constexpr std::pair<size_t, size_t> kFields[] = {{0, 2}, {2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}};
    for (const auto &[at, size] : kFields) std::reverse(format.begin() + at, format.begin() + at + size);
}

// Reads the format chunk into a zero-filled record of at least 18 bytes.
int readFormat(WaveInfo *info, const RiffChunk &chunk) {
    const ByteSource &file = *info->file;
    // The size is compared with the bytes left after the offset, so offset plus size is never
    // summed and cannot wrap.
    if (chunk.dataOffset > file.size() || chunk.size > file.size() - chunk.dataOffset) return kWaveCannotOpen;
    // For example a 16-byte PCM chunk keeps 16 bytes in an 18-byte zeroed record, so its extra
    // count reads 0.
    const size_t keep = std::min<size_t>(chunk.size, kMaxFormatSize);
    try {
        info->format.assign(std::max(keep, kMinFormatSize), 0);
    } catch (const std::bad_alloc &) {
        return kWaveNoMemory;
    }
    if (!file.readAt(chunk.dataOffset, info->format.data(), keep)) return kWaveCannotOpen;
    if (chunk.bigEndian) toLittleEndian(info->format);
    return kWaveOk;
}

uint16_t formatTag(const WaveInfo &info) { return readLe16(info.format.data()); }
uint16_t blockAlign(const WaveInfo &info) { return readLe16(info.format.data() + 12); }

}  // namespace

int wioOpenSource(WaveInfo *info, std::unique_ptr<ByteSource> source, uint32_t flags, const UserPrompt &prompt) {
    if (!info) return kWaveNoRecord;
    wioFileClose(info);
    info->flags = flags;
    if (!source) return kWaveCannotOpen;
    info->file = std::move(source);
    const auto riff = findRiffForm(*info->file, fourcc("WAVE"));
    if (!riff) return fail(info, kWaveCannotOpen);

    bool haveData = false;
    // -1 means no fact count has been read yet, so only the first fact chunk is used.
    info->sampleCount = -1;
    SubchunkWalker walker(*info->file, *riff);
    while (const auto chunk = walker.next()) {
        // Answering Yes keeps the chunk with the size it declares.
        if (chunk->dataOffset + chunk->size > riff->dataOffset + riff->size &&
            !ask(prompt, kCaption, corruptChunkText(*chunk, *riff), kPromptYesNo))
            return fail(info, kWaveDeclined);
        if (chunk->id == fourcc("fmt ")) {
            // Only the first format chunk is read; later ones are ignored.
            if (info->format.empty()) {
                if (const int code = readFormat(info, *chunk); code != kWaveOk) return fail(info, code);
            }
        } else if (chunk->id == fourcc("data")) {
            if (!haveData) {
                haveData = true;
                info->dataSize = chunk->size;
                info->dataOffset = static_cast<uint32_t>(chunk->dataOffset);
            }
        } else if (chunk->id == fourcc("fact")) {
            uint8_t count[4];
            if (info->sampleCount == -1 && info->file->readAt(chunk->dataOffset, count, 4))
                info->sampleCount = readChunk32(count, chunk->bigEndian);
        }
    }

    if (info->format.empty()) return fail(info, kWaveNoFormat);
    if (info->sampleCount != -1) return kWaveOk;
    // For PCM (tag 1), frames are the data size over the block alignment. For example 4000 bytes
    // of 16-bit stereo (alignment 4) give 1000.
    if (formatTag(*info) == 1) {
        // A block alignment of 0 cannot divide anything: the count stays unknown (0).
        const uint16_t align = blockAlign(*info);
        info->sampleCount = align ? info->dataSize / align : 0;
        return kWaveOk;
    }
    if (!ask(prompt, kCaption,
             "This wave file does not have a 'fact' chunk and requires one! This is completely invalid and MUST be "
             "fixed! Attempt to load it anyway?",
             kPromptYesNo))
        return fail(info, kWaveDeclined);
    // An accepted file without a fact chunk gets a count of 0, not -1.
    info->sampleCount = 0;
    return kWaveOk;
}

int wioFileOpen(WaveInfo *info, const std::string &path, uint32_t flags, const UserPrompt &prompt) {
    if (!info) return kWaveNoRecord;
    return wioOpenSource(info, openFileSource(path), flags, prompt);
}

int wioFileClose(WaveInfo *info) {
    if (!info) return kWaveNoRecord;
    *info = WaveInfo{};
    return kWaveOk;
}

}  // namespace velmor::media
