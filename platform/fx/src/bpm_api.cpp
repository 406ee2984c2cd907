// Exported BPM functions: thin shims over the scan and the remembered results.
#include <cmath>

#include "bpm_results.h"
#include "bpm_scan.h"
#include "velmor/api_guard.h"
#include "velmor/source.h"

using velmor::platform::channelSource;
using velmor::platform::guarded;
using velmor::platform::isDecodingChannel;
using velmor::platform::setError;
using namespace velmor::platform::fx;

namespace {

// Range word: low 16 bits minimum BPM, high 16 bits maximum; a zero half takes its default.
BpmRange decodeRange(uint32_t range) {
    BpmRange r;
    // Example: 0x00C80046 gives minimum 70 and maximum 200; a zero word keeps the defaults 50 and
    // 220.
    if (range & 0xFFFFu) r.minimum = static_cast<float>(range & 0xFFFFu);
    if (range >> 16) r.maximum = static_cast<float>(range >> 16);
    return r;
}

}  // namespace

extern "C" {

// `flags` select detector options of other implementations; this detector has none.
VP_EXPORT float BASS_FX_BPM_DecodeGet(VpHandle channel, float startSec, float endSec, uint32_t range,
                                      uint32_t /*flags*/, VpBpmProgressProc *progress) {
    return guarded<float>(0.0f, [&]() -> float {
        // An unknown handle is checked before a non-decoding one, so each case sets its own error.
        if (!channelSource(channel)) {
            setError(VP_ERROR_HANDLE);
            return 0.0f;
        }
        if (!isDecodingChannel(channel)) {
            setError(VP_ERROR_DECODE);
            return 0.0f;
        }
        const BpmRange bpmRange = decodeRange(range);
        // The stretch must start at or after zero and end after it starts; a minimum above the
        // maximum fails valid().
        if (!bpmRange.valid() || !std::isfinite(startSec) || !std::isfinite(endSec) || startSec < 0.0 ||
            endSec <= startSec) {
            setError(VP_ERROR_ILLPARAM);
            return 0.0f;
        }
        int32_t error = VP_OK;
        const float bpm = scanBpm(channel, {startSec, endSec}, bpmRange, progress, &error);
        // Negative marks a scan failure whose code scanBpm set; 0 is a valid answer meaning no
        // beat.
        if (bpm < 0.0f) {
            setError(error);
            return 0.0f;
        }
        // A beatless result drops any older one, so Translate never returns a tempo this scan
        // contradicts.
        if (bpm > 0.0f)
            rememberBpm(channel, bpm);
        else
            forgetBpm(channel);
        setError(VP_OK);
        return bpm;
    });
}

VP_EXPORT float BASS_FX_BPM_Translate(VpHandle channel, float value, uint32_t kind) {
    return guarded<float>(0.0f, [&]() -> float {
        // Only the percent kind is accepted: value 50 on a remembered 120 BPM gives 60.
        if (kind != VP_FX_BPM_TRAN_PERCENT2 || !std::isfinite(value) || value < 0.0f) {
            setError(VP_ERROR_ILLPARAM);
            return 0.0f;
        }
        const auto bpm = rememberedBpm(channel);
        if (!bpm) {
            // A live channel without a result gives NOTAVAIL; an unknown handle gives HANDLE.
            setError(channelSource(channel) ? VP_ERROR_NOTAVAIL : VP_ERROR_HANDLE);
            return 0.0f;
        }
        setError(VP_OK);
        return *bpm * value / 100.0f;
    });
}

VP_EXPORT VpBool BASS_FX_BPM_Free(VpHandle channel) {
    return guarded<VpBool>(0, [&]() -> VpBool {
        // Forgetting first lets a result be freed even after its channel's source is gone.
        const bool hadResult = forgetBpm(channel);
        if (!hadResult && !channelSource(channel)) {
            setError(VP_ERROR_HANDLE);
            return 0;
        }
        setError(VP_OK);
        return 1;
    });
}

}  // extern "C"
