#include "pending_opens.h"

#include "url_source.h"

namespace velmor::platform {

PendingOpens &pendingOpens() {
    static PendingOpens instance;
    return instance;
}

PendingOpens::Entry::Entry(PendingOpens &opens, UrlSource *source, int device) : opens_(opens), source_(source) {
    std::lock_guard lock(opens_.mutex_);
    opens_.opens_[source] = device;
}

PendingOpens::Entry::~Entry() {
    std::lock_guard lock(opens_.mutex_);
    opens_.opens_.erase(source_);
}

void PendingOpens::cancel(int device) {
    std::lock_guard lock(mutex_);
    for (const auto &[source, owner] : opens_)
        if (owner == device) source->cancel(VP_ERROR_INIT);
}

}  // namespace velmor::platform
