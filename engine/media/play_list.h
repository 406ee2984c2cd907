// CPlayList: a player's play list. The items, their play order (sequential or shuffled), the
// position in that order, and the M3U/PLS files.
//
// Thread contract: every member may be called from any thread (the caller's, the poll thread
// at the end of a sound, a loader thread); the list's own mutex guards all of its state and is
// never held while a probe, a load or an event runs.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "object.h"
#include "play_list_item.h"

namespace velmor::engine {

// Opens an item to learn its duration and ID3v1 block.
using ItemProbe = std::function<ItemProbeResult(const std::string &path)>;

// Results of advance() that are no item number.
enum AdvanceResult : int32_t {
    kAdvanceEndLooped = -1,  // the end was passed with loop on: the next advance starts again
    kAdvanceEndStopped = -2, // the end was passed with loop off
    kAdvanceNoItems = -3,
};

class CPlayList : public CObject {
public:
    // Positions and counts are 16-bit at the interface: the list holds at most this many items.
    static constexpr int32_t kMaxItems = 32767;

    CPlayList() = default;
    const char *className() const override { return "CPlayList"; }

    // Empties the list, stores `extendedInfo` and reads the file as M3U or PLS by its
    // extension. 0, or -7 (list left empty).
    int32_t load(const std::string &path, int16_t extendedInfo, const ItemProbe &probe);
    // Format 0 M3U, 1 PLS. 0, or -8.
    int32_t save(const std::string &path, int16_t format) const;
    // Inserts before `position` (appends when it is not below the count). 0, or -2.
    int32_t addItem(const std::string &path, int32_t position, const ItemProbe &probe);
    // Removes item `item`, or all items for -1. 0, -3 for an item not below the count; another
    // negative number changes nothing.
    int32_t removeItem(int32_t item);
    // 0, -9 (from) or -10 (to).
    int32_t moveItem(int32_t from, int32_t to);
    int32_t count() const;
    // The item's text (see CPlayListItem::text); empty for an item out of range.
    std::string itemText(int32_t item, int32_t kind, bool oldForm) const;
    std::optional<std::string> itemPath(int32_t item) const;
    // The item's measured duration in ms; -1 when unmeasured or for an item out of range.
    int32_t itemDurationMs(int32_t item) const;

    void setLoop(bool on);
    void setShuffle(bool on);  // also rebuilds the play order
    void setForMixing(bool on);
    void setFaderManaged(bool on);
    bool loop() const;
    bool shuffle() const;
    bool forMixing() const;
    bool faderManaged() const;
    int16_t extendedInfo() const;

    int16_t position() const;
    void setPosition(int16_t value);
    // Moves the position back by two (to -1 from 0 or -1): the next advance gives the previous item.
    void stepBack();
    // The play order: item numbers 0..count-1, permuted when shuffling; position becomes -1.
    void rebuildOrder();
    std::vector<int16_t> order() const;
    // The next item number of the play order, or an AdvanceResult.
    int32_t advance();
    // The item number at the current position, or -1 before the first item.
    int32_t currentItem() const;

private:
    void rebuildOrderLocked();
    void restorePositionAfterEdit(int32_t position);
    std::unique_ptr<CPlayListItem> makeItem(const std::string &path, const ItemProbe &probe) const;

    mutable std::mutex mutex_;
    int16_t position_ = -1;
    bool loop_ = false;
    bool shuffle_ = false;
    bool forMixing_ = false;
    bool faderManaged_ = false;
    std::vector<std::unique_ptr<CPlayListItem>> items_;
    int16_t extendedInfo_ = 1;
    std::vector<int16_t> order_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace velmor::engine
