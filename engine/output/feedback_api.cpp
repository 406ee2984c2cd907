// Exports: visual feedback. The owner is a player, or a fader for the fader graph (kind 4).
#include "api_guard.h"
#include "dj_api.h"
#include "fader_graph_slot.h"
#include "feedback_kinds.h"
#include "feedback_refresh.h"
#include "playback_api_shim.h"
#include "player_displays.h"

using namespace velmor::engine;

extern "C" {

DJ_API int32_t djCreateFeedback(int16_t owner, int16_t kind, uint32_t window) {
    // Kind 4 is addressed by fader index and bypasses the player lock. An empty operation answers
    // kNoSuchFader.
    if (kind == kFeedbackFaderGraph) {
        return guarded<int32_t>(DJ_ERR_OTHER, [&] {
            const auto create = faderGraphOperations().create;
            return create ? create(owner, window) : kNoSuchFader;
        });
    }
    return withLockedPlayer<int32_t>(owner, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        // The refresh timer is started on every create call for a player display, before the
        // display is built and whatever the result.
        startFeedbackRefreshTimer();
        return createDisplay(p, kind, window);
    });
}

DJ_API int32_t djShowFeedback(int16_t owner, int16_t kind, uint8_t show) {
    if (kind == kFeedbackFaderGraph) {
        return guarded<int32_t>(DJ_ERR_OTHER, [&] {
            const auto showGraph = faderGraphOperations().show;
            return showGraph ? showGraph(owner, show != 0) : kNoSuchFader;
        });
    }
    return withLockedPlayer<int32_t>(owner, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return showDisplay(p, kind, show != 0);
    });
}

DJ_API int32_t djSetFeedbackHwnd(int16_t player, int16_t kind, uint32_t window) {
    int16_t fader = -1;
    const int32_t result =
        withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
            // The fader index is copied under the player's lock so it can be used after the lock
            // is released.
            fader = p.faderIndex;
            return setDisplayWindow(p, kind, window);
        });
    // The fader graph of the player's fader, with the player's lock released.
    if (result == DJ_OK && kind == kFeedbackFaderGraph && fader >= 0) {
        // This runs only when the player's own update succeeded, for kind 4, and for a player with
        // a fader (index 0 or more).
        guardedVoid([&] {
            if (const auto setWindow = faderGraphOperations().setWindow) setWindow(fader, window);
        });
    }
    // The result is the player's alone; setWindow returns nothing.
    return result;
}

DJ_API void *djGetConfigFeedback(int16_t owner, int16_t kind) {
    if (kind == kFeedbackFaderGraph) {
        return guarded<void *>(nullptr, [&]() -> void * {
            const auto config = faderGraphOperations().config;
            // Returns the graph's live record, so the caller's writes reach the graph directly.
            return config ? config(owner) : nullptr;
        });
    }
    return withLockedPlayer<void *>(owner, nullptr, nullptr,
                                    [&](CPlayer &p, DeferredEvents &) { return displayConfig(p, kind); });
}

DJ_API int32_t djSetConfigFeedback(int16_t owner, int16_t kind, const void *config) {
    if (kind == kFeedbackFaderGraph) {
        return guarded<int32_t>(DJ_ERR_OTHER, [&] {
            const auto setConfig = faderGraphOperations().setConfig;
            // The table is checked before the pointer, so with no operation even a null record
            // answers kNoSuchFader rather than DJ_ERR_RANGE.
            if (!setConfig) return kNoSuchFader;
            if (config == nullptr) return static_cast<int32_t>(DJ_ERR_RANGE);
            // The caller's pointer is read as a FaderGraphConfig.
            return setConfig(owner, *static_cast<const FaderGraphConfig *>(config));
        });
    }
    return withLockedPlayer<int32_t>(owner, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        // For player displays, the untyped record and any null value are left to setDisplayConfig.
        return setDisplayConfig(p, kind, config);
    });
}

DJ_API int16_t djGetWaveformZoom(int16_t player) {
    // Zoom is read and set under the player's lock, like every other player display call.
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [](CPlayer &p, DeferredEvents &) { return waveformZoom(p); });
}

DJ_API int32_t djSetWaveformZoom(int16_t player, int16_t zoom) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [&](CPlayer &p, DeferredEvents &) { return setWaveformZoom(p, zoom); });
}

}  // extern "C"
