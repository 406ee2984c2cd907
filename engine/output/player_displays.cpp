/*
 * Manages a player's four display slots in player.feedback, indexed by kind. Each entry point
 * first maps the kind through display() or isPlayerFeedbackKind, so a kind outside 0 to 3 falls
 * through without effect, then reaches the concrete class through visitDisplay, so show, rebuild,
 * clear and the config record are used on CVuMeter, CSpectrum, COscilloscope or CWaveform
 * directly. A slot is filled once, by createDisplay through makeDisplay, and owns its display
 * through an Owned pointer whose deleter deletes through CFeedback.
 */
#include "player_displays.h"

#include <cstring>
#include <type_traits>

#include "dj_api.h"
#include "feedback_kinds.h"

namespace velmor::engine {

namespace {

CFeedback *display(CPlayer &player, int16_t kind) {
    return isPlayerFeedbackKind(kind) ? player.feedback[static_cast<std::size_t>(kind)].get() : nullptr;
}

template <typename Display>
Owned<CFeedback> make(uint32_t window) {
    return Owned<CFeedback>(new Display(window), OwnedDeleter<CFeedback>{[](CFeedback *d) { delete d; }});
}

Owned<CFeedback> makeDisplay(int16_t kind, uint32_t window) {
    switch (kind) {
    case kFeedbackVuMeter: return make<CVuMeter>(window);
    case kFeedbackSpectrum: return make<CSpectrum>(window);
    case kFeedbackOscilloscope: return make<COscilloscope>(window);
    // Reached only with kind 3, since createDisplay rejects other kinds before calling here.
    default: return make<CWaveform>(window);
    }
}

// Copies a record of the display's own layout over its record.
template <typename Record>
void copyRecord(Record &into, const void *from) {
    // Copies exactly sizeof(Record) bytes, so the caller's record must be at least that large and
    // laid out as this display's record.
    std::memcpy(&into, from, sizeof(Record));
}

}  // namespace

int32_t createDisplay(CPlayer &player, int16_t kind, uint32_t window) {
    // An unknown kind is answered with DJ_OK, not an error.
    if (!isPlayerFeedbackKind(kind)) return DJ_OK;
    auto &slot = player.feedback[static_cast<std::size_t>(kind)];
    // An existing display is never replaced; its slot keeps it.
    if (slot) return DJ_ERR_FEEDBACK_EXISTS;
    slot = makeDisplay(kind, window);
    return DJ_OK;
}

int32_t showDisplay(CPlayer &player, int16_t kind, bool show) {
    if (CFeedback *found = display(player, kind)) visitDisplay(*found, kind, [&](auto &d) { d.show(show); });
    return DJ_OK;
}

int32_t setDisplayWindow(CPlayer &player, int16_t kind, uint32_t window) {
    if (CFeedback *found = display(player, kind)) {
        found->window = window;
        visitDisplay(*found, kind, [](auto &d) { d.rebuild(); });
    }
    return DJ_OK;
}

void *displayConfig(CPlayer &player, int16_t kind) {
    void *record = nullptr;
    // The pointer is to the live record, usable while the display exists.
    if (CFeedback *found = display(player, kind)) visitDisplay(*found, kind, [&](auto &d) { record = &d.config; });
    return record;
}

int32_t setDisplayConfig(CPlayer &player, int16_t kind, const void *record) {
    if (record == nullptr) return DJ_ERR_RANGE;
    CFeedback *found = display(player, kind);
    // A display without a window keeps its old record, and the call still answers DJ_OK.
    if (found == nullptr || found->window == 0) return DJ_OK;
    visitDisplay(*found, kind, [&](auto &d) {
        copyRecord(d.config, record);
        // The waveform takes the record's zoom through setZoom before rebuilding; other kinds only
        // rebuild.
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, CWaveform>) d.setZoom(d.config.zoom);
        d.rebuild();
    });
    return DJ_OK;
}

int16_t waveformZoom(CPlayer &player) {
    CFeedback *found = display(player, kFeedbackWaveform);
    // The cast holds because slot 3 is filled only by makeDisplay with a CWaveform.
    return found ? static_cast<CWaveform *>(found)->config.zoom : static_cast<int16_t>(DJ_ERR_NO_FEEDBACK);
}

int32_t setWaveformZoom(CPlayer &player, int16_t zoom) {
    // The range is checked before the lookup, so a bad zoom gives DJ_ERR_RANGE even without a
    // waveform.
    if (zoom < kMinWaveformZoom || zoom > kMaxWaveformZoom) return DJ_ERR_RANGE;
    if (CFeedback *found = display(player, kFeedbackWaveform)) static_cast<CWaveform *>(found)->setZoom(zoom);
    return DJ_OK;
}

void clearDisplaysOnStop(CPlayer &player) {
    for (int16_t kind = kFeedbackVuMeter; kind <= kFeedbackWaveform; ++kind) {
        if (CFeedback *found = display(player, kind)) visitDisplay(*found, kind, [](auto &d) { d.clear(); });
    }
}

}  // namespace velmor::engine
