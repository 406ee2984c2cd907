// One recording: a capture stream read on its own thread into a history of recent frames (for
// levels) and, when the caller gave one, handed to its callback as 16-bit samples.
//
// Thread contract: the recording thread owns the stream and writes the history; any thread reads
// the level and the state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "history.h"
#include "recording/capture_stream.h"
#include "velmor/platform.h"

namespace velmor::platform {

struct RecordingFormat {
    uint32_t rate;
    uint32_t channels;
    uint32_t flags;
    VpRecordProc *proc;
    void *user;
};

class Recording {
public:
    Recording(VpHandle handle, int device, std::unique_ptr<CaptureStream> stream, const RecordingFormat &format);
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    VpHandle handle() const { return handle_; }
    int device() const { return device_; }
    const RecordingFormat &format() const { return format_; }
    // False once the device failed or the callback asked to stop.
    bool running() const { return !ended_.load(); }
    // Peaks of the last 20 ms: left in the low 16 bits, right in the high, 0..32768.
    uint32_t level() const;
    // Ends the recording and releases the device; returns once the thread has ended. Any
    // thread but the recording's own may call it, as often as it likes.
    void stop();

private:
    void run();
    bool deliver(const float *frames, uint32_t count);

    const VpHandle handle_;
    const int device_;
    const RecordingFormat format_;
    std::unique_ptr<CaptureStream> stream_;
    History history_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> ended_{false};
    std::mutex stopMutex_;  // serialises stop()
    std::thread thread_;
};

}  // namespace velmor::platform
