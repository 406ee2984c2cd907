// vlm inputs, levels and mixers: the engine's input devices and recorders, and the sound-card
// mixers.
#include <chrono>
#include <string>
#include <thread>

#include "commands.h"
#include "dj_api.h"
#include "engine_session.h"

namespace velmor::vlm {

namespace {

using Clock = std::chrono::steady_clock;

// The bar is 30 characters wide and is redrawn every 50 ms.
constexpr int kMeterWidth = 30;
constexpr auto kMeterPeriod = std::chrono::milliseconds(50);

// A negative level means the engine has no value, shown as "n/a".
std::string percentText(int32_t value) { return value < 0 ? "n/a" : std::to_string(value) + "%"; }

// One side of the meter: a bar and the peak in percent of full scale.
std::string meterSide(const char *label, int32_t level) {
    // Scales 0..32767 to 0..30 characters, truncating: 16384 × 30 / 32767 = 15, and 8192 × 30 /
    // 32767 = 7.
    const int filled = static_cast<int>(static_cast<int64_t>(level) * kMeterWidth / 32767);
    std::string bar(static_cast<size_t>(kMeterWidth), '.');
    bar.replace(0, static_cast<size_t>(filled), static_cast<size_t>(filled), '#');
    // Rounds to the nearest percent by adding half of 32767: (8192 × 100 + 16383) / 32767 = 25.
    const int64_t percent = (static_cast<int64_t>(level) * 100 + 16383) / 32767;
    std::string text = std::to_string(percent);
    // The percent is padded to three places so the R side stays in the same column: "50" becomes "
    // 50".
    return std::string(label) + " [" + bar + "] " + std::string(3 - std::min<size_t>(3, text.size()), ' ') + text + "%";
}

void printInput(int16_t input, std::ostream &out) {
    int32_t error = 0;
    const char *description = djGetInputDesc(input, &error);
    // The description is printed only when the engine reports DJ_OK.
    out << input << ": " << (error == DJ_OK ? description : "(not available)") << '\n';
    const int16_t lines = djGetInputChannelsCount(input);
    // The line matching the default channel is marked "(on)".
    const int16_t on = djGetInputChannelDefault(input);
    for (int16_t line = 0; line < lines; ++line) {
        const char *name = djGetInputChannelDesc(input, line, &error);
        out << "   line " << line << ": " << (error == DJ_OK ? name : "") << ", level "
            << percentText(djGetInputChannelLevel(input, line)) << (line == on ? " (on)" : "") << '\n';
    }
}

// Shows the meter until the time is up or the user interrupts; true when interrupted.
bool showMeter(const LevelWatch &levels, std::optional<uint32_t> seconds, std::ostream &out) {
    // With no --seconds the end is the largest time point, so only Ctrl-C stops the loop.
    const auto end = seconds ? Clock::now() + std::chrono::seconds(*seconds) : Clock::time_point::max();
    while (Clock::now() < end) {
        if (interruptRequested().load()) return true;
        std::this_thread::sleep_for(kMeterPeriod);
        // Nothing is drawn until the watch has received at least one level.
        if (levels.count() == 0) continue;
        const int32_t level = levels.level();
        // The left peak is in the low 16 bits and the right peak in the high 16 bits.
        out << '\r' << meterSide("L", level & 0xFFFF) << "  " << meterSide("R", level >> 16) << std::flush;
    }
    return false;
}

}  // namespace

int runInputs(std::ostream &out, std::ostream &err) {
    EngineSession session;
    if (!session.started()) return platformMissing(err);
    // Inputs are initialised before they are counted or described.
    djInitInputs();
    const int16_t count = djGetInputsCount();
    if (count <= 0) out << "No input devices.\n";
    for (int16_t input = 0; input < count; ++input) printInput(input, out);
    return kSuccess;
}

int runLevels(const CommandLine &line, std::ostream &out, std::ostream &err) {
    EngineSession session;
    if (!session.started()) return platformMissing(err);
    djInitInputs();
    // A negative result is the engine's error code, not a recorder.
    const int16_t recorder = djAddRecorder(line.input);
    if (recorder < 0) return engineError(err, "input " + std::to_string(line.input), recorder);
    // The watch is set up before recording starts.
    session.levels().watch(recorder);
    if (const int16_t started = djRecorderStart(recorder); started != DJ_OK)
        return engineError(err, "cannot record from input " + std::to_string(line.input), started);
    const bool interrupted = showMeter(session.levels(), line.levelSeconds, out);
    // The recorder is stopped whether the meter ended by time or by Ctrl-C; the newline ends the
    // '\r' line.
    djRecorderStop(recorder);
    out << '\n';
    if (session.levels().count() == 0) out << "No level arrived from input " << line.input << ".\n";
    return interrupted ? kInterrupted : kSuccess;
}

int runMixers(std::ostream &out, std::ostream &err) {
    // Runs without an EngineSession; a negative result from enumeration is an error code.
    const int16_t devices = djEnumMixerDevices();
    if (devices < 0) return engineError(err, "cannot list the mixers", devices);
    const int16_t count = djGetMixersCount();
    if (count <= 0) out << "No sound-card mixers.\n";
    for (int16_t mixer = 0; mixer < count; ++mixer) {
        int32_t error = 0;
        const char *name = djGetMixerDesc(mixer, &error);
        // Volume 0 is printed as master and volume 1 as wave.
        out << mixer << ": " << (error == DJ_OK ? name : "") << ", master " << percentText(djGetMixerVolume(mixer, 0))
            << ", wave " << percentText(djGetMixerVolume(mixer, 1)) << '\n';
    }
    return kSuccess;
}

}  // namespace velmor::vlm
