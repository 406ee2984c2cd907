/*
 * Wraps a ByteSource in a read-only FFmpeg I/O context. FFmpeg calls readPacket and seekBytes with
 * the source as opaque, and they forward to its read and seek. The destructor frees the context's
 * current buffer first, then the context.
 */
#include "avio_input.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstdio>

namespace velmor::platform::ext {

namespace {

constexpr int kBufferSize = 32 * 1024;

int readPacket(void *opaque, uint8_t *out, int size) {
    // A negative count is an I/O error, and zero becomes AVERROR_EOF.
    const int64_t got = static_cast<ByteSource *>(opaque)->read(out, static_cast<size_t>(size));
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekBytes(void *opaque, int64_t offset, int whence) {
    auto *bytes = static_cast<ByteSource *>(opaque);
    // AVSEEK_SIZE asks only for the total size. AVSEEK_FORCE is masked off so the source gets a
    // plain whence.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(bytes->size());
    const int64_t position = bytes->seek(offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(EINVAL) : position;
}

}  // namespace

std::unique_ptr<AvioInput> AvioInput::create(std::unique_ptr<ByteSource> bytes) {
    std::unique_ptr<AvioInput> input(new AvioInput(std::move(bytes)));
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
    if (!buffer) return nullptr;
    input->context_ = avio_alloc_context(buffer, kBufferSize, 0, input->bytes_.get(), readPacket, nullptr, seekBytes);
    if (!input->context_) {
        // The context was never made, so it never took the buffer.
        av_free(buffer);
        return nullptr;
    }
    return input;
}

AvioInput::~AvioInput() {
    if (context_) av_freep(&context_->buffer);  // FFmpeg may have replaced the buffer we gave it
    avio_context_free(&context_);
}

}  // namespace velmor::platform::ext
