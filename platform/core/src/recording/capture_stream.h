// A running capture from one device, read block by block on a recording's own thread (never a
// real-time callback, so a read may block).
#pragma once

#include <cstdint>
#include <memory>

#include "recording/capture_catalog.h"

namespace velmor::platform {

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Waits for the next `frames` frames (interleaved, the channel count it was opened with)
    // and copies them to `out`. VP_OK, or a VP_ERROR_* code once the device is gone.
    virtual int32_t read(float *out, uint32_t frames) = 0;
};

// Open and start a capture at `rate` Hz with `channels` (1 or 2) channels; null with `*error`
// set (VP_ERROR_*) on failure. One per kind of device.
std::unique_ptr<CaptureStream> openVirtualCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                                  int32_t *error);
std::unique_ptr<CaptureStream> openAlsaCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                               int32_t *error);

inline std::unique_ptr<CaptureStream> openCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                                  int32_t *error) {
    return entry.kind == CaptureKind::Virtual ? openVirtualCapture(entry, rate, channels, error)
                                              : openAlsaCapture(entry, rate, channels, error);
}

}  // namespace velmor::platform
