#include "recorder.h"

namespace velmor::engine {

uint32_t CRecorder::replaceHandle(uint32_t handle) {
    std::unique_lock lock(mutex_);
    const uint32_t taken = handle_;
    handle_ = handle;
    // The events callback may stop the recorder from inside its report: nothing to wait for then.
    if (reporter_ != std::this_thread::get_id()) reportDone_.wait(lock, [this] { return !reporting_; });
    return taken;
}

uint32_t CRecorder::beginReport() {
    std::lock_guard lock(mutex_);
    if (handle_ == 0) return 0;
    reporting_ = true;
    reporter_ = std::this_thread::get_id();
    return handle_;
}

void CRecorder::endReport() {
    {
        std::lock_guard lock(mutex_);
        reporting_ = false;
        reporter_ = {};
    }
    reportDone_.notify_all();
}

}  // namespace velmor::engine
