// URL streams still connecting, by the device they will play on, so that freeing the device
// ends their wait instead of leaving a thread blocked on a server.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace velmor::platform {

class UrlSource;

class PendingOpens {
public:
    // RAII registration of one open in progress.
    class Entry {
    public:
        Entry(PendingOpens &opens, UrlSource *source, int device, const void *user);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

    private:
        PendingOpens &opens_;
        UrlSource *source_;
    };

    // Ends every open for `device` with VP_ERROR_INIT.
    void cancel(int device);
    // Ends every open made with `user` (null: all) with VP_ERROR_UNKNOWN; returns how many.
    uint32_t cancelFor(const void *user);

private:
    struct Owner {
        int device;
        const void *user;
    };
    std::mutex mutex_;  // guards opens_; held while cancelling, so a source cannot go meanwhile
    std::unordered_map<UrlSource *, Owner> opens_;
};

PendingOpens &pendingOpens();

}  // namespace velmor::platform
