// The engine's inputs and mixers on a real sound server: the server's default source is an input
// that a recorder hears a tone on, and the server's master volume is a mixer line.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "dj_api.h"
#include "fixtures.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {
namespace {

std::atomic<int32_t> lastLevel{-1};
void onEvent(int16_t number, int32_t event, int32_t data) {
    if (event == DJ_EVENT_LEVELS && number == 0) lastLevel = data;
}

class EngineIoOnRealServer : public RealServer {
protected:
    void SetUp() override {
        RealServer::SetUp();
        if (IsSkipped()) return;
        unsetenv("VELMOR_VIRTUAL_INPUTS");
        // The engine listed the mixers when it was loaded, before this process was pointed at the
        // server, and the sound library keeps the configuration it read then: read it again.
        snd_config_update_free_global();
        djSetEventsCallback(onEvent);
        ASSERT_EQ(djInit(1), 1);
    }
    void TearDown() override {
        djExit();
        djSetEventsCallback(nullptr);
        if (connectToTestServer().empty()) pactl("set-sink-volume @DEFAULT_SINK@ 100%");
    }

    // The mixer whose name is the server's; -1 when none is listed.
    static int16_t serverMixer() {
        for (int16_t mixer = 0; mixer < djGetMixersCount(); ++mixer) {
            int32_t error = 0;
            if (std::string(djGetMixerDesc(mixer, &error)) == "PulseAudio") return mixer;
        }
        return -1;
    }
};

TEST_F(EngineIoOnRealServer, RecorderOnTheDefaultSourceHearsAToneIntoTheSink) {
    djInitInputs();
    ASSERT_GE(djGetInputsCount(), 1);
    ASSERT_GE(djGetInputChannelsCount(0), 1);
    int32_t error = 0;
    EXPECT_STREQ(djGetInputChannelDesc(0, 0, &error), "Capture");
    const int16_t recorder = djAddRecorder(0);
    ASSERT_EQ(recorder, 0);
    ASSERT_EQ(djRecorderStart(recorder), DJ_OK);

    TempDir dir;
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 3.0, 44100, 2, 0.5), FileFormat::Wav16));
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    ASSERT_GE(player, 0);
    ASSERT_EQ(djLoadSound(player, (dir / "tone.wav").c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    auto near = [](int32_t level, int32_t expected) { return std::abs(level - expected) < 600; };
    EXPECT_TRUE(waitUntil([&] { return near(lastLevel & 0xFFFF, 16384) && near(lastLevel >> 16, 16384); },
                          std::chrono::seconds(20)))
        << (lastLevel & 0xFFFF) << " " << (lastLevel >> 16);
    djStopSound(player);
    EXPECT_EQ(djRecorderStop(recorder), DJ_OK);
}

TEST_F(EngineIoOnRealServer, MasterVolumeOfTheServerMixerIsTheSinkVolume) {
    ASSERT_GE(djEnumMixerDevices(), 1);
    const int16_t mixer = serverMixer();
    ASSERT_GE(mixer, 0) << "the server's mixer is not listed";
    ASSERT_EQ(djSetMixerVolume(mixer, 0, 50), DJ_OK);
    const int16_t read = djGetMixerVolume(mixer, 0);
    EXPECT_TRUE(read == 49 || read == 50) << read;
    EXPECT_EQ(firstPercent(pactl("get-sink-volume @DEFAULT_SINK@")), 50);
    // A change on the server is what the next read sees; the wave line is the same master.
    pactl("set-sink-volume @DEFAULT_SINK@ 80%");
    EXPECT_EQ(djGetMixerVolume(mixer, 0), 79);  // 80 % is 52429 of 65536: 52428 of 65535
    EXPECT_EQ(djGetMixerVolume(mixer, 1), djGetMixerVolume(mixer, 0));

    EXPECT_EQ(djSetMixerVolume(mixer, 0, 101), DJ_ERR_RANGE);
    EXPECT_EQ(djSetMixerVolume(mixer, 2, 50), DJ_ERR_RANGE);
    EXPECT_EQ(djGetMixerVolume(mixer, 2), DJ_ERR_RANGE);
    EXPECT_EQ(djGetMixerVolume(djGetMixersCount(), 0), DJ_ERR_NO_MIXER);
    EXPECT_EQ(djSetMixerVolume(-1, 0, 50), DJ_ERR_NO_MIXER);
    EXPECT_EQ(firstPercent(pactl("get-sink-volume @DEFAULT_SINK@")), 80);  // the refusals changed nothing
}

}  // namespace
}  // namespace velmor::test
