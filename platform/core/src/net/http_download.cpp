/*
 * Runs one libcurl transfer on a thread of its own. start() sets up the easy and multi handles and
 * launches run(), which drives curl until the transfer ends, is cancelled or stalls, and pauses it
 * while the buffer lacks room. Curl's callbacks come back through the static thunks: onHeader
 * gathers each response's header lines, and the first body chunk calls beginBody, which picks the
 * buffer's mode and builds the metadata demuxer. From then on every audio run reaches the
 * DownloadBuffer and the request's proc. Other threads lock mutex_ to read headers_ and
 * bodyStarted_, wait in waitForBody, or cancel, which wakes curl's poll and every waiter.
 */
#include "http_download.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "icy_metadata.h"

namespace velmor::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;
constexpr int kPollMs = 50;

void initialiseCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so all downloads share one call, made by whichever
    // starts first.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string &text, const char *prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The value of a "Name: value" header line when its name is `name` (any case).
bool headerValue(const std::string &line, const char *name, std::string *value) {
    const size_t length = std::strlen(name);
    // The name must be followed directly by ':' and leading spaces or tabs are skipped, so
    // "icy-metaint: 16000" yields "16000" and "icy-metaint:" yields an empty value.
    if (line.size() <= length || line[length] != ':' || strncasecmp(line.c_str(), name, length) != 0) return false;
    const size_t start = line.find_first_not_of(" \t", length + 1);
    *value = start == std::string::npos ? std::string() : line.substr(start);
    return true;
}

uint32_t parseMetaint(const std::string &value) {
    char *end = nullptr;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    // A block interval outside this range is nonsense; such a stream is played without metadata.
    return end != value.c_str() && parsed > 0 && parsed <= 1024 * 1024 ? static_cast<uint32_t>(parsed) : 0;
}

}  // namespace

// Owns the handles and the header list, so an early return from start() or the end of the download
// frees them in one place; the easy handle is detached from the multi handle before either is
// cleaned up.
struct HttpDownload::Curl {
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    curl_slist *headers = nullptr;
    ~Curl() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

HttpDownload::HttpDownload(DownloadRequest request, size_t liveCapacity, MetaListener onMeta, EndListener onEnd)
    : request_(std::move(request)), onMeta_(std::move(onMeta)), onEnd_(std::move(onEnd)), buffer_(liveCapacity) {}

HttpDownload::~HttpDownload() { stop(); }

void HttpDownload::stop() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

void HttpDownload::cancel() {
    // The flag is set before curl is woken, so run() sees it as soon as curl_multi_poll returns.
    cancel_.store(true);
    {
        std::lock_guard lock(mutex_);
        if (curl_ && curl_->multi) curl_multi_wakeup(curl_->multi);
    }
    bodyChanged_.notify_all();
    // Readers blocked in DownloadBuffer::waitFor or in waitForBody check the flag once woken.
    buffer_.wake();
}

bool HttpDownload::start(int32_t *error) {
    initialiseCurlOnce();
    auto curl = std::make_unique<Curl>();
    curl->easy = curl_easy_init();
    curl->multi = curl_multi_init();
    if (!curl->easy || !curl->multi) {
        *error = VP_ERROR_MEM;
        return false;
    }
    CURL *easy = curl->easy;
    const auto &settings = request_.settings;
    curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velmor/1.0");
    if (std::getenv("VELMOR_PLATFORM_LOG")) curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    // Radio servers answer "ICY 200 OK" instead of an HTTP status line.
    curl->headers = curl_slist_append(nullptr, "ICY 200 OK");
    curl_easy_setopt(easy, CURLOPT_HTTP200ALIASES, curl->headers);
    if (request_.metadata) {
        curl_slist *sent = curl_slist_append(nullptr, "Icy-MetaData: 1");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, sent);
        curl->headers->next = sent;  // freed with the aliases
    }
    // The usual variable names a certificate file to trust instead of the system's store.
    if (const char *caFile = std::getenv("SSL_CERT_FILE"); caFile && *caFile)
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile);
    if (request_.offset) curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(request_.offset));
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpDownload::connectedThunk);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpDownload::headerThunk);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpDownload::bodyThunk);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (curl_multi_add_handle(curl->multi, easy) != CURLM_OK) {
        *error = VP_ERROR_MEM;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        curl_ = std::move(curl);
    }
    lastByte_ = Clock::now();
    // Started only after curl_ is in place, because run() reads curl_ without taking the lock.
    thread_ = std::thread([this] { run(); });
    return true;
}

bool HttpDownload::idleTooLong() const {
    // Reaching the server has its own limit in curl; the read limit counts from then on.
    return connected_ && !paused_ &&
           Clock::now() - lastByte_ > std::chrono::milliseconds(request_.settings.readTimeoutMs);
}

int HttpDownload::connectedThunk(void *self, char *, char *, int, int) {
    auto *download = static_cast<HttpDownload *>(self);
    download->connected_ = true;
    download->lastByte_ = Clock::now();
    return CURL_PREREQFUNC_OK;
}

void HttpDownload::run() {
    CURLM *multi = curl_->multi;
    CURL *easy = curl_->easy;
    int32_t error = VP_OK;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        // With nothing left running, the one transfer is over; its CURLMSG_DONE result becomes the
        // VP_ error, and a missing message counts as unknown.
        if (!running) {
            int left = 0;
            const CURLMsg *message = curl_multi_info_read(multi, &left);
            error = message && message->msg == CURLMSG_DONE ? resultError(message->data.result) : VP_ERROR_UNKNOWN;
            break;
        }
        if (cancel_.load()) {
            error = VP_ERROR_UNKNOWN;
            break;
        }
        // Waiting for CURL_MAX_WRITE_SIZE of room, the largest chunk curl normally hands to
        // onBody, keeps the next delivery from pausing again at once; lastByte_ is reset so that
        // the pause does not count as idle time.
        if (paused_ && buffer_.space() >= CURL_MAX_WRITE_SIZE) {
            paused_ = false;
            lastByte_ = Clock::now();
            curl_easy_pause(easy, CURLPAUSE_CONT);
            continue;
        }
        if (idleTooLong()) {
            error = VP_ERROR_TIMEOUT;
            break;
        }
        // Returns on socket activity, after kPollMs, or when cancel() calls curl_multi_wakeup.
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // The (null, 0) call tells the request's proc that no more bytes will come, whatever the
    // outcome.
    if (request_.proc) request_.proc(nullptr, 0, request_.user);
    buffer_.finish(error);
    {
        std::lock_guard lock(mutex_);
        // A successful transfer that never called onBody still counts as having a body, so
        // waitForBody returns true and the reader finds an empty, finished buffer.
        if (!bodyStarted_ && error == VP_OK) bodyStarted_ = true;  // an empty body
    }
    bodyChanged_.notify_all();
    if (onEnd_) onEnd_();
}

int32_t HttpDownload::resultError(int code) const {
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK: return VP_OK;
    case CURLE_OPERATION_TIMEDOUT: return VP_ERROR_TIMEOUT;
    // Returning 0 from onHeader or onBody also ends in CURLE_WRITE_ERROR; only the header limit
    // turns it into a malformed reply, while a cancel stays unknown.
    case CURLE_WRITE_ERROR: return headersTooLong_ ? VP_ERROR_FILEFORM : VP_ERROR_UNKNOWN;
    case CURLE_OUT_OF_MEMORY: return VP_ERROR_MEM;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_RANGE_ERROR:
    case CURLE_BAD_DOWNLOAD_RESUME: return VP_ERROR_FILEOPEN;
    case CURLE_WEIRD_SERVER_REPLY: return VP_ERROR_FILEFORM;
    default: return VP_ERROR_NONET;  // no connection, refused, reset, TLS failed
    }
}

size_t HttpDownload::headerThunk(char *data, size_t size, size_t count, void *self) {
    return static_cast<HttpDownload *>(self)->onHeader(data, size * count);
}

size_t HttpDownload::bodyThunk(char *data, size_t size, size_t count, void *self) {
    return static_cast<HttpDownload *>(self)->onBody(reinterpret_cast<const uint8_t *>(data), size * count);
}

size_t HttpDownload::onHeader(const char *data, size_t size) {
    lastByte_ = Clock::now();
    headerBytes_ += size;
    // The count restarts at each status line, so the limit is measured per response; going past it
    // makes curl fail with CURLE_WRITE_ERROR.
    if (headerBytes_ > kMaxHeaderBytes) {
        headersTooLong_ = true;
        return 0;  // aborts the transfer
    }
    if (cancel_.load()) return 0;
    if (startsWithNoCase(request_.url, "ftp")) return size;  // server replies, not headers
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::lock_guard lock(mutex_);
    // A new status line begins a new response (after a redirect or an interim answer).
    if (startsWithNoCase(line, "HTTP/") || startsWithNoCase(line, "ICY ")) {
        // Headers from an earlier redirect or interim answer are dropped, so headers_ describes
        // the latest response.
        headers_ = ResponseHeaders{};
        headers_.icy = startsWithNoCase(line, "ICY ");
        headerBytes_ = size;
    }
    if (line.empty()) return size;
    std::string value;
    if (headerValue(line, "icy-metaint", &value)) headers_.metaint = parseMetaint(value);
    if (startsWithNoCase(line, "icy-")) headers_.icy = true;
    headers_.lines.push_back(std::move(line));
    return size;
}

void HttpDownload::beginBody() {
    curl_off_t length = -1;
    // Asked on the first body chunk, when the final response's headers are all in; curl gives -1
    // when the length is unknown.
    curl_easy_getinfo(curl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    uint32_t metaint = 0;
    {
        std::lock_guard lock(mutex_);
        headers_.contentLength = length;
        // Without the Icy-MetaData request header, any icy-metaint the server sent is ignored and
        // every body byte is treated as audio.
        if (!request_.metadata) headers_.metaint = 0;
        metaint = headers_.metaint;
    }
    // A file is kept whole only when nothing is cut out of it, its length is known and it is at
    // most kMaxKeptFile: a 4 MB file with metaint 0 is kept, while a radio stream with no length
    // keeps only liveCapacity unread bytes.
    buffer_.keepAll(metaint == 0 && length >= 0 && length <= kMaxKeptFile);
    demux_ = std::make_unique<IcyDemux>(
        metaint, [this](const uint8_t *audio, size_t bytes) { onAudio(audio, bytes); },
        [this](std::string block) {
            if (onMeta_) onMeta_(std::move(block));
        });
    {
        std::lock_guard lock(mutex_);
        // Set only after keepAll and demux_ are done, so a reader woken here sees the buffer in
        // its final mode.
        bodyStarted_ = true;
    }
    bodyChanged_.notify_all();
}

size_t HttpDownload::onBody(const uint8_t *data, size_t size) {
    if (cancel_.load()) return 0;
    if (!demux_) beginBody();
    // A full live buffer pauses the transfer; curl hands the same bytes over again later.
    if (buffer_.space() < size) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    lastByte_ = Clock::now();
    // The demuxer passes audio runs to onAudio and metadata blocks to onMeta_, both on this
    // thread.
    demux_->feed(data, size);
    return size;
}

void HttpDownload::onAudio(const uint8_t *data, size_t size) {
    buffer_.write(data, size);
    if (request_.proc) request_.proc(data, static_cast<uint32_t>(size), request_.user);
}

bool HttpDownload::waitForBody() {
    std::unique_lock lock(mutex_);
    // Also ends when the buffer is finished or on cancel; the result is false unless the body has
    // begun and no cancel came.
    bodyChanged_.wait(lock, [&] { return bodyStarted_ || buffer_.finished() || cancel_.load(); });
    return bodyStarted_ && !cancel_.load();
}

ResponseHeaders HttpDownload::headers() const {
    std::lock_guard lock(mutex_);
    return headers_;
}

}  // namespace velmor::platform
