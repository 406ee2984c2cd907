/*
 * Maps a back end kind to its table; the no-sound and null devices share the clocked null table.
 */
#include "backends/backend.h"

namespace velmor::platform {

const BackendOps &backendFor(BackendKind kind) {
    switch (kind) {
    case BackendKind::Wav: return clockedWavOps;
    case BackendKind::Alsa: return alsaOps;
    case BackendKind::NoSound:
    case BackendKind::Null: break;
    }
    return clockedNullOps;
}

}  // namespace velmor::platform
