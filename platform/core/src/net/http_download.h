// One URL fetched by libcurl on its own thread into a DownloadBuffer: HTTP, HTTPS and FTP,
// redirects followed, "ICY 200 OK" accepted as HTTP, radio metadata cut out of the audio.
//
// Thread contract: the download thread runs the transfer and calls the listener's functions;
// any thread may read the state through the accessors (they lock) and cancel.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "download_buffer.h"
#include "velmor/platform.h"

namespace velmor::platform {

struct NetSettings {
    uint32_t connectTimeoutMs = 5000;  // to reach the server
    uint32_t readTimeoutMs = 5000;     // longest wait for the next byte once connected
    uint32_t bufferMs = 5000;          // how much of a live stream is kept ahead of the decoder
    uint32_t prebufferMs = 300;        // buffered before the stream is open and after a stall
};

struct DownloadRequest {
    std::string url;
    uint64_t offset = 0;
    bool metadata = false;  // ask for interleaved radio metadata
    NetSettings settings;
    VpDownloadProc *proc = nullptr;  // gets each piece of audio bytes and (null, 0) at the end
    void *user = nullptr;
};

// What the response said, complete once bodyStarted() or finished.
struct ResponseHeaders {
    std::vector<std::string> lines;  // status line first, without line ends
    bool icy = false;                // an "ICY" status line or icy-* headers
    int64_t contentLength = -1;      // of the body from the offset on; -1 when unknown
    uint32_t metaint = 0;            // audio bytes between metadata blocks; 0 = none
};

class HttpDownload {
public:
    // Bytes of headers a response may send before it is refused as malformed.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    // Bytes of a file that is kept whole (and so seekable once downloaded).
    static constexpr int64_t kMaxKeptFile = 256ll * 1024 * 1024;

    // Called on the download thread with each metadata block (raw text, NUL padding cut).
    using MetaListener = std::function<void(std::string block)>;
    // Called on the download thread once the transfer has ended, successfully or not.
    using EndListener = std::function<void()>;

    HttpDownload(DownloadRequest request, size_t liveCapacity, MetaListener onMeta, EndListener onEnd);
    ~HttpDownload();  // cancels and joins
    HttpDownload(const HttpDownload &) = delete;
    HttpDownload &operator=(const HttpDownload &) = delete;

    // Starts the thread; false when the transfer cannot even be set up (VP_ERROR_* in *error).
    bool start(int32_t *error);
    void cancel();
    // Cancels and waits for the thread to end.
    void stop();
    bool cancelled() const { return cancel_.load(); }
    const std::atomic<bool> &cancelFlag() const { return cancel_; }

    DownloadBuffer &buffer() { return buffer_; }
    // Waits until the body has begun or the transfer has ended; true when the body has begun.
    bool waitForBody();
    ResponseHeaders headers() const;

private:
    struct Curl;
    void run();
    size_t onHeader(const char *data, size_t size);
    size_t onBody(const uint8_t *data, size_t size);
    void beginBody();
    void onAudio(const uint8_t *data, size_t size);
    int32_t resultError(int code) const;
    bool idleTooLong() const;

    static int connectedThunk(void *self, char *, char *, int, int);
    static size_t headerThunk(char *data, size_t size, size_t count, void *self);
    static size_t bodyThunk(char *data, size_t size, size_t count, void *self);

    const DownloadRequest request_;
    MetaListener onMeta_;
    EndListener onEnd_;
    DownloadBuffer buffer_;
    std::unique_ptr<Curl> curl_;
    std::atomic<bool> cancel_{false};

    // Download thread only.
    size_t headerBytes_ = 0;
    bool headersTooLong_ = false;
    bool paused_ = false;
    bool connected_ = false;  // the request has been sent
    std::chrono::steady_clock::time_point lastByte_;
    std::unique_ptr<class IcyDemux> demux_;

    mutable std::mutex mutex_;  // guards headers_ and bodyStarted_
    std::condition_variable bodyChanged_;
    ResponseHeaders headers_;
    bool bodyStarted_ = false;

    std::thread thread_;
};

}  // namespace velmor::platform
