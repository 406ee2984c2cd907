// Toc images name their data files relative to the toc's own folder, but libcdio resolves them
// against the working directory. The toc is handed to libcdio with those names made absolute.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmor::platform::cd {

// The toc text with every relative quoted name after FILE, AUDIOFILE or DATAFILE prefixed by
// `folder`. Names are left alone when the folder holds a quote or a backslash.
std::string withAbsoluteDataFiles(const std::string &toc, const std::filesystem::path &folder);

// The toc file at `path`, rewritten as above; nullopt when it cannot be read or is too large
// to be a toc file.
std::optional<std::string> readTocWithAbsoluteDataFiles(const std::filesystem::path &path);

}  // namespace velmor::platform::cd
