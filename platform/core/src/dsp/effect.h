// One effect on a channel's decoded audio.
//
// Thread contract: an effect is built (and its buffers allocated) on a caller thread; `process`
// runs on the thread that decodes the channel and never allocates. The owner serialises
// `process` against `setParameters`/`getParameters`. A new parameter block takes effect at the
// next `process` call, with gains and times glided over a few milliseconds so the change does
// not click.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "parameters.h"

namespace velmor::platform::dsp {

class Effect {
public:
    virtual ~Effect() = default;
    // False, with nothing changed, when the block holds an illegal value.
    virtual bool setParameters(const void *block) = 0;
    virtual void getParameters(void *block) const = 0;
    // Processes `frames` interleaved frames in place.
    virtual void process(float *samples, uint32_t frames) noexcept = 0;
};

// The shape every effect shares: it keeps its block, checks a new one and hands it on.
template <class Params>
class EffectWith : public Effect {
public:
    bool setParameters(const void *block) final {
        Params next;
        std::memcpy(&next, block, sizeof next);
        if (!accepts(next)) return false;
        params_ = next;
        apply(params_);
        return true;
    }
    void getParameters(void *block) const final { std::memcpy(block, &params_, sizeof params_); }
    void process(float *samples, uint32_t frames) noexcept final {
        // Until the first block the parameters have not been heard: they apply at once.
        if (!started_) settle();
        started_ = true;
        run(samples, frames);
    }

protected:
    explicit EffectWith(const Params &defaults) : params_(defaults) {}
    virtual bool accepts(const Params &p) const = 0;
    virtual void apply(const Params &p) = 0;
    // Moves every gliding value to its target.
    virtual void settle() {}
    virtual void run(float *samples, uint32_t frames) noexcept = 0;
    const Params &params() const { return params_; }
    bool started() const { return started_; }

private:
    Params params_;
    bool started_ = false;
};

// The effect of `type` (EffectType) for audio of `rate` Hz and `channels` channels, with its
// default parameters; null for an unknown type.
std::unique_ptr<Effect> makeEffect(uint32_t type, uint32_t rate, uint32_t channels);
// Size of the parameter block of `type`; 0 for an unknown type.
size_t parameterSize(uint32_t type);

// The makers behind makeEffect, one per file.
std::unique_ptr<Effect> makeChorus(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeFlanger(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeCompressor(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeDistortion(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeEcho(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeGargle(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeI3dl2Reverb(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeParamEq(uint32_t rate, uint32_t channels);
std::unique_ptr<Effect> makeWavesReverb(uint32_t rate, uint32_t channels);

}  // namespace velmor::platform::dsp
