/*
 * Turns cue sheet text into a CueSheet. parseCueSheet strips a UTF-8 byte order mark, cuts the
 * text into LF or CRLF lines, splits each line into words and feeds every non-empty line to one
 * Parser. The Parser dispatches on the upper-cased first word and builds files, tracks and texts
 * in sheet order. TRACK binds to the last FILE seen, while INDEX, PREGAP, POSTGAP, ISRC and later
 * CD-TEXT bind to the last TRACK. Any refused line or bad quote fails the whole sheet, and finish
 * then requires at least one track and an INDEX 01 in each.
 */
#include "cue_sheet.h"

#include <algorithm>
#include <cctype>

namespace velmor::platform::cd {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    // Goes through unsigned char because std::toupper is undefined for negative values, which
    // bytes above 0x7F give where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Splits a line into words; a word in double quotes may hold spaces. Nullopt for an
// unterminated quote.
std::optional<std::vector<std::string>> words(std::string_view line) {
    std::vector<std::string> out;
    size_t at = 0;
    // Each pass skips spaces and tabs, then takes one word; FILE "My Disc.bin" BINARY gives three
    // words, the middle one without its quotes. A closing quote ends a word even with no space
    // after it, and "" gives an empty word.
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) return out;
        if (line[at] == '"') {
            const size_t end = line.find('"', at + 1);
            if (end == std::string_view::npos) return std::nullopt;
            out.emplace_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            out.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
}

// "mm:ss:ff" in sectors (75 per second).
std::optional<uint32_t> parseTime(std::string_view text) {
    uint32_t parts[3] = {0, 0, 0};
    size_t part = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c == ':') {
            // A colon with no digits before it, as in 1::2, or a fourth part fails; digits counts
            // per part and restarts at each colon.
            if (digits == 0 || ++part > 2) return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 4) {
            parts[part] = parts[part] * 10 + static_cast<uint32_t>(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // Exactly three parts are needed, the last one non-empty, with seconds below 60 and frames
    // below 75; 01:02:03 gives (1 * 60 + 2) * 75 + 3 = 4653 sectors.
    if (part != 2 || digits == 0 || parts[1] >= 60 || parts[2] >= 75) return std::nullopt;
    return (parts[0] * 60 + parts[1]) * 75 + parts[2];
}

std::optional<int> parseNumber(std::string_view text, int largest) {
    // At most three digits, so value stays small before the comparison with largest; leading zeros
    // are accepted, 007 gives 7.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= largest ? std::optional<int>(value) : std::nullopt;
}

struct TrackMode {
    const char *name;
    bool audio;
    uint32_t sectorBytes;
};

constexpr TrackMode kTrackModes[] = {
    {"AUDIO", true, 2352},       {"MODE1/2352", false, 2352}, {"MODE2/2352", false, 2352},
    {"MODE1/2048", false, 2048}, {"MODE2/2336", false, 2336}, {"CDI/2352", false, 2352},
    {"CDI/2336", false, 2336},
};

bool isCdTextKey(const std::string &keyword) {
    static const char *const kKeys[] = {"TITLE", "PERFORMER", "SONGWRITER", "COMPOSER", "ARRANGER", "MESSAGE", "GENRE",
                                        "UPC_EAN"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char *key) { return keyword == key; });
}

class Parser {
public:
    bool line(const std::vector<std::string> &args) {
        // args is never empty here, because parseCueSheet passes only lines with at least one
        // word; keywords match in any case, arguments keep theirs.
        const std::string keyword = upper(args[0]);
        if (keyword == "FILE") return file(args);
        if (keyword == "TRACK") return track(args);
        if (keyword == "INDEX") return index(args);
        if (keyword == "PREGAP" || keyword == "POSTGAP") return gap(keyword, args);
        if (keyword == "CATALOG") return catalogue(args);
        if (keyword == "ISRC") return isrc(args);
        if (isCdTextKey(keyword)) return text(keyword, args);
        return true;  // REM, FLAGS, CDTEXTFILE and the like say nothing about the audio
    }

    std::optional<CueSheet> finish() {
        if (sheet_.tracks.empty()) return std::nullopt;
        for (size_t i = 0; i < sheet_.tracks.size(); ++i)
            if (!hasIndex1_[i]) return std::nullopt;
        return std::move(sheet_);
    }

private:
    CueTrack *current() { return sheet_.tracks.empty() ? nullptr : &sheet_.tracks.back(); }

    bool file(const std::vector<std::string> &args) {
        if (args.size() < 3) return false;
        CueFile file;
        file.name = args[1];
        // Backslash separators become '/', so such names can be used as paths relative to the
        // cue's folder.
        std::replace(file.name.begin(), file.name.end(), '\\', '/');
        const std::string kind = upper(args[2]);
        if (kind == "BINARY") file.kind = CueFileKind::Binary;
        else if (kind == "MOTOROLA") file.kind = CueFileKind::Motorola;
        else if (kind == "WAVE") file.kind = CueFileKind::Wave;
        else return false;  // compressed audio files are not read here
        if (file.name.empty()) return false;
        sheet_.files.push_back(std::move(file));
        return true;
    }

    bool track(const std::vector<std::string> &args) {
        // A TRACK before any FILE fails; the track belongs to the file named last.
        if (args.size() < 3 || sheet_.files.empty()) return false;
        const std::optional<int> number = parseNumber(args[1], 99);
        // Numbers must rise strictly from track to track within 1..99 but may skip; 1, 2, 5 is
        // accepted and 2, 2 is not.
        if (!number || *number < 1 || (current() && *number <= current()->number)) return false;
        const std::string mode = upper(args[2]);
        const auto found = std::find_if(std::begin(kTrackModes), std::end(kTrackModes),
                                        [&](const TrackMode &m) { return mode == m.name; });
        if (found == std::end(kTrackModes)) return false;
        CueTrack track;
        track.number = *number;
        track.file = sheet_.files.size() - 1;
        track.audio = found->audio;
        track.sectorBytes = found->sectorBytes;
        sheet_.tracks.push_back(std::move(track));
        hasIndex1_.push_back(false);
        return true;
    }

    bool index(const std::vector<std::string> &args) {
        CueTrack *track = current();
        if (args.size() < 3 || track == nullptr) return false;
        const std::optional<int> number = parseNumber(args[1], 99);
        const std::optional<uint32_t> time = parseTime(args[2]);
        if (!number || !time) return false;
        if (track->file != sheet_.files.size() - 1) {
            // A FILE between a track's indexes (gaps kept with the previous file): the part
            // in the previous file stays at the end of the previous track.
            track->file = sheet_.files.size() - 1;
            track->index0.reset();
        }
        // Index numbers 2..99 are accepted and dropped; a repeated INDEX 00 or 01 overwrites the
        // earlier time.
        if (*number == 0) track->index0 = *time;
        if (*number == 1) {
            track->index1 = *time;
            hasIndex1_.back() = true;
        }
        return true;
    }

    bool gap(const std::string &keyword, const std::vector<std::string> &args) {
        CueTrack *track = current();
        const std::optional<uint32_t> time = args.size() >= 2 ? parseTime(args[1]) : std::nullopt;
        if (track == nullptr || !time) return false;
        (keyword == "PREGAP" ? track->pregap : track->postgap) = *time;
        return true;
    }

    bool catalogue(const std::vector<std::string> &args) {
        if (args.size() < 2) return false;
        sheet_.catalogue = args[1];
        return true;
    }

    bool isrc(const std::vector<std::string> &args) {
        if (args.size() < 2 || current() == nullptr) return false;
        current()->texts["ISRC"] = args[1];
        return true;
    }

    bool text(const std::string &key, const std::vector<std::string> &args) {
        if (args.size() < 2) return false;
        (current() != nullptr ? current()->texts : sheet_.texts)[key] = args[1];
        return true;
    }

    CueSheet sheet_;
    std::vector<bool> hasIndex1_;
};

}  // namespace

std::optional<CueSheet> parseCueSheet(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
    Parser parser;
    while (!text.empty()) {
        // find gives npos for a last line without a newline; min turns that into the line's full
        // length, and the removal below then empties text so the loop ends.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::optional<std::vector<std::string>> args = words(line);
        if (!args) return std::nullopt;
        // Blank or whitespace-only lines give no words and are skipped.
        if (!args->empty() && !parser.line(*args)) return std::nullopt;
    }
    return parser.finish();
}

}  // namespace velmor::platform::cd
