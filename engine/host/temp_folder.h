// The system's temporary folder and private folders made in it.
#pragma once

#include <string>

namespace velmor::engine {

// $TMPDIR when it names an absolute folder, else /tmp (no trailing slash).
std::string temporaryFolder();

// A new folder "<temporary folder>/<prefix>XXXXXX" made with mkdtemp (mode 0700, only this
// user can enter it). Empty on failure.
std::string makePrivateFolder(const std::string &prefix);

// True when no other user can rename, remove or add entries in `folder` nor in any folder above
// it: each belongs to this user or to the system, and is either closed to writing by others or
// sticky (where only an entry's owner may rename or remove it).
bool isSafeParentFolder(const std::string &folder);

}  // namespace velmor::engine
