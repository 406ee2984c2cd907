// Decoders that read a byte stream front to back as it arrives, never asking for the end of
// the file first: MPEG audio through mpg123's feed interface, Ogg Vorbis through vorbisfile's
// callbacks without seeking.
//
// Thread contract: used by one thread at a time, like the Source that owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmor::platform {

// Where a stream decoder takes its bytes from.
class ByteFeed {
public:
    virtual ~ByteFeed() = default;
    // Copies up to `size` bytes; 0 when there are none for now (or no more at all).
    virtual size_t take(uint8_t *out, size_t size) = 0;
};

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual uint32_t sampleRate() const = 0;
    virtual uint32_t channelCount() const = 0;
    virtual uint32_t channelType() const = 0;  // VP_CTYPE_*
    // Encoded bytes per second of sound, to size buffering in time.
    virtual uint32_t bytesPerSecond() const = 0;

    // Decodes up to `frames` float frames; 0 when the feed has run dry (for now or for good);
    // -1 when the stream cannot be decoded further.
    virtual int64_t decode(float *out, int64_t frames) = 0;
    // Tag data the stream carries itself (VP_TAG_*), or null.
    virtual const char *tags(uint32_t /*type*/) const { return nullptr; }
    // Length of the whole stream in frames when it can be told, else -1.
    virtual int64_t lengthFrames() const { return -1; }
    // Prepares to go on from `frame` of a stream held whole: `*inputOffset` is the byte to feed
    // from next. False when the decoder cannot seek.
    virtual bool seek(uint64_t /*frame*/, uint64_t * /*inputOffset*/) { return false; }
};

// Open over a feed that blocks until bytes arrive (or returns 0 when none will). Null with
// `*error` set (VP_ERROR_FILEFORM when the bytes are not that format).
// `streamBytes` is the length of the whole stream when known, else -1.
std::unique_ptr<StreamDecoder> openMpegStream(ByteFeed &feed, int64_t streamBytes, int32_t *error);
std::unique_ptr<StreamDecoder> openVorbisStream(ByteFeed &feed, int32_t *error);

}  // namespace velmor::platform
