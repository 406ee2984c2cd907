/*
 * Splits an interleaved radio stream into audio and metadata with a three-state machine in
 * IcyDemux::feed that keeps its place across calls, so bytes may arrive in any pieces. icyFields
 * and icyField then take named values out of a block's text.
 */
#include "icy_metadata.h"

#include <algorithm>
#include <cctype>

namespace velmor::platform {

IcyDemux::IcyDemux(uint32_t metaint, AudioSink audio, MetaSink meta)
    : metaint_(metaint), audio_(std::move(audio)), meta_(std::move(meta)), left_(metaint) {}

void IcyDemux::feed(const uint8_t *data, size_t size) {
    if (metaint_ == 0) {
        if (size) audio_(data, size);
        return;
    }
    // Each pass uses part of the input in the current state; with metaint 8192 the stream is 8192
    // audio bytes, one length byte, then 16 × L text bytes, over and over.
    while (size > 0) {
        switch (state_) {
        case State::Audio: {
            const size_t run = std::min(left_, size);
            audio_(data, run);
            data += run;
            size -= run;
            left_ -= run;
            if (left_ == 0) state_ = State::Length;
            break;
        }
        case State::Length:
            // A length byte of 2 announces 32 text bytes; the largest, 255, announces 4080.
            left_ = static_cast<size_t>(*data) * 16;
            ++data;
            --size;
            block_.clear();
            // A block of length 0 means "no change": nothing to report.
            state_ = left_ ? State::Meta : State::Audio;
            if (!left_) left_ = metaint_;
            break;
        case State::Meta: {
            const size_t run = std::min(left_, size);
            block_.append(reinterpret_cast<const char *>(data), run);
            data += run;
            size -= run;
            left_ -= run;
            if (left_ == 0) {
                // Text from the first NUL on is padding and is cut off before the block is
                // reported.
                meta_(block_.substr(0, block_.find('\0')));
                state_ = State::Audio;
                left_ = metaint_;
            }
            break;
        }
        }
    }
}

namespace {

// Field names are plain words; anything else is not metadata (a server that sent more than it
// announced leaves audio bytes where the next block is looked for).
bool isFieldName(const std::string &block, size_t start, size_t end) {
    if (start == end || !std::isalpha(static_cast<unsigned char>(block[start]))) return false;
    for (size_t i = start; i < end; ++i)
        if (!std::isalnum(static_cast<unsigned char>(block[i])) && block[i] != '_') return false;
    return true;
}

}  // namespace

std::vector<std::string> icyFields(const std::string &block) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < block.size()) {
        const size_t equals = block.find("='", start);
        // Stops at the first text that does not start with a plain name followed by ='.
        if (equals == std::string::npos || !isFieldName(block, start, equals)) break;
        size_t end = block.find("';", equals + 2);
        const bool last = end == std::string::npos;
        // The last field runs to the end of the block; a closing quote there is dropped and added
        // back below, so "A='x'" and "A='x" both give "A='x'".
        if (last) end = block.size() - (block.back() == '\'' && block.size() > equals + 2 ? 1 : 0);
        fields.push_back(block.substr(start, end - start) + "'");
        if (last) break;
        start = end + 2;
    }
    return fields;
}

std::string icyField(const std::vector<std::string> &fields, const std::string &name) {
    const std::string prefix = name + "='";
    for (const auto &field : fields)
        if (field.size() > prefix.size() && field.compare(0, prefix.size(), prefix) == 0)
            return field.substr(prefix.size(), field.size() - prefix.size() - 1);
    return {};
}

}  // namespace velmor::platform
