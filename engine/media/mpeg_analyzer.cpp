/*
 * Counts the frames of an MPEG audio stream, from a file or from memory, through one scanner
 * templated on the reader. FrameScanner searches for a sync word and skips the frame body. It
 * accepts the frame only if the next four bytes decode as a valid header or the data ends. An
 * accepted next header is kept as lookahead and becomes the following frame without another
 * search. Totals collects samples per frame and header differences from the first frame, and
 * finish turns them into the MpegAnalysis fields; the last 128 bytes are kept as an ID3v1 block
 * when they begin with TAG.
 */
#include "mpeg_analyzer.h"

#include <cstdio>
#include <cstring>

#include "buffered_reader.h"
#include "mpeg_frame_header.h"

namespace velmor::media {

namespace {

using Status = BufferedReader::Status;

// The in-memory counterpart of BufferedReader, same operations.
class MemoryReader {
public:
    MemoryReader(const uint8_t *data, size_t size) : data_(data), size_(static_cast<int64_t>(size)) {}
    int64_t size() const { return size_; }
    // A read that runs out part way returns End, never Error, with the bytes before the end
    // already written.
    Status read(uint8_t *out, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (readByte(out[i]) != Status::Ok) return Status::End;
        return Status::Ok;
    }
    Status readByte(uint8_t &out) {
        if (pos_ >= size_) return Status::End;
        out = data_[pos_++];
        return Status::Ok;
    }
    void skip(int64_t count) {
        // Skipping past the end parks the position one beyond the size, so every later read
        // returns End; comparing count with size_ - pos_ avoids forming pos_ + count when it would
        // pass the end.
        if (count > 0) pos_ = count > size_ - pos_ ? size_ + 1 : pos_ + count;
    }

private:
    const uint8_t *data_;
    int64_t size_;
    int64_t pos_ = 0;
};

uint32_t bigEndian(const uint8_t b[4]) {
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

enum class Found { Frame, End, Error };

template <typename Reader>
class FrameScanner {
public:
    explicit FrameScanner(Reader &reader) : reader_(reader) {}

    Found next(MpegFrameHeader &frame) {
        for (;;) {
            MpegFrameHeader current;
            if (haveLookahead_) {
                current = MpegFrameHeader::decode(lookahead_);
                haveLookahead_ = false;
            } else {
                const Found f = searchValidHeader(current);
                if (f != Found::Frame) return f;
            }
            // The four header bytes are already consumed. Example: MPEG-1 Layer III at 128 kbit/s
            // and 44100 Hz with no padding gives 144000*128/44100 = 417 bytes, so 413 are skipped.
            reader_.skip(current.frameLength() - 4);
            uint8_t bytes[4];
            const Status s = reader_.read(bytes, 4);
            if (s == Status::End) {
                frame = current;  // the last frame of the file
                return Found::Frame;
            }
            if (s == Status::Error) return Found::Error;
            const uint32_t word = bigEndian(bytes);
            // A candidate not followed by a valid header is dropped, and the search resumes after
            // these four bytes rather than at the candidate's second byte.
            if (!MpegFrameHeader::hasSync(word) || !MpegFrameHeader::decode(word).isValid()) continue;
            lookahead_ = word;
            haveLookahead_ = true;
            frame = current;
            return Found::Frame;
        }
    }

private:
    Found searchValidHeader(MpegFrameHeader &header) {
        for (;;) {
            uint8_t bytes[4];
            Status s = reader_.read(bytes, 4);
            if (s != Status::Ok) return s == Status::End ? Found::End : Found::Error;
            uint32_t word = bigEndian(bytes);
            // Slides one byte at a time until the top 11 bits are set. An invalid header found
            // this way is discarded together with its four bytes, and reading starts fresh.
            while (!MpegFrameHeader::hasSync(word)) {
                uint8_t byte = 0;
                s = reader_.readByte(byte);
                if (s != Status::Ok) return s == Status::End ? Found::End : Found::Error;
                word = (word << 8) | byte;
            }
            header = MpegFrameHeader::decode(word);
            if (header.isValid()) return Found::Frame;
        }
    }

    Reader &reader_;
    uint32_t lookahead_ = 0;
    bool haveLookahead_ = false;
};

// frames stops at INT32_MAX while samples keep adding up, so the duration stays correct beyond
// that count.
struct Totals {
    MpegFrameHeader first;
    MpegFrameHeader last;
    uint32_t variations = 0;
    int32_t frames = 0;
    // Samples per (versionCode, sampleRateIndex): summing per rate keeps the duration exact,
    // where adding 0.072 s a thousand times in binary floating point would fall short by a ms.
    uint64_t samples[4][4] = {};

    double seconds() const { return duration(1.0); }
    double milliseconds() const { return duration(1000.0); }

    // The duration in units of 1/`perSecond` s, scaled before dividing so that whole units stay whole.
    double duration(double perSecond) const {
        double total = 0.0;
        for (int v = 0; v < 4; ++v)
            for (int r = 0; r < 4; ++r) {
                MpegFrameHeader h;
                h.versionCode = v;
                h.sampleRateIndex = r;
                // Only cells filled from valid headers are non-zero, so the divisor is never 0
                // here. Example: 1000 MPEG-1 Layer III frames at 44100 Hz give 1152000 samples,
                // and 1152000*1000/44100 = 26122.4 ms.
                if (samples[v][r]) total += static_cast<double>(samples[v][r]) * perSecond / h.sampleRate();
            }
        return total;
    }

    void count(const MpegFrameHeader &h) {
        if (frames == 0) {
            first = h;
        } else {
            if (h.versionCode != first.versionCode) variations |= kVariesVersion;
            if (h.layerBits != first.layerBits) variations |= kVariesLayer;
            if (h.bitrateIndex != first.bitrateIndex) variations |= kVariesBitrate;
            if (h.sampleRateIndex != first.sampleRateIndex) variations |= kVariesSampleRate;
            if (h.mode != first.mode) variations |= kVariesMode;
        }
        last = h;
        if (frames < INT32_MAX) ++frames;
        samples[h.versionCode][h.sampleRateIndex] += static_cast<uint64_t>(h.samplesPerFrame());
    }
};

void finish(const Totals &t, int64_t fileSize, MpegAnalysis &a) {
    a.variations = t.variations;
    a.frameCount = t.frames;
    const double ms = t.milliseconds();
    a.durationMs = ms >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(ms);
    if (t.frames == 0) return;
    const MpegFrameHeader &h = t.last;
    // 2 - versionCode maps header codes 1, 0 and 2 to MPEG versions 1, 2 and 2.5 (0). Fields whose
    // header bits varied stay -1, but channels comes from the last frame even when the mode
    // varied.
    if (!(t.variations & kVariesVersion)) a.mpegVersion = 2 - h.versionCode;
    if (!(t.variations & kVariesLayer)) a.layer = h.layer();
    if (!(t.variations & kVariesMode)) a.channelMode = h.mode;
    a.channels = h.mode == 3 ? 1 : 2;
    if (!(t.variations & (kVariesVersion | kVariesLayer | kVariesBitrate))) {
        a.bitrate = h.bitrateKbps() * 1000;
    } else if (const double seconds = t.seconds(); seconds > 0.0) {
        const double average = static_cast<double>(fileSize) * 8.0 / seconds;
        a.bitrate = average >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(average);
    }
    if (!(t.variations & kVariesSampleRate)) a.sampleRate = h.sampleRate();
}

template <typename Reader>
MpegScanResult scan(Reader &reader, const uint8_t *tail128) {
    MpegScanResult result;
    Totals totals;
    FrameScanner<Reader> scanner(reader);
    for (;;) {
        MpegFrameHeader frame;
        const Found f = scanner.next(frame);
        if (f == Found::End) break;
        // A read error discards all totals and returns with ok false.
        if (f == Found::Error) {
            std::fprintf(stderr, "analyzer stopped before reaching end of file (%d)\n", 1);
            return result;
        }
        totals.count(frame);
    }
    finish(totals, reader.size(), result.analysis);
    if (tail128 && std::memcmp(tail128, "TAG", 3) == 0) {
        Id3v1Block block;
        std::memcpy(block.data(), tail128, block.size());
        result.id3v1 = block;
    }
    result.ok = true;
    return result;
}

bool readTail(const std::string &path, int64_t size, uint8_t out[128]) {
    if (size < 128) return false;
    BufferedReader tail;
    if (!tail.open(path)) return false;
    // A second reader fetches only the last 128 bytes; files shorter than that have no tail.
    tail.skip(size - 128);
    return tail.read(out, 128) == Status::Ok;
}

}  // namespace

MpegScanResult analyzeMpegFile(const std::string &path) {
    BufferedReader reader;
    if (!reader.open(path)) return {};
    uint8_t tail[128];
    // Read before the scan: the tail belongs to the file as it was scanned.
    const bool haveTail = readTail(path, reader.size(), tail);
    return scan(reader, haveTail ? tail : nullptr);
}

MpegScanResult analyzeMpegBytes(const uint8_t *data, size_t size) {
    MemoryReader reader(data, size);
    // The tail is simply the buffer's last 128 bytes.
    return scan(reader, size >= 128 ? data + size - 128 : nullptr);
}

}  // namespace velmor::media
