// An upstream for the stretcher that plays a prepared signal, as a decoding channel would.
#pragma once

#include <algorithm>
#include <cstring>

#include "fixtures.h"
#include "tempo_processor.h"

namespace velmor::platform::fx::test {

// Serves a prepared interleaved signal from its current frame onward; position_ advances with each
// read, and seek moves it with no range check.
class AudioReader : public FrameReader {
public:
    explicit AudioReader(velmor::test::Audio audio) : audio_(std::move(audio)) {}

    int64_t read(float *out, int64_t frames) override {
        // After failFromNowOn every read returns -1, standing for an upstream error.
        if (fail_) return -1;
        // n is cut to the frames left, so reads at the end return 0.
        const int64_t n = std::min(frames, audio_.frames() - position_);
        std::memcpy(out, audio_.samples.data() + position_ * audio_.channels, static_cast<size_t>(n * audio_.channels) * sizeof(float));
        position_ += n;
        return n;
    }

    void seek(int64_t frame) { position_ = frame; }
    int64_t position() const { return position_; }
    void failFromNowOn() { fail_ = true; }
    const velmor::test::Audio &audio() const { return audio_; }

private:
    velmor::test::Audio audio_;
    int64_t position_ = 0;
    bool fail_ = false;
};

}  // namespace velmor::platform::fx::test
