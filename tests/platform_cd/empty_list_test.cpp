// Without system drives and without images the library lists no drive and prints nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "velmor/platform.h"

namespace {

// Sends stdout and stderr to a file while alive; `text()` is what was written.
class CapturedOutput {
public:
    // Both streams are flushed before the redirect so earlier buffered output still goes to the
    // real terminal. Descriptors 1 and 2 are saved with dup and then pointed at the file. Closing
    // the FILE afterwards leaves 1 and 2 open on it.
    explicit CapturedOutput(const std::filesystem::path &file) : file_(file) {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        FILE *sink = std::fopen(file.c_str(), "w");
        dup2(fileno(sink), 1);
        dup2(fileno(sink), 2);
        std::fclose(sink);
    }
    ~CapturedOutput() { restore(); }

    // restore runs first so every buffered write reaches the file before it is read. The
    // destructor's later call then does nothing.
    std::string text() {
        restore();
        std::ifstream in(file_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    void restore() {
        // A negative savedOut_ marks the streams as already restored, so calling restore twice is
        // harmless.
        if (savedOut_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }

    std::filesystem::path file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

TEST(CdEmptyList, NoDrivesAndNothingPrinted) {
    // With no image list in the environment, no virtual drives can be listed, so only system
    // drives could appear.
    unsetenv("VELMOR_CD_IMAGES");
    velmor::test::TempDir dir;
    CapturedOutput output(dir / "output.txt");
    const char *first = BASS_CD_GetDriveDescription(0);
    // The error code is taken right after the first call, before later calls can replace it.
    const uint32_t error = BASS_ErrorGetCode();
    const VpBool ready = BASS_CD_IsReady(0);
    const VpHandle stream = BASS_CD_StreamCreate(0, 0, VP_STREAM_DECODE);
    // The capture ends before the skip check, so the skip message goes to the real terminal and
    // not into the file.
    const std::string printed = output.text();

    if (first != nullptr) GTEST_SKIP() << "this machine has a CD drive: " << first;
    EXPECT_EQ(error, static_cast<uint32_t>(VP_ERROR_DEVICE));
    EXPECT_FALSE(ready);
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(printed, "");
}

}  // namespace
