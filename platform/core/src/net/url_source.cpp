#include "url_source.h"

#include <algorithm>
#include <cstring>

#include "icy_metadata.h"

namespace velmor::platform {

namespace {

// Live streams keep this much unread at most: the buffer length at a high bit rate (320 kb/s).
constexpr size_t kLiveBytesPerMs = 40;
constexpr size_t kMinLiveBytes = 256 * 1024;
constexpr uint64_t kMinResumeBytes = 4096;
constexpr size_t kOpeningBite = 1024;
// Metadata lists kept alive for pointers handed out earlier.
constexpr size_t kMetadataKept = 256;

std::vector<char> textList(const std::vector<std::string> &texts) {
    std::vector<char> list;
    for (const auto &text : texts) {
        list.insert(list.end(), text.begin(), text.end());
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

}  // namespace

UrlSource::UrlSource(DownloadRequest request) : request_(std::move(request)) {
    const size_t live = std::max(kMinLiveBytes, request_.settings.bufferMs * kLiveBytesPerMs);
    download_ = std::make_unique<HttpDownload>(
        request_, live, [this](std::string block) { onMetadata(std::move(block)); }, [this] { onDownloadEnd(); });
}

UrlSource::~UrlSource() {
    // The download thread calls back into this object until it has ended.
    download_->stop();
}

void UrlSource::cancel(int32_t error) {
    cancelError_.store(error);
    download_->cancel();
}

int32_t UrlSource::open() {
    int32_t error = VP_OK;
    if (!download_->start(&error)) return error;
    const auto failure = [this] {
        const int32_t cancelled = cancelError_.load();
        if (cancelled) return cancelled;
        const int32_t error = download_->buffer().error();
        return error != VP_OK ? error : VP_ERROR_FILEFORM;  // ended before there was any sound
    };
    if (!download_->waitForBody()) return failure();
    headers_ = download_->headers();
    if (!headers_.lines.empty()) {
        httpTags_ = textList(headers_.lines);
        if (headers_.icy) icyTags_ = httpTags_;
    }
    error = openDecoder();
    if (error != VP_OK) return cancelError_.load() ? cancelError_.load() : error;
    // Pre-buffer: the decoder's share of it has gone into the probe already.
    const uint64_t perSecond = decoder_->bytesPerSecond();
    resumeBytes_ = std::max<uint64_t>(kMinResumeBytes, perSecond * request_.settings.prebufferMs / 1000);
    auto &buffer = download_->buffer();
    while (!buffer.waitFor(resumeBytes_, DownloadBuffer::Clock::now() + std::chrono::milliseconds(100),
                           download_->cancelFlag())) {
        if (cancelError_.load()) return cancelError_.load();
        if (buffer.finished()) break;
    }
    if (buffer.finished() && buffer.error() != VP_OK && buffer.unread() == 0) return failure();
    opening_.store(false);
    return VP_OK;
}

int32_t UrlSource::openDecoder() {
    auto &buffer = download_->buffer();
    uint8_t magic[4] = {};
    while (!buffer.waitFor(sizeof magic, DownloadBuffer::Clock::now() + std::chrono::milliseconds(100),
                           download_->cancelFlag()))
        if (buffer.finished() || download_->cancelled()) break;
    const bool ogg = buffer.peek(magic, sizeof magic) == sizeof magic && std::memcmp(magic, "OggS", 4) == 0;
    int32_t error = VP_ERROR_FILEFORM;
    decoder_ = ogg ? openVorbisStream(*this, &error) : openMpegStream(*this, headers_.contentLength, &error);
    return decoder_ ? VP_OK : error;
}

// While opening, waits for bytes (the download's own time limits end the wait); afterwards
// takes only what is there, so the decoder thread never blocks on the network.
size_t UrlSource::take(uint8_t *out, size_t size) {
    auto &buffer = download_->buffer();
    if (opening_.load()) {
        while (!buffer.waitFor(1, DownloadBuffer::Clock::now() + std::chrono::milliseconds(100),
                               download_->cancelFlag()))
            if (buffer.finished() || download_->cancelled()) return 0;
        // Small bites while recognising the format: what the decoder has not taken yet is the
        // pre-buffer.
        size = std::min(size, kOpeningBite);
    }
    return buffer.read(out, size);
}

int64_t UrlSource::read(float *out, int64_t frames) {
    auto &buffer = download_->buffer();
    if (stalled_.load()) {
        if (!buffer.finished() && buffer.unread() < resumeBytes_) return 0;
        stalled_.store(false);
    }
    const int64_t got = decoder_->decode(out, frames);
    if (got != 0) return got;
    if (buffer.finished() && buffer.unread() == 0) return 0;  // the end
    stalled_.store(true);
    return 0;
}

bool UrlSource::keptWhole() const {
    const auto &buffer = download_->buffer();
    return buffer.finished() && buffer.error() == VP_OK && headers_.metaint == 0 && headers_.contentLength >= 0 &&
           headers_.contentLength <= HttpDownload::kMaxKeptFile && request_.offset == 0;
}

bool UrlSource::seek(uint64_t frame) {
    uint64_t inputOffset = 0;
    if (!keptWhole() || !decoder_->seek(frame, &inputOffset)) return false;
    stalled_.store(false);
    return download_->buffer().seek(inputOffset);
}

int64_t UrlSource::lengthFrames() const {
    // A live stream has no length; a file's is the decoder's estimate from the file size.
    return headers_.contentLength >= 0 && headers_.metaint == 0 ? decoder_->lengthFrames() : -1;
}

const char *UrlSource::tags(uint32_t type) const {
    switch (type) {
    case VP_TAG_HTTP: return httpTags_.empty() ? nullptr : httpTags_.data();
    case VP_TAG_ICY: return icyTags_.empty() ? nullptr : icyTags_.data();
    case VP_TAG_META: {
        std::lock_guard lock(notifyMutex_);
        return metadata_.empty() ? nullptr : metadata_.back().data();
    }
    default: return decoder_->tags(type);
    }
}

void UrlSource::onMetadata(std::string block) {
    const auto fields = icyFields(block);
    if (fields.empty()) return;
    {
        std::lock_guard lock(notifyMutex_);
        auto list = textList(fields);
        if (!metadata_.empty() && metadata_.back() == list) return;  // no change
        metadata_.push_back(std::move(list));
        if (metadata_.size() > kMetadataKept) metadata_.pop_front();
    }
    notify(VP_SYNC_META);
}

bool UrlSource::downloaded() const {
    const auto &buffer = download_->buffer();
    return buffer.finished() && buffer.error() == VP_OK;
}

void UrlSource::onDownloadEnd() {
    if (downloaded()) notify(VP_SYNC_DOWNLOAD);
}

void UrlSource::setNotifier(Notifier notifier) {
    std::lock_guard lock(notifyMutex_);
    notifier_ = std::move(notifier);
}

void UrlSource::notify(uint32_t syncType) {
    std::lock_guard lock(notifyMutex_);
    if (notifier_) notifier_(syncType);
}

}  // namespace velmor::platform
