// Replacing a file's content safely: a new file is written beside it and renamed over it.
//
// A failed write keeps the old content, and a symbolic link in the file's place is itself
// replaced, never followed (a link planted in a shared folder cannot redirect the write).
#pragma once

#include <string>

namespace velmor::host {

// False (and nothing changed) when the folder takes no new file, the content cannot be written,
// or what is in the file's place is neither a regular file nor a link (a folder, a FIFO, a
// device). A replaced file keeps its permissions.
bool replaceFile(const std::string &path, const std::string &content);

}  // namespace velmor::host
