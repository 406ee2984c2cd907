// Device list, initialisation, information, configuration and the virtual outputs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "harness.h"

namespace velmor::test {
namespace {

TEST(Devices, NoSoundComesFirstThenTheVirtualOutputs) {
    ASSERT_NE(BASS_GetDeviceDescription(0), nullptr);
    // Device 0 is always the silent device.
    EXPECT_STREQ(BASS_GetDeviceDescription(0), "No sound");
    const std::string wav = BASS_GetDeviceDescription(kWavDevice);
    EXPECT_NE(wav.find(virtualWavPath().string()), std::string::npos) << wav;
    EXPECT_NE(std::string(BASS_GetDeviceDescription(kNullDevice)).find("null"), std::string::npos);
    uint32_t count = 0;
    while (BASS_GetDeviceDescription(count)) ++count;
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    // The list holds at least the silent device, the WAV output and the null output.
    EXPECT_GE(count, 3u);
}

TEST(Devices, InitErrors) {
    EXPECT_FALSE(BASS_Init(1000, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    ASSERT_TRUE(BASS_Init(kNullDevice, 44100, VP_DEVICE_3D, nullptr, nullptr));
    // A successful init clears the error code to 0.
    EXPECT_EQ(BASS_ErrorGetCode(), 0u);
    EXPECT_FALSE(BASS_Init(kNullDevice, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ALREADY));
    EXPECT_TRUE(BASS_Free());
    // After the free, a known device that is not initialised reports VP_ERROR_INIT, while an
    // unknown number reports VP_ERROR_DEVICE.
    EXPECT_FALSE(BASS_SetDevice(kNullDevice));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    EXPECT_FALSE(BASS_SetDevice(555));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    // Device functions without an initialised current device.
    VpDeviceInfo info{};
    // Each lambda returns true when its call reports failure; BASS_GetDevice signals failure with
    // ~0 rather than 0.
    const std::function<bool()> needDevice[] = {
        [] { return BASS_Pause() == 0; }, [] { return BASS_Start() == 0; },
        [] { return BASS_SetVolume(50) == 0; }, [&] { return BASS_GetInfo(&info) == 0; },
        [] { return BASS_GetDevice() == ~0u; }};
    for (const auto &call : needDevice) {
        EXPECT_TRUE(call());
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    }
    // With no device initialised, a null info pointer still reports VP_ERROR_ILLPARAM rather than
    // VP_ERROR_INIT.
    EXPECT_FALSE(BASS_GetInfo(nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
}

TEST(Devices, ErrorCodesBelongToTheCallingThread) {
    EXPECT_FALSE(BASS_Init(1000, 44100, 0, nullptr, nullptr));
    uint32_t other = 99;
    // A fresh thread sees 0 while the main thread keeps its own VP_ERROR_DEVICE.
    std::thread([&] { other = BASS_ErrorGetCode(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
}

TEST(Devices, InfoRecordInFieldOrderWithRealFigures) {
    // Callers read the record at these fixed offsets, so its size and field positions must not
    // change.
    static_assert(sizeof(VpDeviceInfo) == 60);
    static_assert(offsetof(VpDeviceInfo, minbuf) == 36 && offsetof(VpDeviceInfo, latency) == 44);
    // An update period of 10 ms is what minbuf reports below.
    BASS_SetConfig(VP_CONFIG_UPDATEPERIOD, 10);
    {
        DeviceSession session(kNullDevice, VP_DEVICE_LATENCY | VP_DEVICE_3D);
        ASSERT_TRUE(session.ok());
        VpDeviceInfo info{};
        info.size = sizeof info;
        ASSERT_TRUE(BASS_GetInfo(&info));
        EXPECT_EQ(info.size, 60u);
        EXPECT_EQ(info.minbuf, 10u);
        EXPECT_EQ(info.latency, 10u);
        EXPECT_EQ(info.initflags, 260u);
        EXPECT_EQ(info.speakers, 2u);
        EXPECT_EQ(info.eax, 1);
        EXPECT_EQ(info.dsver, 8u);
    }
    DeviceSession session(kNullDevice, VP_DEVICE_3D);
    VpDeviceInfo info{};
    info.size = sizeof info;
    ASSERT_TRUE(BASS_GetInfo(&info));
    // Without VP_DEVICE_LATENCY the latency stays 0, but minbuf is still filled in.
    EXPECT_EQ(info.latency, 0u);  // only measured with the latency flag
    EXPECT_EQ(info.minbuf, 10u);
}

TEST(Devices, ConfigOptions) {
    struct Case {
        uint32_t option, value;
        bool accepted;
    };
    // Each option gets one accepted and one refused value; option 2 is not a known option at all.
    const Case cases[] = {{VP_CONFIG_BUFFER, 500, true},     {VP_CONFIG_BUFFER, 0, false},
                          {VP_CONFIG_UPDATEPERIOD, 10, true}, {VP_CONFIG_UPDATEPERIOD, 1000, false},
                          {VP_CONFIG_MAXVOL, 1000, true},     {VP_CONFIG_MAXVOL, 0, false},
                          {2, 5, false}};
    for (const Case &c : cases) {
        const uint32_t before = BASS_GetConfig(c.option);
        const uint32_t result = BASS_SetConfig(c.option, c.value);
        if (c.accepted) {
            EXPECT_EQ(result, c.value);
            EXPECT_EQ(BASS_GetConfig(c.option), c.value);
        } else {
            // A refused value returns ~0, sets an error and leaves the option as it was.
            EXPECT_EQ(result, ~0u) << c.option << " " << c.value;
            EXPECT_NE(BASS_ErrorGetCode(), 0u);
            EXPECT_EQ(BASS_GetConfig(c.option), before);
        }
    }
}

TEST(Devices, NoSoundDevicePlaysNothingOnAClock) {
    DeviceSession session(0);
    ASSERT_TRUE(session.ok());
    // The 0.2 s tone is 8820 frames, which is 8820 * 4 bytes at the end.
    const VpHandle tone = makeTone(440, 0.2);
    ASSERT_NE(tone, 0u);
    EXPECT_EQ(BASS_ChannelGetDevice(tone), 0u);
    SyncCounter ends;
    BASS_ChannelSetSync(tone, VP_SYNC_END, 0, &SyncCounter::proc, &ends);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(playToEnd(tone));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The silent device still advances at real speed, so 0.2 s of sound takes more than 0.15 s.
    EXPECT_GT(took, 0.15);  // real time, not as fast as possible
    EXPECT_EQ(BASS_ChannelGetPosition(tone), 8820u * 4u);
    // The end sync must fire exactly once.
    EXPECT_TRUE(waitUntil([&] { return ends.calls.load() == 1; }));
    BASS_StreamFree(tone);
}

TEST(Devices, WavHeaderIsValidWhilePlayingAndAfterFree) {
    DeviceSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle tone = makeTone(440, 1.0);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 4410; }));
    SF_INFO info{};
    // The file is opened while the tone still plays, so its header must already describe 2
    // channels at 44100 Hz and more than 4410 frames.
    SNDFILE *file = sf_open(virtualWavPath().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_GT(info.frames, 4410);
    sf_close(file);
    BASS_StreamFree(tone);
    const Audio out = session.finish();
    // An even sample count means only whole stereo frames were written.
    EXPECT_EQ(out.samples.size() % 2, 0u);
    EXPECT_GT(out.frames(), 4410);
}

TEST(Devices, MasterVolumeAndDevicePause) {
    BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
    DeviceSession session;
    ASSERT_TRUE(BASS_SetVolume(50));
    // The device volume is a percentage, so 101 is refused.
    EXPECT_FALSE(BASS_SetVolume(101));
    const VpHandle tone = makeTone(440, 0.3);
    ASSERT_TRUE(playToEnd(tone));
    ASSERT_TRUE(BASS_Pause());
    const uint64_t position = BASS_ChannelGetPosition(tone);
    ASSERT_TRUE(BASS_Start());
    // A device pause followed by a start leaves the channel position unchanged.
    EXPECT_EQ(BASS_ChannelGetPosition(tone), position);
    const Audio out = session.finish();
    const int64_t start = firstAbove(channel(out, 0), 0.01f);
    // The peak is measured over the first 4410 frames after the sound begins.
    EXPECT_NEAR(peak(channel(out, 0, start, start + 4410)), 0.25, 0.01);
    BASS_StreamFree(tone);
}

TEST(Devices, CpuFigureIsAPercentage) {
    DeviceSession session(kNullDevice);
    // The first reading is thrown away; only the one taken after playback is checked as a
    // percentage.
    BASS_GetCPU();
    const VpHandle tone = makeTone(440, 0.1);
    ASSERT_TRUE(playToEnd(tone));
    const float cpu = BASS_GetCPU();
    EXPECT_GE(cpu, 0.0f);
    EXPECT_LT(cpu, 100.0f);
    BASS_StreamFree(tone);
}

}  // namespace
}  // namespace velmor::test
