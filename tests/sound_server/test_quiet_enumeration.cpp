// Device enumeration without a sound server: nothing on stderr, and on a machine without sound
// hardware no device besides the silent one. No JACK client is asked for either: without a JACK
// server a failed client open races in the JACK library's threads (a crash on a busy machine).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace velmor::test {
namespace {

std::string slurp(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool machineHasSoundCards() {
    const std::string cards = slurp("/proc/asound/cards");
    return !cards.empty() && cards.find("no soundcards") == std::string::npos;
}

// Runs the enumerator without any sound server, `environment` added; its stdout and stderr.
std::pair<std::string, std::string> enumerate(const std::string &environment) {
    TempDir dir;
    const auto out = dir / "stdout", err = dir / "stderr";
    const std::string command = "env -u VELMOR_VIRTUAL_OUTPUTS -u VELMOR_VIRTUAL_INPUTS -u PULSE_SERVER "
                                "-u VELMOR_PLATFORM_LOG XDG_RUNTIME_DIR=" +
                                (dir / "none").string() + " HOME=" + dir.path().string() + " " + environment +
                                " " ENUMERATOR " >" + out.string() + " 2>" + err.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    return {slurp(out), slurp(err)};
}

TEST(QuietEnumeration, NoServerPrintsNothingAndListsOnlyTheSilentDevice) {
    const auto [out, err] = enumerate("");
    EXPECT_EQ(err, "");
    if (!machineHasSoundCards()) {
        EXPECT_EQ(out, "0 No sound\n");
    }
}

// The platform's log shows what the probing met; the JACK library must not be part of it.
TEST(QuietEnumeration, ListingOpensNoJackClient) {
    const auto [out, log] = enumerate("VELMOR_PLATFORM_LOG=1");
    std::string lower = log;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("jack"), std::string::npos) << log;
}

}  // namespace
}  // namespace velmor::test
