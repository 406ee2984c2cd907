/*
 * Wraps a DiscMedium with locking and checks: every call into the medium runs under mutex_, and
 * readAudio first refuses removed discs and ranges past the lead-out.
 */
#include "disc.h"

#include <utility>

namespace velmor::platform::cd {

Disc::Disc(TableOfContents toc, std::unique_ptr<DiscMedium> medium)
    : toc_(std::move(toc)), medium_(std::move(medium)) {}

std::string Disc::catalogueNumber() {
    std::lock_guard lock(mutex_);
    std::string number = medium_->catalogueNumber();
    // Discs without a catalogue number may report thirteen zeros.
    if (number.find_first_not_of('0') == std::string::npos) number.clear();
    return number;
}

std::string Disc::cdText() {
    std::lock_guard lock(mutex_);
    return formatCdText(medium_->cdTexts());
}

bool Disc::readAudio(int32_t first, uint32_t count, int16_t *out) {
    // The sum is taken in 64 bits so first + count cannot wrap; a range ending exactly at
    // leadOutSector is allowed.
    if (removed() || first < 0 || static_cast<int64_t>(first) + count > toc_.leadOutSector) return false;
    std::lock_guard lock(mutex_);
    return medium_->readAudio(first, count, out);
}

}  // namespace velmor::platform::cd
