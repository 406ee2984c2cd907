/*
 * Rewrites toc text so that quoted names after FILE, AUDIOFILE or DATAFILE become absolute paths
 * under the toc's folder. A single pass copies the text character by character and tracks whether
 * it is inside a quoted string (with backslash escapes) or a // comment, so keywords in either are
 * left alone. readTocWithAbsoluteDataFiles loads the file under a size cap and passes its absolute
 * parent folder to the rewriter.
 */
#include "toc_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace velmor::platform::cd {

namespace {

// Files above 1 MiB are refused from their size alone, before any reading.
constexpr std::uintmax_t kLargestToc = 1 << 20;  // real toc files are a few kilobytes
constexpr const char *kFileKeywords[] = {"AUDIOFILE", "DATAFILE", "FILE"};

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of a file keyword starting at `at` as a whole word, 0 when there is none.
size_t fileKeywordAt(const std::string &text, size_t at) {
    // A word character just before the position rejects it, so the FILE inside AUDIOFILE is not
    // matched on its own.
    if (at > 0 && isWordCharacter(text[at - 1])) return 0;
    for (const char *keyword : kFileKeywords) {
        const size_t length = std::char_traits<char>::length(keyword);
        // The keyword must also end at a non-word character or at the end of the text, so FILENAME
        // is not a match.
        if (text.compare(at, length, keyword) == 0 && (at + length == text.size() || !isWordCharacter(text[at + length])))
            return length;
    }
    return 0;
}

}  // namespace

std::string withAbsoluteDataFiles(const std::string &toc, const std::filesystem::path &folder) {
    std::string prefix = folder.string();
    // A quote or backslash in the folder would need escaping inside a toc string, so the text is
    // returned unchanged, as it is for an empty folder.
    if (prefix.empty() || prefix.find_first_of("\"\\") != std::string::npos) return toc;
    if (prefix.back() != '/') prefix += '/';

    std::string out;
    out.reserve(toc.size());
    bool inString = false;
    for (size_t i = 0; i < toc.size(); ++i) {
        const char c = toc[i];
        out += c;
        if (inString) {
            // A backslash copies the next character too, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < toc.size()) out += toc[++i];
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c == '/' && i + 1 < toc.size() && toc[i + 1] == '/') {  // comment to the end of the line
            const size_t end = std::min(toc.find('\n', i), toc.size());
            // Copies the comment up to the newline and leaves i just before it, so the loop copies
            // the newline itself; without a newline the comment runs to the end.
            out.append(toc, i + 1, end - i - 1);
            i = end - 1;
            continue;
        }
        const size_t keyword = fileKeywordAt(toc, i);
        if (keyword == 0) continue;
        // out already holds the keyword's first character, so the rest is copied and i moves onto
        // its last character.
        out.append(toc, i + 1, keyword - 1);
        i += keyword - 1;
        size_t next = i + 1;
        while (next < toc.size() && (toc[next] == ' ' || toc[next] == '\t')) out += toc[next++];
        // Only a quoted name not starting with '/' gets the prefix, placed right after the opening
        // quote: FILE "a.bin" under /music becomes FILE "/music/a.bin". The loop then resumes
        // inside the string, so escapes in the name are still honoured.
        if (next < toc.size() && toc[next] == '"' && next + 1 < toc.size() && toc[next + 1] != '/') {
            out += '"';
            out += prefix;
            i = next;
            inString = true;
        } else {
            // No quoted name follows, so scanning resumes at the first non-blank character and it
            // goes through the normal checks.
            i = next - 1;
        }
    }
    return out;
}

std::optional<std::string> readTocWithAbsoluteDataFiles(const std::filesystem::path &path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestToc) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // The folder is made absolute against the working directory, so the prefixed names no longer
    // depend on it.
    return withAbsoluteDataFiles(text.str(), std::filesystem::absolute(path, error).parent_path());
}

}  // namespace velmor::platform::cd
