// The chain with every effect on, fed loud noise and then a long silence: nothing it gives out
// is NaN, infinite or denormal.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "effect_chain.h"

namespace velmor::platform::dsp {
namespace {

TEST(EffectChain, SilenceAfterLoudInputStaysCleanInEveryEffect) {
    constexpr uint32_t kRate = 44100, kChannels = 2, kBlock = 512;
    EffectChain chain;
    uint32_t handle = 1;
    for (uint32_t type = 0; type < kEffectTypes; ++type) chain.attach(handle++, type, 0, makeEffect(type, kRate, kChannels));
    // The loudest settings the ranges allow where they feed back.
    const EchoParams echo{100, 90, 1, 1, 1};
    const ModulationParams flanger{100, 100, 99, 10, 0, 0, 0};
    bool accepted = false;
    ASSERT_TRUE(chain.setParameters(4, &echo, &accepted) && accepted);
    ASSERT_TRUE(chain.setParameters(5, &flanger, &accepted) && accepted);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
    std::vector<float> block(kBlock * kChannels);
    size_t bad = 0, denormal = 0;
    for (uint32_t n = 0; n < 30 * kRate / kBlock; ++n) {
        const bool loud = n < kRate / kBlock;  // the first second
        for (float &v : block) v = loud ? noise(random) : 0.0f;
        chain.process(block.data(), kBlock);
        for (float v : block) {
            if (!std::isfinite(v)) ++bad;
            if (v != 0.0f && std::fabs(v) < FLT_MIN) ++denormal;
        }
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(denormal, 0u);
}

}  // namespace
}  // namespace velmor::platform::dsp
