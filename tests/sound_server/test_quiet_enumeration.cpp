// Device enumeration without a sound server: nothing on stderr, and on a machine without sound
// hardware no device besides the silent one.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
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

TEST(QuietEnumeration, NoServerPrintsNothingAndListsOnlyTheSilentDevice) {
    TempDir dir;
    const auto out = dir / "stdout", err = dir / "stderr";
    const std::string command = "env -u VELMOR_VIRTUAL_OUTPUTS -u PULSE_SERVER XDG_RUNTIME_DIR=" +
                                (dir / "none").string() + " HOME=" + dir.path().string() + " " ENUMERATOR " >" +
                                out.string() + " 2>" + err.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(err), "");
    if (!machineHasSoundCards()) EXPECT_EQ(slurp(out), "0 No sound\n");
}

}  // namespace
}  // namespace velmor::test
