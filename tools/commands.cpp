/*
 * Implements each vlm command on top of the engine's C interface, each one owning an EngineSession
 * for its whole run. The file commands (info, bpm, play, render, export) follow one path: reject
 * paths that are plainly not sound files, start a session on a real, null or WAV output, add a
 * player, and load the sound locally or through the internet loader. They then apply the
 * PlayOptions, start the work, and wait on one of the session's watchers (netLoad, bpm, soundEnd,
 * exported). Every wait polls the shared interruptRequested flag, except the tempo wait, which is
 * bounded by a timeout. Engine failures are printed by engineError and become kEngineError, so
 * each command's return value is the process exit status.
 */
#include "commands.h"

#include <array>
#include <cctype>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>

#include "dj_api.h"
#include "engine_session.h"
#include "engine_text.h"

namespace velmor::vlm {

namespace {

// Passed as the second argument of every djInitOutputs call in this file.
constexpr int16_t kBufferLengthMs = 500;
// Used as the end time when only --from is given, so the sound plays from fromMs to its end; for
// example, --from 30000 becomes djPlaySoundFromTo(player, 30000, 0xFFFFFFFF).
constexpr uint32_t kToTheEnd = 0xFFFFFFFF;
// If the tempo result does not arrive within this time, printBpm gives up and returns
// kEngineError.
constexpr std::chrono::seconds kBpmTimeout{120};  // a long sound decodes its stretch first

// Loads `file` on a new player on `output` (outputs already initialised): for mixing, or an
// internet address through the internet loader (a plain sound). The player number, or the exit
// status of the failure.
struct Loaded {
    // On a failed djAddPlayer this holds the negative result of that call rather than a player
    // number; after a later load failure it holds the valid player that was added.
    int16_t player = -1;
    // kSuccess only when both adding the player and loading the sound succeeded.
    int status = kSuccess;
};

// Only these three prefixes are checked, case-sensitively; notASoundFile and loadSound treat a
// match as an address, not a path.
bool isAddress(const std::string &file) {
    return file.rfind("http://", 0) == 0 || file.rfind("https://", 0) == 0 || file.rfind("ftp://", 0) == 0;
}

// Runs in three steps: arm the netLoad watcher for this player, start the stream, then block until
// the watcher reports. The watcher's result is the load outcome, separate from the start call's
// result.
int loadFromInternet(int16_t player, const std::string &address, EngineSession &session, std::ostream &err) {
    session.netLoad().watch(player);
    if (const int32_t started = djLoadInternetStream(player, address.c_str()); started != DJ_OK)
        return engineError(err, "cannot load '" + address + "'", started);
    // wait returns false when interruptRequested is set before the load finishes, giving
    // kInterrupted with nothing printed.
    if (!session.netLoad().wait(interruptRequested())) return kInterrupted;
    if (const int32_t result = session.netLoad().result(); result != DJ_OK)
        return engineError(err, "cannot connect to '" + address + "'", result);
    return kSuccess;
}

// The player is added to `output` first, so the caller must have initialised the outputs. The file
// is then loaded through one of two loaders: the internet loader when isAddress matches, otherwise
// the mixing loader.
Loaded loadSound(const std::string &file, int16_t output, EngineSession &session, std::ostream &err) {
    const int16_t player = djAddPlayer(output);
    if (player < 0) return {player, engineError(err, "output " + std::to_string(output), player)};
    if (isAddress(file)) return {player, loadFromInternet(player, file, session, err)};
    if (const int32_t loaded = djLoadSoundForMixing(player, file.c_str()); loaded != DJ_OK)
        return {player, engineError(err, "cannot load '" + file + "'", loaded)};
    return {player, kSuccess};
}

// Options are applied in a fixed order: stretch quality, tempo, rate, pitch, equalizer bands,
// effects. The first engine refusal stops the rest and returns its exit status. Options left empty
// are not sent, so the engine keeps its own values.
int applyOptions(int16_t player, const PlayOptions &options, std::ostream &err) {
    if (options.stretchQuality)
        if (const int16_t r = djSetStretchQuality(player, *options.stretchQuality); r != DJ_OK)
            return engineError(err, "stretch quality", r);
    if (options.tempoPercent)
        if (const int16_t r = djSetTempoPerc(player, *options.tempoPercent); r != DJ_OK)
            return engineError(err, "tempo", r);
    if (options.ratePercent)
        if (const int16_t r = djSetRatePerc(player, *options.ratePercent); r != DJ_OK)
            return engineError(err, "rate", r);
    if (options.pitchSemitones)
        if (const int16_t r = djSetPitch(player, *options.pitchSemitones); r != DJ_OK)
            return engineError(err, "pitch", r);
    // Each band's number is its position in --eq, so the first band given sets band 0, the second
    // band 1, and so on.
    for (std::size_t i = 0; i < options.bands.size(); ++i) {
        const EqualizerBandOption &band = options.bands[i];
        const auto number = static_cast<int16_t>(i);
        if (const int16_t r = djSetEqualizerBandAndGain(player, number, band.frequency, band.bandwidth, band.gain, 1);
            r != DJ_OK)
            return engineError(err, "equalizer band " + std::to_string(i), r);
    }
    // `type` indexes kEffectNames directly, so every value in effects must lie within that array's
    // nine entries (0..8).
    for (const int16_t type : options.effects)
        if (const int16_t r = djSetDirectXEffect(player, type, 1); r != DJ_OK)
            return engineError(err, std::string("effect ") + kEffectNames[type], r);
    return kSuccess;
}

// Whenever either bound is given, the scale units are switched first so that both bounds are read
// as milliseconds. A missing --from starts at 0, and a missing --to plays to the end.
int startPlaying(int16_t player, const PlayOptions &options, std::ostream &err) {
    int32_t started;
    if (options.fromMs || options.toMs) {
        djSetScaleUnits(player, 0);  // milliseconds
        started = djPlaySoundFromTo(player, options.fromMs.value_or(0), options.toMs.value_or(kToTheEnd));
    } else {
        started = djPlaySound(player, 0);
    }
    return started == DJ_OK ? kSuccess : engineError(err, "play", started);
}

// Returns an empty string when the engine gives no text or reports an error. Callers use empty to
// mean the field is absent.
std::string fileString(int16_t player, int32_t index) {
    std::array<char, 512> buffer{};
    int32_t result = 0;
    const char *text = djGetFileStringInfo(player, index, buffer.data(), static_cast<int32_t>(buffer.size()), &result);
    return text && result == DJ_OK ? std::string(text) : std::string{};
}

// Only MPEG layers 1 to 3 count; the analysis-based bit rate and rate/channel paths depend on this
// test.
bool isMpeg(int32_t kind) { return kind == DJ_FILE_MP3 || kind == DJ_FILE_MP2 || kind == DJ_FILE_MP1; }
// An inclusive range test, which assumes the module kinds run contiguously from DJ_FILE_MOD to
// DJ_FILE_MO3.
bool isModule(int32_t kind) { return kind >= DJ_FILE_MOD && kind <= DJ_FILE_MO3; }

// Bit rate in bit/s: the analysed one of MPEG and wave files, else the file's average.
std::optional<int64_t> bitRate(const std::string &file, int16_t player, int32_t kind) {
    // For MPEG and wave, a zero or negative analysed value falls through to nullopt without the
    // size-based estimate.
    if (isMpeg(kind)) {
        const int32_t bits = djGetFileNumericInfo(player, 4);
        if (bits > 0) return bits;
    } else if (kind == DJ_FILE_WAVE) {
        // This value is read as bytes, hence the factor of 8 to give bit/s.
        const int32_t bytes = djGetFileNumericInfo(player, 18);
        if (bytes > 0) return static_cast<int64_t>(bytes) * 8;
    } else if (!isModule(kind)) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        const int32_t ms = djGetSoundDuration(player);
        // The average is file size times 8000 over duration in ms; for example, 4,000,000 bytes
        // over 250,000 ms gives 128,000 bit/s. Modules and a zero duration give nullopt.
        if (!error && ms > 0) return static_cast<int64_t>(size * 8000 / static_cast<uint64_t>(ms));
    }
    return std::nullopt;
}

// Rate and channels: the analysis' for MPEG and wave files, else what the platform decodes.
struct Format {
    // Zero or less means unknown; printInfo then prints no line for that value.
    int32_t rate = 0, channels = 0;
    // Filled by djGetSoundFormat; printInfo names the kind from it when djGetFileType returns a
    // negative kind.
    uint32_t platformType = 0;
};
Format formatOf(int16_t player, int32_t kind) {
    Format format;
    if (isMpeg(kind) || kind == DJ_FILE_WAVE) {
        format.rate = djGetFileNumericInfo(player, 1);
        format.channels = djGetFileNumericInfo(player, 0);
    }
    int32_t rate = 0, channels = 0;
    // The platform's rate and channels replace the analysis only when the analysis gave no
    // positive rate, which is always the case for kinds other than MPEG and wave, since those skip
    // the analysis.
    if (djGetSoundFormat(player, &rate, &channels, &format.platformType) == DJ_OK && format.rate <= 0) {
        format.rate = rate;
        format.channels = channels;
    }
    return format;
}

// The ID3v1 texts of an MPEG file. True when they name a title.
bool printMpegTags(int16_t player, std::ostream &out) {
    // The ID3v1 tag is analysed only when the engine reports one, so the string fields stay empty
    // otherwise.
    if (djIsTagAvailable(player, 0) == 1) djAnalizeId3v1Tag(player);
    static constexpr std::array<std::pair<int32_t, const char *>, 6> kFields{{
        {8, "Title"}, {9, "Artist"}, {10, "Album"}, {11, "Year"}, {12, "Comment"}, {13, "Track"}}};
    for (const auto &[index, label] : kFields)
        if (const std::string text = fileString(player, index); !text.empty()) out << label << ": " << text << '\n';
    // Genre 255 is the blank genre of a tag that names none.
    if (const std::string genre = fileString(player, 15); !genre.empty() && fileString(player, 14) != "255")
        out << "Genre: " << genre << '\n';
    // The return value tells printInfo whether to fall back on printOtherTags.
    return !fileString(player, 8).empty();
}

// Title, artist and album from the file's other tags (ID3v2, comments, MP4, APE), as the
// engine's play list reads them for its items.
void printOtherTags(const std::string &file, int16_t player, std::ostream &out) {
    // The file is added as item 0 of this player's play list only so its tags can be read. If
    // adding fails, nothing is printed.
    if (djPlayListAddItem(player, file.c_str(), 0) != DJ_OK) return;
    int32_t result = 0;
    // The Title field is printed only when it differs from the text at index 1. Every read shares
    // `result`, so each field is checked right after its own call.
    const std::string fileTitle = djPlayListGetItemStringOld(player, 0, 1, &result);
    static constexpr std::array<std::pair<int16_t, const char *>, 3> kFields{{{10, "Title"}, {11, "Artist"}, {12, "Album"}}};
    for (const auto &[index, label] : kFields) {
        const std::string text = djPlayListGetItemStringOld(player, 0, index, &result);
        if (result == DJ_OK && !text.empty() && !(index == 10 && text == fileTitle)) out << label << ": " << text << '\n';
    }
    // Removes the play list entries again, leaving the player as it was for the rest of printInfo
    // and any BPM detection.
    djPlayListRemoveItem(player, -1);
}

// The texts of a tag list (Ogg comments, a radio's headers and metadata), one line each.
void printTagList(int16_t player, int16_t kind, const char *label, std::ostream &out) {
    // The count returned is the number of entries; zero or a negative value prints nothing.
    const int32_t count = djIsTagAvailable(player, kind);
    // Capped at INT16_MAX because djGetTagString takes the entry index as int16_t.
    for (int32_t i = 0; i < count && i <= INT16_MAX; ++i) {
        int32_t result = 0;
        const char *text = djGetTagString(player, kind, static_cast<int16_t>(i), &result);
        if (text && result == DJ_OK && *text) out << label << ": " << text << '\n';
    }
}

// Prints in this order: file, kind, duration, rate, channels, bit rate, then kind-specific tags
// and the three tag lists. The player must have been analysed already.
void printInfo(const std::string &file, int16_t player, std::ostream &out) {
    const int32_t kind = djGetFileType(player);
    const Format format = formatOf(player, kind);
    const int32_t ms = djGetSoundDuration(player);
    out << "File: " << file << '\n'
        << "Kind: " << (kind >= 0 ? fileKindName(kind) : platformTypeName(format.platformType)) << '\n'
        << "Duration: " << durationText(ms) << " (" << ms << " ms)\n";
    if (format.rate > 0) out << "Sample rate: " << format.rate << " Hz\n";
    if (format.channels > 0) out << "Channels: " << format.channels << '\n';
    // Rounded to the nearest kbit/s; for example, 127,600 bit/s gives (127600 + 500) / 1000 = 128.
    // Modules print no bitrate line at all when none is known.
    if (const auto bits = bitRate(file, player, kind)) out << "Bitrate: " << (*bits + 500) / 1000 << " kbit/s\n";
    else if (!isModule(kind)) out << "Bitrate: unknown\n";
    bool titled = false;
    if (kind == DJ_FILE_WAVE) {
        if (const std::string text = fileString(player, 17); !text.empty()) out << "Format: " << text << '\n';
    } else if (isMpeg(kind)) {
        titled = printMpegTags(player, out);
    }
    if (!titled) printOtherTags(file, player, out);
    printTagList(player, DJ_TAGS_OGG_COMMENTS, "Tag", out);
    printTagList(player, DJ_TAGS_HTTP_HEADERS, "Header", out);
    printTagList(player, DJ_TAGS_STREAM_METADATA, "Metadata", out);
}

// Detects the tempo of the player's sound and prints it ("BPM: 128.50", or "BPM: none").
int printBpm(EngineSession &session, int16_t player, std::ostream &out, std::ostream &err) {
    // The watcher is armed before detection starts, and the wait is bounded by kBpmTimeout rather
    // than by the interrupt flag.
    session.bpm().watch(player);
    if (const int32_t started = djAnalyseSoundBPM(player); started != DJ_OK)
        return engineError(err, "cannot detect the tempo", started);
    const std::optional<int32_t> data = session.bpm().wait(kBpmTimeout);
    if (!data) {
        err << "vlm: the tempo detection did not finish\n";
        return kEngineError;
    }
    // A result of 0 means no tempo was found.
    const auto value = static_cast<uint32_t>(*data);
    if (value == 0) {
        out << "BPM: none\n";
        return kSuccess;
    }
    // The low 16 bits hold the whole beats and the high 16 bits the hundredths. For example,
    // 3,276,928 is 50 << 16 | 128, which prints 128.50; hundredths of 5 print as 128.05 because of
    // the padding below.
    const uint32_t whole = value & 0xFFFFu, hundredths = value >> 16;
    out << "BPM: " << whole << '.' << (hundredths < 10 ? "0" : "") << hundredths << '\n';
    return kSuccess;
}

// Why `file` cannot be a sound file, said plainly, or nothing when it may be one.
std::optional<std::string> notASoundFile(const std::string &file) {
    // Addresses skip the filesystem checks entirely.
    if (isAddress(file)) return std::nullopt;  // the internet loader reports what fails there
    std::error_code error;
    // The error_code overload does not throw; an unreadable or missing path gives a status for
    // which exists() is false.
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) return "no such file '" + file + "'";
    if (std::filesystem::is_directory(status)) return "'" + file + "' is a folder, not a sound file";
    std::string extension = std::filesystem::path(file).extension().string();
    // Lowercased, so ".M3U" and ".PLS" are caught too.
    for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".m3u" || extension == ".m3u8" || extension == ".pls")
        return "'" + file + "' is a play list, not a sound file";
    return std::nullopt;
}

}  // namespace

// Prints a failed engine call and gives the exit status for it.
int engineError(std::ostream &err, const std::string &what, int32_t code) {
    // The error line carries the engine's own text and its numeric code; callers return the value
    // as their exit status.
    err << "vlm: " << what << ": " << djGetErrorText(code) << " (dj result " << code << ")\n";
    return kEngineError;
}

int platformMissing(std::ostream &err) {
    err << "vlm: the engine could not start: the audio platform cannot be loaded\n";
    return kEngineError;
}

// A function-local static, so every caller shares one flag. It is created on first use, with
// thread-safe initialisation in C++11 and later.
std::atomic<bool> &interruptRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

// Needs a started session but no initialised outputs. Each output's number is printed, with an
// empty description when the engine returns none or reports an error.
int runDevices(std::ostream &out, std::ostream &err) {
    EngineSession session;
    if (!session.started()) return platformMissing(err);
    const int16_t count = djGetOutputsCount();
    if (count <= 0) out << "No output devices.\n";
    for (int16_t output = 0; output < count; ++output) {
        int32_t error = 0;
        const char *description = djGetOutputDesc(output, &error);
        out << output << ": " << (description && error == DJ_OK ? description : "") << '\n';
    }
    return kSuccess;
}

// The path is checked before any engine start, so a missing file or folder gives a plain message
// without the audio platform being loaded.
int runInfo(const std::string &file, bool showBpm, std::ostream &out, std::ostream &err) {
    if (const auto why = notASoundFile(file)) {
        err << "vlm: " << *why << '\n';
        return kEngineError;
    }
    // A player needs an output; a silent virtual one spares the sound hardware.
    EngineSession session("null");
    if (!session.started()) return platformMissing(err);
    // Player 0 goes on the null output; automatic tempo detection is turned off so a tempo is
    // detected only when --bpm asks for it.
    djInitOutputs(0, kBufferLengthMs);
    djSetAutomaticBPM(0);
    const Loaded loaded = loadSound(file, 0, session, err);
    if (loaded.status != kSuccess) return loaded.status;
    // Without this analysis, printInfo's numeric and string fields have no values to read.
    if (const int32_t analysed = djAnalyzeFile(loaded.player); analysed != DJ_OK)
        return engineError(err, "cannot analyse '" + file + "'", analysed);
    printInfo(file, loaded.player, out);
    return showBpm ? printBpm(session, loaded.player, out, err) : kSuccess;
}

int runBpm(const std::string &file, std::ostream &out, std::ostream &err) {
    EngineSession session("null");
    if (!session.started()) return platformMissing(err);
    djInitOutputs(0, kBufferLengthMs);
    djSetAutomaticBPM(0);  // one detection, the one asked for below
    const Loaded loaded = loadSound(file, 0, session, err);
    if (loaded.status != kSuccess) return loaded.status;
    return printBpm(session, loaded.player, out, err);
}

int runPlay(const CommandLine &line, std::ostream &out, std::ostream &err) {
    const bool render = line.command == Command::Render;
    // Output 0 is then the WAV writer: virtual outputs are listed before the real ones.
    EngineSession session(render ? std::optional<std::string>("wav:" + line.renderPath) : std::nullopt);
    if (!session.started()) return platformMissing(err);
    djInitOutputs(0, kBufferLengthMs);
    const Loaded loaded = loadSound(line.file, render ? 0 : line.play.output, session, err);
    if (loaded.status != kSuccess) return loaded.status;
    if (const int status = applyOptions(loaded.player, line.play, err); status != kSuccess) return status;
    // Armed before playback starts; the wait ends either at the sound's end or when
    // interruptRequested is set.
    session.soundEnd().watch(loaded.player);
    if (const int status = startPlaying(loaded.player, line.play, err); status != kSuccess) return status;
    if (!session.soundEnd().wait(interruptRequested())) {
        // On interrupt the sound is stopped explicitly before returning kInterrupted.
        djStopSound(loaded.player);
        out << "Stopped.\n";
        return kInterrupted;
    }
    return kSuccess;
}

int runExport(const CommandLine &line, std::ostream &out, std::ostream &err) {
    if (const auto why = notASoundFile(line.file)) {
        err << "vlm: " << *why << '\n';
        return kEngineError;
    }
    EngineSession session("null");  // a player needs an output; nothing is played on it
    if (!session.started()) return platformMissing(err);
    djInitOutputs(0, kBufferLengthMs);
    djSetAutomaticBPM(0);
    const Loaded loaded = loadSound(line.file, 0, session, err);
    if (loaded.status != kSuccess) return loaded.status;
    if (const int status = applyOptions(loaded.player, line.play, err); status != kSuccess) return status;
    session.exported().watch(loaded.player);
    // Times above INT32_MAX are clamped to it, because djExportSound takes signed values. A
    // missing bound is passed as 0.
    const auto from = static_cast<int32_t>(std::min<uint32_t>(line.play.fromMs.value_or(0), INT32_MAX));
    const auto to = static_cast<int32_t>(std::min<uint32_t>(line.play.toMs.value_or(0), INT32_MAX));
    if (const int32_t started = djExportSound(loaded.player, line.renderPath.c_str(), from, to, line.exportFormat);
        started != DJ_OK)
        return engineError(err, "cannot export to '" + line.renderPath + "'", started);
    // nullopt means the wait was interrupted; otherwise it holds the engine's export result, which
    // can still be a failure.
    const std::optional<int32_t> result = session.exported().wait(interruptRequested());
    if (!result) {
        // Cancels the running export before reporting the stop.
        djCancelExport(loaded.player);
        out << "Stopped.\n";
        return kInterrupted;
    }
    if (*result != DJ_OK) return engineError(err, "cannot export to '" + line.renderPath + "'", *result);
    out << "Wrote " << line.renderPath << '\n';
    return kSuccess;
}

// A parse failure prints the parser's message with a hint and returns kBadUsage without starting
// any engine. Play and Render share runPlay, which tells them apart by line.command.
int runCommand(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
    const ParseResult parsed = parseCommandLine(arguments);
    if (!parsed.commandLine) {
        err << "vlm: " << parsed.error << "\nTry 'vlm --help'.\n";
        return kBadUsage;
    }
    const CommandLine &line = *parsed.commandLine;
    switch (line.command) {
    case Command::Help: out << usageText(); return kSuccess;
    case Command::Devices: return runDevices(out, err);
    case Command::Info: return runInfo(line.file, line.showBpm, out, err);
    case Command::Bpm: return runBpm(line.file, out, err);
    case Command::Play:
    case Command::Render: return runPlay(line, out, err);
    case Command::Export: return runExport(line, out, err);
    case Command::Inputs: return runInputs(out, err);
    case Command::Levels: return runLevels(line, out, err);
    case Command::Mixers: return runMixers(out, err);
    }
    // Reached only for a Command value outside the enumerators listed.
    return kBadUsage;
}

}  // namespace velmor::vlm
