// Bad input gets its error code and nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "harness.h"

namespace velmor::test {
namespace {

// Each test runs on the discarding device. SetUp stops a test whose device failed to open, and
// TearDown requires every test to leave no channel behind, so a failed open that still made a
// channel is caught.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.ok()); }
    void TearDown() override { EXPECT_EQ(VP_GetChannelCount(), 0u); }
    // Tests that free the device themselves open it again before returning, so this session's
    // destructor still has a device to free.
    DeviceSession session_{kNullDevice};
    TempDir dir_;
};

// Every channel function on a handle that is not (or no longer) a channel.
void expectUnknownHandleEverywhere(VpHandle handle) {
    // Each call is paired with its own failure check, since the functions signal failure
    // differently: 0, ~0u, ~0ull, nullptr or a negative number.
    struct Call {
        const char *name;
        std::function<bool()> fails;
    };
    // These give the calls somewhere to write; their contents are never checked.
    uint32_t u = 0;
    int32_t i = 0;
    VpChannelInfo info{};
    char buffer[64];
    const Call calls[] = {
        {"StreamFree", [&] { return BASS_StreamFree(handle) == 0; }},
        {"MusicFree", [&] { return BASS_MusicFree(handle) == 0; }},
        {"StreamGetLength", [&] { return BASS_StreamGetLength(handle) == ~0ull; }},
        {"MusicGetLength", [&] { return BASS_MusicGetLength(handle, 1) == ~0ull; }},
        {"StreamGetTags", [&] { return BASS_StreamGetTags(handle, 0) == nullptr; }},
        {"ChannelGetInfo", [&] { return BASS_ChannelGetInfo(handle, &info) == 0; }},
        {"ChannelSetFlags", [&] { return BASS_ChannelSetFlags(handle, 4) == 0; }},
        {"ChannelGetDevice", [&] { return BASS_ChannelGetDevice(handle) == ~0u; }},
        {"ChannelPlay", [&] { return BASS_ChannelPlay(handle, 0) == 0; }},
        {"ChannelStop", [&] { return BASS_ChannelStop(handle) == 0; }},
        {"ChannelPause", [&] { return BASS_ChannelPause(handle) == 0; }},
        {"ChannelIsActive", [&] { return BASS_ChannelIsActive(handle) == 0; }},
        {"ChannelGetPosition", [&] { return BASS_ChannelGetPosition(handle) == ~0ull; }},
        {"ChannelSetPosition", [&] { return BASS_ChannelSetPosition(handle, 0) == 0; }},
        {"ChannelBytes2Seconds", [&] { return BASS_ChannelBytes2Seconds(handle, 0) < 0; }},
        {"ChannelSeconds2Bytes", [&] { return BASS_ChannelSeconds2Bytes(handle, 1.0f) == ~0ull; }},
        {"ChannelSetAttributes", [&] { return BASS_ChannelSetAttributes(handle, -1, 10, -101) == 0; }},
        {"ChannelGetAttributes", [&] { return BASS_ChannelGetAttributes(handle, &u, &u, &i) == 0; }},
        {"ChannelSlideAttributes", [&] { return BASS_ChannelSlideAttributes(handle, -1, 0, -101, 10) == 0; }},
        {"ChannelIsSliding", [&] { return BASS_ChannelIsSliding(handle) == 0; }},
        {"ChannelSetSync", [&] { return BASS_ChannelSetSync(handle, VP_SYNC_END, 0, nullptr, nullptr) == 0; }},
        {"ChannelRemoveSync", [&] { return BASS_ChannelRemoveSync(handle, 1) == 0; }},
        {"ChannelGetLevel", [&] { return BASS_ChannelGetLevel(handle) == ~0u; }},
        {"ChannelGetData", [&] { return BASS_ChannelGetData(handle, buffer, sizeof buffer) == ~0u; }},
        {"channelSource", [&] { return platform::channelSource(handle) == nullptr; }},
        {"freeChannel", [&] { return !platform::freeChannel(handle); }},
    };
    // Each call must both return its failure value and leave VP_ERROR_HANDLE as the error code.
    for (const Call &call : calls) {
        EXPECT_TRUE(call.fails()) << call.name << " on " << handle;
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE)) << call.name << " on " << handle;
    }
}

// Covers handle 0, an arbitrary value, and a real handle after it has been played and freed, so a
// freed handle that could still be found would fail here.
TEST_F(BadInput, UnknownAndFreedHandles) {
    expectUnknownHandleEverywhere(0);
    expectUnknownHandleEverywhere(0xDEADBEEF);
    const VpHandle tone = makeTone(440, 0.2);
    ASSERT_NE(tone, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(BASS_StreamFree(tone));
    expectUnknownHandleEverywhere(tone);
}

TEST_F(BadInput, FilesThatCannotBePlayed) {
    // The fixed seed gives the same noise bytes on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(4096);
    for (auto &b : noise) b = static_cast<uint8_t>(random());
    writeBytes(dir_ / "noise.mp3", noise);
    // A RIFF/WAVE header cut off after the "fmt" chunk id, 15 bytes in all.
    std::vector<uint8_t> truncated = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't'};
    writeBytes(dir_ / "truncated.wav", truncated);
    writeBytes(dir_ / "empty.wav", {});
    struct Case {
        std::string what;
        std::function<VpHandle()> open;
        uint32_t error;
    };
    const std::string missing = (dir_ / "missing.wav").string();
    const std::string noisePath = (dir_ / "noise.mp3").string(), truncatedPath = (dir_ / "truncated.wav").string();
    const std::string emptyPath = (dir_ / "empty.wav").string();
    // Special files fail at once: a FIFO without a writer would block an ordinary open for ever,
    // a device would deliver without end.
    const std::string fifo = (dir_ / "fifo.mp3").string(), device = (dir_ / "zero.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", device);
    const std::string folder = dir_.path().string();
    // Every case must return handle 0 with its error: FILEOPEN for anything that cannot be opened
    // as a regular file, ILLPARAM for a zero-length memory image, FILEFORM for content that is not
    // recognised, and FREQ for the module load whose last argument is 5.
    const Case cases[] = {
        {"FIFO", [&] { return BASS_StreamCreateFile(0, fifo.c_str(), 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"FIFO as a module", [&] { return BASS_MusicLoad(0, fifo.c_str(), 0, 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"device", [&] { return BASS_StreamCreateFile(0, device.c_str(), 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"folder", [&] { return BASS_StreamCreateFile(0, folder.c_str(), 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"missing file", [&] { return BASS_StreamCreateFile(0, missing.c_str(), 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"null path", [&] { return BASS_StreamCreateFile(0, nullptr, 0, 0, 0); }, VP_ERROR_FILEOPEN},
        {"zero-length image", [&] { return BASS_StreamCreateFile(1, noise.data(), 0, 0, 0); }, VP_ERROR_ILLPARAM},
        {"zero-length module image", [&] { return BASS_MusicLoad(1, noise.data(), 0, 0, 0, 0); }, VP_ERROR_ILLPARAM},
        {"random bytes", [&] { return BASS_StreamCreateFile(0, noisePath.c_str(), 0, 0, 0); }, VP_ERROR_FILEFORM},
        {"random bytes in memory", [&] { return BASS_StreamCreateFile(1, noise.data(), 0, noise.size(), 0); }, VP_ERROR_FILEFORM},
        {"random bytes as a module", [&] { return BASS_MusicLoad(1, noise.data(), 0, 4096, 0, 0); }, VP_ERROR_FILEFORM},
        {"truncated header", [&] { return BASS_StreamCreateFile(0, truncatedPath.c_str(), 0, 0, 0); }, VP_ERROR_FILEFORM},
        {"empty file", [&] { return BASS_StreamCreateFile(0, emptyPath.c_str(), 0, 0, 0); }, VP_ERROR_FILEFORM},
        {"bad module rate", [&] { return BASS_MusicLoad(1, noise.data(), 0, 4096, 0, 5); }, VP_ERROR_FREQ},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.open(), 0u) << c.what;
        EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.what;
    }
}

TEST_F(BadInput, BadArgumentsOnALiveChannel) {
    const VpHandle tone = makeTone(440, 0.2);
    // 4 * 44100 lies well past the 0.2 s tone, whatever unit the position is in.
    EXPECT_FALSE(BASS_ChannelSetPosition(tone, 4ull * 44100));  // beyond the end
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_POSITION));
    // Each of these calls puts one argument out of range (5, then -7, then 150), keeping the rest
    // as in the calls above; only the first has its error code checked.
    EXPECT_FALSE(BASS_ChannelSetAttributes(tone, 5, -1, -101));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_FALSE(BASS_ChannelSetAttributes(tone, -1, -7, -101));
    EXPECT_FALSE(BASS_ChannelSetAttributes(tone, -1, -1, 150));
    // Sync type 99 is unknown, hence ILLTYPE; removing a sync that was never set and null info or
    // data pointers must also fail.
    EXPECT_EQ(BASS_ChannelSetSync(tone, 99, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLTYPE));
    EXPECT_FALSE(BASS_ChannelRemoveSync(tone, 12345));
    EXPECT_FALSE(BASS_ChannelGetInfo(tone, nullptr));
    EXPECT_EQ(BASS_ChannelGetData(tone, nullptr, 100), ~0u);
    // The tone was never played, so pausing fails with NOPLAY.
    EXPECT_FALSE(BASS_ChannelPause(tone));  // not playing
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOPLAY));
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(tone, -1.0f), ~0ull);
    // Freed here so TearDown's zero-channel check holds.
    EXPECT_TRUE(BASS_StreamFree(tone));
}

TEST_F(BadInput, ChannelsNeedAnInitialisedDevice) {
    ASSERT_TRUE(BASS_Free());
    // The thread's current device is gone: playing channels cannot be made, decoding ones can.
    EXPECT_EQ(makeTone(440, 0.1), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    const VpHandle decoder = makeTone(440, 0.1, VP_STREAM_DECODE);
    EXPECT_NE(decoder, 0u);
    BASS_StreamFree(decoder);
    // Reopened so the session's destructor has a device to free.
    ASSERT_TRUE(BASS_Init(kNullDevice, 44100, 0, nullptr, nullptr));
}

TEST_F(BadInput, FreeingADeviceFreesItsChannels) {
    const VpHandle tone = makeTone(440, 1.0);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    // Freeing the device while the tone plays must free the tone too: afterwards its handle is
    // unknown, and TearDown's channel count is zero.
    ASSERT_TRUE(BASS_Free());
    EXPECT_EQ(BASS_ChannelIsActive(tone), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    // Reopened so the session's destructor has a device to free.
    ASSERT_TRUE(BASS_Init(kNullDevice, 44100, 0, nullptr, nullptr));
}

}  // namespace
}  // namespace velmor::test
