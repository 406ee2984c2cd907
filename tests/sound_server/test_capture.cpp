// Recording through a real sound server: its default source is a capture device whose one
// line is the source's own volume, and what is played into the null sink is heard on its
// monitor through a recording's levels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "server.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

class ServerCapture : public RealServer {
protected:
    void SetUp() override {
        RealServer::SetUp();
        if (IsSkipped()) return;
        unsetenv("VELMOR_VIRTUAL_INPUTS");
        // The default capture device comes first; on this server it records the null sink's monitor.
        ASSERT_NE(BASS_RecordGetDeviceDescription(0), nullptr) << "no capture device with a sound server running";
        ASSERT_TRUE(BASS_RecordInit(0)) << BASS_ErrorGetCode();
    }
    void TearDown() override {
        BASS_RecordFree();
        // The monitor's volume is what the other tests of the server record through.
        if (connectToTestServer().empty()) pactl("set-source-volume @DEFAULT_SOURCE@ 100%");
    }

    // The number of the source's volume line.
    static int captureLine() {
        for (int32_t line = 0; const char *name = BASS_RecordGetInputName(line); ++line)
            if (std::strcmp(name, "Capture") == 0) return line;
        return -1;
    }
};

TEST_F(ServerCapture, CaptureLineIsTheDefaultSourceVolume) {
    const int line = captureLine();
    ASSERT_GE(line, 0);
    ASSERT_TRUE(BASS_RecordSetInput(line, VP_INPUT_LEVEL | 50)) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_RecordGetInput(line) & 0xFFFF, 50u);
    EXPECT_EQ(firstPercent(pactl("get-source-volume @DEFAULT_SOURCE@")), 50);
    // A change made on the server is what the line reads next.
    pactl("set-source-volume @DEFAULT_SOURCE@ 80%");
    EXPECT_EQ(BASS_RecordGetInput(line) & 0xFFFF, 80u);
    ASSERT_TRUE(BASS_RecordSetInput(line, VP_INPUT_LEVEL | 100));
    EXPECT_EQ(firstPercent(pactl("get-source-volume @DEFAULT_SOURCE@")), 100);
}

TEST_F(ServerCapture, ToneIntoTheNullSinkIsHeardThroughTheRecordingLevels) {
    TempDir dir;
    const auto source = dir / "tone.wav";
    ASSERT_TRUE(writeAudio(source, sine(440.0, 1.0, 44100, 2, 0.5), FileFormat::Wav16));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
    const VpHandle stream = BASS_StreamCreateFile(0, source.c_str(), 0, 0, VP_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
    ASSERT_NE(recording, 0u) << BASS_ErrorGetCode();

    // Quiet before the tone, then its peak on both sides, then quiet again.
    auto level = [&](int side) { return static_cast<int>((BASS_ChannelGetLevel(recording) >> (16 * side)) & 0xFFFF); };
    EXPECT_LT(level(0), 300);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 1));
    EXPECT_TRUE(waitUntil([&] { return std::abs(level(0) - 16384) < 600 && std::abs(level(1) - 16384) < 600; },
                          std::chrono::seconds(20)))
        << level(0) << " " << level(1);
    BASS_ChannelStop(stream);
    EXPECT_TRUE(waitUntil([&] { return level(0) < 300 && level(1) < 300; }, std::chrono::seconds(20)));

    EXPECT_TRUE(BASS_ChannelStop(recording));
    BASS_StreamFree(stream);
    BASS_Free();
}

}  // namespace
}  // namespace velmor::test
