// A recorder: records from one input device so that the poll thread can report its level.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "object.h"

namespace velmor::engine {

class CInput;

// Thread contract: `input` and the recording handle are written on callers' threads (under the
// inputs lock) and read by the poll thread. The poll thread reads the level and raises the
// event between beginReport() and endReport(); a stop takes the handle first and then waits for
// a report in flight, so no level of a stopped recording arrives after the stop returns.
class CRecorder : public CObject {
public:
    const char *className() const override { return "CRecorder"; }

    int16_t number = -1;
    std::atomic<CInput *> input{nullptr};  // not owned

    // Caller threads: puts `handle` (0: none) in place of the one held and returns that one,
    // once no report of it is in flight.
    uint32_t replaceHandle(uint32_t handle);

    // Poll thread: the handle to report (0: nothing to report, and no report begun).
    uint32_t beginReport();
    void endReport();

private:
    mutable std::mutex mutex_;  // guards the members below
    std::condition_variable reportDone_;
    uint32_t handle_ = 0;
    bool reporting_ = false;
    std::thread::id reporter_;
};

}  // namespace velmor::engine
