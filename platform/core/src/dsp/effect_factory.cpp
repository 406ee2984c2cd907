/*
 * Builds an effect of a given type from a table of makers indexed by the EffectType value, and
 * reports the size of each type's parameter block, with chorus and flanger sharing one layout.
 */
#include "effect.h"

namespace velmor::platform::dsp {

std::unique_ptr<Effect> makeEffect(uint32_t type, uint32_t rate, uint32_t channels) {
    using Maker = std::unique_ptr<Effect> (*)(uint32_t, uint32_t);
    static constexpr Maker kMakers[kEffectTypes] = {makeChorus,   makeCompressor,  makeDistortion,
                                                    makeEcho,     makeFlanger,     makeGargle,
                                                    makeI3dl2Reverb, makeParamEq, makeWavesReverb};
    // Unknown types and a zero rate or channel count give nullptr before any maker is called.
    if (type >= kEffectTypes || rate == 0 || channels == 0) return nullptr;
    return kMakers[type](rate, channels);
}

size_t parameterSize(uint32_t type) {
    static constexpr size_t kSizes[kEffectTypes] = {
        sizeof(ModulationParams), sizeof(CompressorParams), sizeof(DistortionParams),
        sizeof(EchoParams),       sizeof(ModulationParams), sizeof(GargleParams),
        sizeof(I3dl2Params),      sizeof(ParamEqParams),    sizeof(WavesReverbParams)};
    return type < kEffectTypes ? kSizes[type] : 0;
}

}  // namespace velmor::platform::dsp
