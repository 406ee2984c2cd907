#include "message_handler.h"

#include <atomic>
#include <cstdio>

namespace velmor::engine {

namespace {
std::atomic<DjMessageHandler> installedHandler{nullptr};
}

DjMessageHandler setMessageHandler(DjMessageHandler handler) {
    return installedHandler.exchange(handler, std::memory_order_acq_rel);
}

int32_t showMessage(const char *caption, const char *text, int32_t buttons) {
    if (const DjMessageHandler handler = installedHandler.load(std::memory_order_acquire)) {
        return handler(caption, text, buttons) != 0 ? 1 : 0;
    }
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    // Without a person to ask, a question is answered No; a plain message is acknowledged.
    return buttons == DJ_MESSAGE_YES_NO ? 0 : 1;
}

}  // namespace velmor::engine
