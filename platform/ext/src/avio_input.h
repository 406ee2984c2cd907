// An FFmpeg I/O context over our byte input, so files and memory images reach the demuxer
// through the same callbacks and memory images are read where they lie.
#pragma once

#include <memory>

#include "byte_source.h"

struct AVIOContext;

namespace velmor::platform::ext {

class AvioInput {
public:
    // Null when FFmpeg cannot allocate the context.
    static std::unique_ptr<AvioInput> create(std::unique_ptr<ByteSource> bytes);
    ~AvioInput();
    AvioInput(const AvioInput &) = delete;
    AvioInput &operator=(const AvioInput &) = delete;

    AVIOContext *context() const { return context_; }

private:
    explicit AvioInput(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

    std::unique_ptr<ByteSource> bytes_;
    AVIOContext *context_ = nullptr;
};

}  // namespace velmor::platform::ext
