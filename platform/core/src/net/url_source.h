// A URL stream as a channel Source: a download thread fills a buffer that a stream decoder
// reads. Reports itself stalled while the buffer has run dry and until it holds the
// pre-buffer again; seeks only a file that has been downloaded whole.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "http_download.h"
#include "stream_decoder.h"
#include "velmor/source.h"

namespace velmor::platform {

class UrlSource final : public Source, private ByteFeed {
public:
    // Where the source reports its syncs (VP_SYNC_META, VP_SYNC_DOWNLOAD) once it has a channel.
    using Notifier = std::function<void(uint32_t syncType)>;

    explicit UrlSource(DownloadRequest request);
    ~UrlSource() override;
    UrlSource(const UrlSource &) = delete;
    UrlSource &operator=(const UrlSource &) = delete;

    // Connects, recognises the format and fills the pre-buffer; blocks until then. VP_OK or the
    // VP_ERROR_* that ended it.
    int32_t open();
    // Ends an open() in progress (from another thread); it returns `error`.
    void cancel(int32_t error);
    // The error cancel() gave, or VP_OK.
    int32_t cancelledWith() const { return cancelError_.load(); }
    void setNotifier(Notifier notifier);

    uint32_t sampleRate() const override { return decoder_->sampleRate(); }
    uint32_t channelCount() const override { return decoder_->channelCount(); }
    uint32_t channelType() const override { return decoder_->channelType(); }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;
    int64_t lengthFrames() const override;
    const char *tags(uint32_t type) const override;
    bool stalled() const override { return stalled_.load(); }
    bool downloaded() const override;

private:
    size_t take(uint8_t *out, size_t size) override;
    int32_t openDecoder();
    bool keptWhole() const;
    void onMetadata(std::string block);
    void onDownloadEnd();
    void notify(uint32_t syncType);

    DownloadRequest request_;
    std::unique_ptr<StreamDecoder> decoder_;
    ResponseHeaders headers_;
    std::vector<char> httpTags_, icyTags_;
    uint64_t resumeBytes_ = 0;
    std::atomic<bool> stalled_{false};
    std::atomic<bool> opening_{true};
    std::atomic<int32_t> cancelError_{0};

    mutable std::mutex notifyMutex_;  // guards the members below
    Notifier notifier_;
    // Every metadata list received, the newest last: a pointer handed out stays valid.
    std::deque<std::vector<char>> metadata_;

    std::unique_ptr<HttpDownload> download_;  // last: its thread goes before anything it calls
};

}  // namespace velmor::platform
