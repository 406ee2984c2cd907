/*
 * Keeps a player's play list behind one mutex. Loading and adding build items, and probe them,
 * outside the lock, then swap or insert them under it. Every edit rebuilds the play order, which
 * resets the position, and then restores a position clamped to the new count. advance walks
 * position_ through order_ and reports the end, or an empty list, as an AdvanceResult; stepBack
 * and setPosition move the same position.
 */
#include "play_list.h"

#include <utility>

#include "dj_api.h"
#include "play_list_files.h"
#include "play_list_paths.h"

namespace velmor::engine {

// URL items, and calls made without a probe, take applyNoProbe.
std::unique_ptr<CPlayListItem> CPlayList::makeItem(const std::string &path, const ItemProbe &probe) const {
    auto item = std::make_unique<CPlayListItem>(path);
    // extendedInfo_ is read by the caller under the lock and passed through `probe` being set.
    if (probe && !item->isUrl)
        item->applyProbe(probe(path));
    else
        item->applyNoProbe();
    return item;
}

int32_t CPlayList::load(const std::string &given, int16_t extendedInfo, const ItemProbe &probe) {
    {
        // The list is emptied first, so any failure below returns with no items and position -1.
        std::lock_guard lock(mutex_);
        items_.clear();
        position_ = -1;
        extendedInfo_ = extendedInfo;
    }
    const auto path = media::listFilePath(given);
    if (!path) return DJ_ERR_LIST_LOAD;
    std::optional<std::vector<std::string>> paths;
    switch (media::listFormatOf(*path)) {
    case media::ListFormat::M3u: paths = media::readM3u(*path); break;
    case media::ListFormat::Pls: paths = media::readPls(*path); break;
    case media::ListFormat::Unknown: return DJ_ERR_LIST_LOAD;
    }
    if (!paths) return DJ_ERR_LIST_LOAD;
    // Entries beyond kMaxItems are dropped so that item numbers fit the 16-bit interface.
    if (paths->size() > static_cast<size_t>(kMaxItems)) paths->resize(kMaxItems);
    std::vector<std::unique_ptr<CPlayListItem>> loaded;
    loaded.reserve(paths->size());
    // Items are made, and probed when extendedInfo is non-zero, without holding the lock, since a
    // probe opens files through the platform.
    for (const auto &itemPath : *paths) loaded.push_back(makeItem(itemPath, extendedInfo ? probe : ItemProbe{}));
    std::lock_guard lock(mutex_);
    items_ = std::move(loaded);
    rebuildOrderLocked();
    return DJ_OK;
}

int32_t CPlayList::save(const std::string &given, int16_t format) const {
    if (format != 0 && format != 1) return DJ_ERR_LIST_SAVE;
    const auto path = media::listFilePath(given);
    if (!path) return DJ_ERR_LIST_SAVE;
    std::vector<std::string> paths;
    std::vector<media::PlsEntry> entries;
    {
        // Takes a snapshot under the lock, and the file is written after the lock is released. PLS
        // entries fall back to the file title when an item has no title.
        std::lock_guard lock(mutex_);
        for (const auto &item : items_) {
            paths.push_back(item->path);
            entries.push_back({item->path, item->title.empty() ? item->fileTitle : item->title, item->durationMs});
        }
    }
    const bool ok = format == 0 ? media::writeM3u(*path, paths) : media::writePls(*path, entries);
    return ok ? DJ_OK : DJ_ERR_LIST_SAVE;
}

int32_t CPlayList::addItem(const std::string &path, int32_t position, const ItemProbe &probe) {
    if (position < 0) return DJ_ERR_MEMORY;
    bool probing = false;
    {
        std::lock_guard lock(mutex_);
        probing = extendedInfo_ != 0;
    }
    auto item = makeItem(path, probing ? probe : ItemProbe{});
    std::lock_guard lock(mutex_);
    // The capacity check comes after the probe, under the lock, because the list may have grown in
    // the meantime.
    if (items_.size() >= static_cast<size_t>(kMaxItems)) return DJ_ERR_MEMORY;
    const auto count = static_cast<int32_t>(items_.size());
    const int32_t at = position < count ? position : count;
    int32_t kept = position_;
    // Keeps the position on the same entry: with position 3, inserting at 2 makes it 4, while
    // inserting at 5 leaves it 3.
    if (kept != -1 && at <= kept) ++kept;
    items_.insert(items_.begin() + at, std::move(item));
    restorePositionAfterEdit(kept);
    return DJ_OK;
}

int32_t CPlayList::removeItem(int32_t item) {
    std::unique_ptr<CPlayListItem> removed;
    std::vector<std::unique_ptr<CPlayListItem>> all;
    // Because they are declared before the lock, `removed` and `all` are destroyed after it is
    // released, so items are freed outside the lock.
    std::lock_guard lock(mutex_);
    if (item == -1) {
        all.swap(items_);
        position_ = -1;
        return DJ_OK;
    }
    if (item < 0) return DJ_OK;
    if (item >= static_cast<int32_t>(items_.size())) return DJ_ERR_RANGE;
    int32_t kept = position_;
    // Removing an item at or before the position moves the position back one: with position 3,
    // removing item 1 gives 2. Removing the last item leaves the position clamped.
    if (kept != -1 && item <= kept) --kept;
    removed = std::move(items_[static_cast<size_t>(item)]);
    items_.erase(items_.begin() + item);
    restorePositionAfterEdit(kept);
    return DJ_OK;
}

int32_t CPlayList::moveItem(int32_t from, int32_t to) {
    std::lock_guard lock(mutex_);
    const auto count = static_cast<int32_t>(items_.size());
    if (from < 0 || from >= count) return DJ_ERR_LIST_ITEM;
    if (to < 0 || to >= count) return DJ_ERR_LIST_DEST;
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    // The position keeps its number and does not follow the moved item.
    items_.insert(items_.begin() + std::min(to, count - 1), std::move(item));
    restorePositionAfterEdit(position_);
    return DJ_OK;
}

int32_t CPlayList::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(items_.size());
}

std::string CPlayList::itemText(int32_t item, int32_t kind, bool oldForm) const {
    std::lock_guard lock(mutex_);
    if (item < 0 || item >= static_cast<int32_t>(items_.size())) return {};
    return items_[static_cast<size_t>(item)]->text(kind, oldForm);
}

int32_t CPlayList::itemDurationMs(int32_t item) const {
    std::lock_guard lock(mutex_);
    if (item < 0 || static_cast<std::size_t>(item) >= items_.size()) return -1;
    return items_[static_cast<std::size_t>(item)]->durationMs;
}

std::optional<std::string> CPlayList::itemPath(int32_t item) const {
    std::lock_guard lock(mutex_);
    if (item < 0 || item >= static_cast<int32_t>(items_.size())) return std::nullopt;
    return items_[static_cast<size_t>(item)]->path;
}

void CPlayList::setLoop(bool on) {
    std::lock_guard lock(mutex_);
    loop_ = on;
}

void CPlayList::setShuffle(bool on) {
    std::lock_guard lock(mutex_);
    shuffle_ = on;
    rebuildOrderLocked();
}

void CPlayList::setForMixing(bool on) {
    std::lock_guard lock(mutex_);
    forMixing_ = on;
}

void CPlayList::setFaderManaged(bool on) {
    std::lock_guard lock(mutex_);
    faderManaged_ = on;
}

bool CPlayList::loop() const {
    std::lock_guard lock(mutex_);
    return loop_;
}

bool CPlayList::shuffle() const {
    std::lock_guard lock(mutex_);
    return shuffle_;
}

bool CPlayList::forMixing() const {
    std::lock_guard lock(mutex_);
    return forMixing_;
}

bool CPlayList::faderManaged() const {
    std::lock_guard lock(mutex_);
    return faderManaged_;
}

int16_t CPlayList::extendedInfo() const {
    std::lock_guard lock(mutex_);
    return extendedInfo_;
}

int16_t CPlayList::position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

void CPlayList::setPosition(int16_t value) {
    std::lock_guard lock(mutex_);
    position_ = value;
}

void CPlayList::stepBack() {
    std::lock_guard lock(mutex_);
    // Example: position 3 becomes 1, so the next advance yields order entry 2; position 1 becomes
    // -1, and the next advance yields entry 0.
    position_ = position_ <= 0 ? int16_t{-1} : static_cast<int16_t>(position_ - 2 < -1 ? -1 : position_ - 2);
}

void CPlayList::rebuildOrder() {
    std::lock_guard lock(mutex_);
    rebuildOrderLocked();
}

void CPlayList::rebuildOrderLocked() {
    if (items_.empty()) return;
    const auto count = static_cast<int16_t>(items_.size());
    order_.resize(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) order_[static_cast<size_t>(i)] = i;
    if (shuffle_) {
        // Each entry swaps with a strictly earlier one, so every item gets a new place.
        for (int16_t k = 1; k < count; ++k) {
            std::uniform_int_distribution<int> earlier(0, k - 1);
            std::swap(order_[static_cast<size_t>(k)], order_[static_cast<size_t>(earlier(random_))]);
        }
    }
    // Any rebuild makes the next advance start at the first order entry.
    position_ = -1;
}

void CPlayList::restorePositionAfterEdit(int32_t position) {
    rebuildOrderLocked();
    const auto count = static_cast<int32_t>(items_.size());
    // Clamps the position to -1..count-1, so an empty list gives -1.
    position_ = static_cast<int16_t>(position < -1 ? -1 : (position >= count ? count - 1 : position));
}

std::vector<int16_t> CPlayList::order() const {
    std::lock_guard lock(mutex_);
    return order_;
}

int32_t CPlayList::advance() {
    std::lock_guard lock(mutex_);
    const auto count = static_cast<int32_t>(items_.size());
    if (count == 0) return kAdvanceNoItems;
    // With 3 items the position goes 0, 1, 2. The fourth call makes it 3, resets it to -1 and
    // reports the end, so the next call starts at entry 0 again.
    ++position_;
    if (position_ < count && static_cast<size_t>(position_) < order_.size()) return order_[static_cast<size_t>(position_)];
    position_ = -1;
    return loop_ ? kAdvanceEndLooped : kAdvanceEndStopped;
}

int32_t CPlayList::currentItem() const {
    std::lock_guard lock(mutex_);
    if (position_ < 0 || static_cast<size_t>(position_) >= order_.size()) return -1;
    return order_[static_cast<size_t>(position_)];
}

}  // namespace velmor::engine
