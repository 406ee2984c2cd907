// The effects on one channel, run on its decoded audio in order of priority (highest first)
// and, at equal priority, of attachment.
//
// Thread contract: attach, remove and the parameter calls run on caller threads; `process`
// runs on the thread that decodes the channel. One short lock serialises them; effects are
// built before it is taken and destroyed after it is let go, so `process` never waits on an
// allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "effect.h"
#include "parametric_eq.h"

namespace velmor::platform::dsp {

class EffectChain {
public:
    // Adds an effect of `type` (already built as `effect`) under `handle`.
    void attach(uint32_t handle, uint32_t type, int32_t priority, std::unique_ptr<Effect> effect);
    // False when no effect has that handle.
    bool remove(uint32_t handle);
    // False when no effect has that handle; `*accepted` tells whether the block was legal.
    bool setParameters(uint32_t handle, const void *block, bool *accepted);
    bool getParameters(uint32_t handle, void *block);
    void process(float *samples, uint32_t frames) noexcept;
    bool empty();
    // Replaces every effect by a fresh one with the same parameters and nothing in its
    // memory, for audio that starts over.
    void restart(uint32_t rate, uint32_t channels);

private:
    struct Entry {
        uint32_t handle;
        uint32_t type;
        int32_t priority;
        uint64_t order;
        std::unique_ptr<Effect> effect;
        ParamEq *band;  // the effect, when it is an equalizer band
    };
    Entry *find(uint32_t handle);
    static ParamEq *bandOf(Effect *effect) { return dynamic_cast<ParamEq *>(effect); }

    std::mutex mutex_;  // guards entries_ and every effect's parameters and state
    std::vector<Entry> entries_;
    uint64_t attached_ = 0;
    std::vector<ParamEq *> run_;  // consecutive bands being processed; room for every entry
};

}  // namespace velmor::platform::dsp
