/*
 * Installs, once per process via a once_flag, a libcdio log handler that drops every message.
 */
#include "cdio_quiet.h"

#include <cdio/logging.h>

#include <mutex>

namespace velmor::platform::cd {

namespace {
void dropMessage(cdio_log_level_t, const char[]) {}
}  // namespace

void silenceCdioLog() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(dropMessage); });
}

}  // namespace velmor::platform::cd
