// URL streams: HTTP, HTTPS and FTP files and radio streams.
#include "config.h"
#include "exports/lookup.h"
#include "pending_opens.h"
#include "url_source.h"

using namespace velmor::platform;

namespace {

NetSettings currentNetSettings() {
    // Each network setting is loaded separately when the stream is created, so later config
    // changes do not reach this stream's request.
    const Config &settings = config();
    return {settings.netTimeoutMs.load(), settings.netReadTimeoutMs.load(), settings.netBufferMs.load(),
            settings.netPrebufferMs.load()};
}

}  // namespace

extern "C" {

VP_EXPORT VpHandle BASS_StreamCreateURL(const char *url, uint32_t offset, uint32_t flags, VpDownloadProc *proc,
                                        void *user) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        // A null or empty URL fails with VP_ERROR_FILEOPEN before anything else is tried.
        if (!url || !*url) return fail<VpHandle>(VP_ERROR_FILEOPEN, 0);
        int device = -1;
        // Decoding streams play on no device and keep -1. Others need the current device, and
        // without one currentDevice has already set VP_ERROR_INIT.
        if (!(flags & VP_STREAM_DECODE)) {
            auto current = currentDevice();
            if (!current) return 0;
            device = current->number();
        }
        DownloadRequest request{url, offset, (flags & VP_STREAM_META) != 0, currentNetSettings(), proc, user};
        auto source = std::make_unique<UrlSource>(std::move(request));
        int32_t error = VP_OK;
        {
            // The stream stays listed as pending only for this scope, so VP_CancelStreamURL with
            // the same `user` can reach it while open blocks.
            PendingOpens::Entry pending(pendingOpens(), source.get(), device, user);
            error = source->open();
        }
        if (error == VP_OK) error = source->cancelledWith();  // cancelled just as it opened
        if (error != VP_OK) return fail<VpHandle>(error, 0);
        // A raw pointer is kept because ownership moves into makeChannel. It is used only when a
        // handle came back.
        UrlSource *stream = source.get();
        const VpHandle handle = makeChannel(std::move(source), flags);
        // The notifier captures the handle by value and posts each notification type to the
        // runtime as an event for that handle.
        if (handle) stream->setNotifier([handle](uint32_t type) { runtime().post({handle, type, 0}); });
        return handle;
    });
}

VP_EXPORT uint32_t VP_CancelStreamURL(void *user) {
    return guarded<uint32_t>(0, [&] { return succeed(pendingOpens().cancelFor(user)); });
}

}  // extern "C"
