/*
 * Keeps one process-wide, locked map from each connecting UrlSource to its device and user; Entry
 * adds and removes a source around its open, and the cancel calls walk the map.
 */
#include "pending_opens.h"

#include "url_source.h"

namespace velmor::platform {

PendingOpens &pendingOpens() {
    static PendingOpens instance;
    return instance;
}

// A second Entry for the same source overwrites the first one's owner, and the destructor of
// either one removes it.
PendingOpens::Entry::Entry(PendingOpens &opens, UrlSource *source, int device, const void *user)
    : opens_(opens), source_(source) {
    std::lock_guard lock(opens_.mutex_);
    opens_.opens_[source] = {device, user};
}

PendingOpens::Entry::~Entry() {
    std::lock_guard lock(opens_.mutex_);
    opens_.opens_.erase(source_);
}

void PendingOpens::cancel(int device) {
    std::lock_guard lock(mutex_);
    for (const auto &[source, owner] : opens_)
        if (owner.device == device) source->cancel(VP_ERROR_INIT);
}

uint32_t PendingOpens::cancelFor(const void *user) {
    std::lock_guard lock(mutex_);
    uint32_t count = 0;
    for (const auto &[source, owner] : opens_) {
        if (user && owner.user != user) continue;
        source->cancel(VP_ERROR_UNKNOWN);
        ++count;
    }
    return count;
}

}  // namespace velmor::platform
