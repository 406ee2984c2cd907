// The players' exports: per player at most one job, a worker that renders the player's sound
// (export_stream.h) into a file (export_file.h) faster than real time and raises
// DJ_EVENT_EXPORT_PROGRESS and DJ_EVENT_EXPORT_FINISHED.
//
// Thread contract: any thread, with no engine lock held (a start opens files, a cancel joins a
// worker, whose events callback may be calling into the engine). The registry has a lock of its
// own, never held while a worker is joined or an event is raised.
#pragma once

#include <cstdint>
#include <string>

#include "export_stream.h"

namespace velmor::engine {

class CPlayer;

// The player's part of an export, read under the player's lock: 0 with `settings` filled, or
// DJ_ERR_NO_SOUND / DJ_ERR_NOT_AVAILABLE (a sound without a file of its own).
int32_t exportSettingsOf(const CPlayer &player, int32_t fromMs, int32_t toMs, ExportSettings &settings);

// Opens the sound and the file and starts the worker: 0, or the result codes of djExportSound.
int32_t startExport(int16_t number, const std::string &path, int32_t format, const ExportSettings &settings);

// Cancels the player's export and waits for its worker (unless called on that worker): 0, or
// DJ_ERR_NOT_AVAILABLE when none was running. The worker raises its end event.
int32_t cancelExport(int16_t number);

}  // namespace velmor::engine
