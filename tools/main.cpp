// vlm: command-line front end over the Velmor engine. The commands live in vlm_commands.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace {

void requestInterrupt(int) { velmor::vlm::interruptRequested().store(true); }

// Ctrl-C (and a polite kill) stop the sound through the engine instead of killing the process
// mid-write, so a rendered WAV file is left complete.
void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = &requestInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt flag is set from a signal handler");
    installInterruptHandlers();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return velmor::vlm::runCommand(arguments, std::cout, std::cerr);
}
