// Exports: a player's sound written into a file, and the cancel of that.
#include "dj_api.h"
#include "export_file.h"
#include "playback_api_shim.h"
#include "sound_export.h"

#include <string>

using namespace velmor::engine;

extern "C" {

DJ_API int32_t djExportSound(int16_t player, const char *path, int32_t fromMs, int32_t toMs, int32_t format) {
    if (!path || !*path || !ExportFile::knownFormat(format) || fromMs < 0 || (toMs > 0 && toMs <= fromMs))
        return DJ_ERR_RANGE;
    ExportSettings settings;
    const int32_t taken = withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return exportSettingsOf(p, fromMs, toMs, settings);
    });
    if (taken != DJ_OK) return taken;
    // Without the player's lock: the sound and the file are opened, a finished worker joined.
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return startExport(player, path, format, settings); });
}

DJ_API int32_t djCancelExport(int16_t player) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] {
        if (!lookupPlayer(player)) return int32_t{DJ_ERR_NO_PLAYER};
        return cancelExport(player);
    });
}

}  // extern "C"
