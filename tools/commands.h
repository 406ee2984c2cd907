// The vlm commands over the engine's public interface. Each prints to the given streams and
// returns the process exit status.
#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"

namespace velmor::vlm {

enum ExitStatus : int { kSuccess = 0, kEngineError = 1, kBadUsage = 2, kInterrupted = 130 };

// Set (for instance by a SIGINT handler) to stop a playing sound; play and render then stop
// the sound, shut the engine down and return kInterrupted.
std::atomic<bool> &interruptRequested();

// Parses `arguments` (without the program name) and runs the command.
int runCommand(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

int runDevices(std::ostream &out, std::ostream &err);
int runInfo(const std::string &file, bool showBpm, std::ostream &out, std::ostream &err);
int runBpm(const std::string &file, std::ostream &out, std::ostream &err);
// Play, or render when line.command is Command::Render.
int runPlay(const CommandLine &line, std::ostream &out, std::ostream &err);
// The sound with the options written into a file through the engine's export.
int runExport(const CommandLine &line, std::ostream &out, std::ostream &err);
// Input devices, the level meter of one, and the sound-card mixers (capture_commands.cpp).
int runInputs(std::ostream &out, std::ostream &err);
int runLevels(const CommandLine &line, std::ostream &out, std::ostream &err);
int runMixers(std::ostream &out, std::ostream &err);
// Prints a failed engine call and gives the exit status for it.
int engineError(std::ostream &err, const std::string &what, int32_t code);
// The engine could not start.
int platformMissing(std::ostream &err);

}  // namespace velmor::vlm
