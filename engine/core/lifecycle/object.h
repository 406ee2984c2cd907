// The base of every engine object kept in the engine's lists, and the lists themselves.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmor::engine {

// Every engine class reports its class name (the engine's run-time class information).
class CObject {
public:
    virtual ~CObject() = default;
    virtual const char *className() const = 0;

protected:
    CObject() = default;
    CObject(const CObject &) = default;
    CObject &operator=(const CObject &) = default;
};

// Sole ownership of an object whose class may be incomplete where the owner is declared or
// destroyed: the deleter is fixed where the object is made (makeOwned), with the class complete.
// Lets the engine's lists and the player own objects of classes that other folders define.
// A default-constructed Owned is empty.
template <typename T>
struct OwnedDeleter {
    void (*destroy)(T *) = nullptr;
    void operator()(T *object) const {
        if (destroy) destroy(object);
    }
};

template <typename T>
using Owned = std::unique_ptr<T, OwnedDeleter<T>>;

template <typename T, typename... Args>
Owned<T> makeOwned(Args &&...args) {
    return Owned<T>(new T(std::forward<Args>(args)...), OwnedDeleter<T>{[](T *object) { delete object; }});
}

// An ordered list that owns its objects; an object's number is its position. Objects are only
// appended while the engine runs (the mixer list is also replaced as a whole), so a pointer
// from at() stays valid until clear() or replaceAll(), which only djExit and the mixer
// enumeration call.
//
// Thread contract: every member may be called from any thread; the list's own lock guards the
// vector only, never the objects, and is never held while an object's code runs.
template <typename T>
class ObjectList {
public:
    // Appends and returns the new object's number.
    std::size_t append(Owned<T> object) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(object));
        return items_.size() - 1;
    }

    // Makes the object with its future number (make(number) -> Owned<T>) and appends it, in one
    // step under the list's lock, so the number an object is made with is its position. `make`
    // must be short and must not touch this list. Returns the number.
    template <typename Make>
    std::size_t appendMade(Make make) {
        std::lock_guard lock(mutex_);
        items_.push_back(make(items_.size()));
        return items_.size() - 1;
    }

    // The object at `number`, or null for a number outside the list.
    T *at(std::ptrdiff_t number) const {
        std::lock_guard lock(mutex_);
        if (number < 0 || static_cast<std::size_t>(number) >= items_.size()) return nullptr;
        return items_[static_cast<std::size_t>(number)].get();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    // A copy of the object pointers, for walking the list without holding its lock.
    std::vector<T *> snapshot() const {
        std::lock_guard lock(mutex_);
        std::vector<T *> objects;
        objects.reserve(items_.size());
        for (const auto &item : items_) objects.push_back(item.get());
        return objects;
    }

    // Empties the list; the objects are destroyed after the lock is released, in list order.
    void clear() { replaceAll({}); }

    // Puts `objects` in place of the list's contents (the old objects are destroyed after the
    // lock is released).
    void replaceAll(std::vector<Owned<T>> objects) {
        {
            std::lock_guard lock(mutex_);
            items_.swap(objects);
        }
        for (auto &object : objects) object.reset();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Owned<T>> items_;
};

}  // namespace velmor::engine
