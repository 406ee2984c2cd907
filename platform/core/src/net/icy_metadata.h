// Radio metadata interleaved with the audio: after every `metaint` audio bytes the server sends
// one length byte L and 16 × L bytes of text ("StreamTitle='...';StreamUrl='...';", NUL padded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmor::platform {

// Cuts the metadata blocks out of a byte stream. Works on any split of the input.
class IcyDemux {
public:
    using AudioSink = std::function<void(const uint8_t *data, size_t size)>;
    using MetaSink = std::function<void(std::string block)>;

    // `metaint` 0 passes every byte through as audio.
    IcyDemux(uint32_t metaint, AudioSink audio, MetaSink meta);

    void feed(const uint8_t *data, size_t size);

private:
    enum class State { Audio, Length, Meta };

    const uint32_t metaint_;
    AudioSink audio_;
    MetaSink meta_;
    State state_ = State::Audio;
    size_t left_;         // bytes left in the current audio run or metadata block
    std::string block_;   // the metadata block being gathered
};

// The fields of a metadata block as "Name='value'" texts, in the order sent, without the NUL
// padding; a value may itself hold quotes (a field ends at "';" or at the end of the block).
// Parsing stops at a field name that is not a plain word: what follows is not metadata.
std::vector<std::string> icyFields(const std::string &block);

// The value of field `name` in `fields`, or empty.
std::string icyField(const std::vector<std::string> &fields, const std::string &name);

}  // namespace velmor::platform
