// libcdio reports problems through a process-wide log handler that prints to stderr by default.
// The library reports failures through its error codes instead, so that output is dropped.
#pragma once

namespace velmor::platform::cd {

// Installs the silent handler once; safe to call from any thread, any number of times.
void silenceCdioLog();

}  // namespace velmor::platform::cd
