/*
 * Keeps one stream per drive: claimStream atomically turns streaming_ from false to true, and the
 * StreamClaim's destructor turns it back.
 */
#include "drive.h"

namespace velmor::platform::cd {

StreamClaim &StreamClaim::operator=(StreamClaim &&other) noexcept {
    if (this != &other) {
        // The old claim moves into a local whose destruction frees this drive.
        StreamClaim old(std::move(*this));
        drive_ = std::move(other.drive_);
    }
    return *this;
}

StreamClaim::~StreamClaim() {
    if (drive_) drive_->streaming_.store(false, std::memory_order_release);
}

std::optional<StreamClaim> Drive::claimStream() {
    bool expected = false;
    if (!streaming_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return std::nullopt;
    return StreamClaim(shared_from_this());
}

}  // namespace velmor::platform::cd
