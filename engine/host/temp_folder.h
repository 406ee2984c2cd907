// The system's temporary folder and private folders made in it.
#pragma once

#include <string>

namespace velmor::engine {

// $TMPDIR when it names an absolute folder, else /tmp (no trailing slash).
std::string temporaryFolder();

// A new folder "<temporary folder>/<prefix>XXXXXX" made with mkdtemp (mode 0700, only this
// user can enter it). Empty on failure.
std::string makePrivateFolder(const std::string &prefix);

}  // namespace velmor::engine
