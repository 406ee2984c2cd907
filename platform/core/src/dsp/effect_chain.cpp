/*
 * Holds a channel's effects sorted by priority and attachment order, under one mutex shared by
 * caller threads and the decoding thread. process walks the sorted entries, handing runs of
 * consecutive equalizer bands to ParamEq::runTogether and giving every other effect its own call;
 * restart rebuilds each effect through makeEffect and carries its parameters over. Each entry
 * caches its ParamEq pointer, so that pointer must follow any swap of the effect.
 */
#include "effect_chain.h"

#include <algorithm>

#include "denormals.h"

namespace velmor::platform::dsp {

void EffectChain::attach(uint32_t handle, uint32_t type, int32_t priority, std::unique_ptr<Effect> effect) {
    std::lock_guard lock(mutex_);
    ParamEq *band = bandOf(effect.get());
    entries_.push_back({handle, type, priority, attached_++, std::move(effect), band});
    // run_ never needs more room than there are entries, so process fills it without growing.
    run_.reserve(entries_.size());
    // order comes from a counter that only rises, so entries at equal priority keep their
    // attachment order through removals.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
        return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
    });
}

bool EffectChain::remove(uint32_t handle) {
    std::unique_ptr<Effect> removed;  // destroyed after the lock is let go
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.handle == handle; });
    if (it == entries_.end()) return false;
    removed = std::move(it->effect);
    entries_.erase(it);
    return true;
}

// Callers must hold mutex_; the pointer is good only until entries_ next changes.
EffectChain::Entry *EffectChain::find(uint32_t handle) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.handle == handle; });
    return it == entries_.end() ? nullptr : &*it;
}

bool EffectChain::setParameters(uint32_t handle, const void *block, bool *accepted) {
    std::lock_guard lock(mutex_);
    Entry *entry = find(handle);
    if (!entry) return false;
    *accepted = entry->effect->setParameters(block);
    return true;
}

bool EffectChain::getParameters(uint32_t handle, void *block) {
    std::lock_guard lock(mutex_);
    Entry *entry = find(handle);
    if (!entry) return false;
    entry->effect->getParameters(block);
    return true;
}

void EffectChain::process(float *samples, uint32_t frames) noexcept {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return;
    FlushDenormals flush;
    // Consecutive equalizer bands run together, the other effects one by one.
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (!entry->band) {
            (entry++)->effect->process(samples, frames);
            continue;
        }
        run_.clear();
        // Example: sorted as band, band, echo, band, one block runs runTogether on two bands, then
        // the echo, then runTogether on the last band.
        for (; entry != entries_.end() && entry->band; ++entry) run_.push_back(entry->band);
        ParamEq::runTogether(run_.data(), run_.size(), samples, frames);
    }
}

bool EffectChain::empty() {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

void EffectChain::restart(uint32_t rate, uint32_t channels) {
    struct Fresh {
        uint32_t handle;
        std::unique_ptr<Effect> effect;
    };
    std::vector<Fresh> fresh;
    {
        std::lock_guard lock(mutex_);
        for (const Entry &entry : entries_) fresh.push_back({entry.handle, makeEffect(entry.type, rate, channels)});
    }
    // Built outside the lock; the parameters are copied and the effects swapped under it (an
    // effect removed meanwhile is skipped). The old ones go when `fresh` does, after the lock.
    std::lock_guard lock(mutex_);
    for (Fresh &f : fresh) {
        Entry *entry = find(f.handle);
        // makeEffect gives null for an unknown type; that entry keeps its old effect.
        if (!entry || !f.effect) continue;
        unsigned char block[64];
        entry->effect->getParameters(block);
        f.effect->setParameters(block);
        std::swap(entry->effect, f.effect);
        // The cached band pointed at the old effect, which is destroyed with fresh; without this,
        // process would run a freed band.
        entry->band = bandOf(entry->effect.get());
    }
}

}  // namespace velmor::platform::dsp
