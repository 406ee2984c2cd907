// How soon a file is heard after it is started: a long 22.05 kHz MPEG-2 Layer III file (CBR, no
// Xing header, ID3v1), started in the same mixer pass as a tone that is already in memory, must
// sound within 100 ms of that tone. Both start while the device is paused, so the distance
// between them in the rendered sound is the platform's own (decoder priming, encoder delay,
// resampling), whatever the load of the machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

namespace velmor::test {
namespace {

constexpr int kRate = 44100;
constexpr float kAudible = 0.02f;  // the tones peak at 0.125 (the file) and 0.5

// Seconds of a 440 Hz tone encoded by ffmpeg at 22.05 kHz, 80 kbit/s CBR, no Xing header, ID3v1.
bool encodeLongMpeg2File(const std::filesystem::path &path, int seconds) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=" +
                                std::to_string(seconds) +
                                " -ac 2 -c:a libmp3lame -b:a 80k -write_xing 0 -id3v2_version 0 -write_id3v1 1 "
                                "-metadata title=Long '" + path.string() + "' 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

TEST(FirstFrame, LongMpeg2Layer3FileSoundsWithin100MsOfATonePlayedWithIt) {
    TempDir dir;
    const auto path = dir / "long.mp3";
    ASSERT_TRUE(encodeLongMpeg2File(path, 300)) << "ffmpeg (scripts/install-deps) could not make the file";
    DeviceSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(BASS_Pause());
    const VpHandle tone = makeTone(1000, 0.5);
    const VpHandle file = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_ACCURATE);
    ASSERT_NE(file, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelSetAttributes(tone, -1, -1, -100));  // the tone on the left
    ASSERT_TRUE(BASS_ChannelSetAttributes(file, -1, -1, 100));   // the file on the right
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(BASS_ChannelPlay(file, 0));
    ASSERT_TRUE(BASS_Start());
    ASSERT_TRUE(waitUntil([tone] { return BASS_ChannelIsActive(tone) == VP_ACTIVE_STOPPED; }, std::chrono::seconds(10)));
    EXPECT_TRUE(BASS_StreamFree(file));
    EXPECT_TRUE(BASS_StreamFree(tone));

    const Audio out = session.finish();
    const int64_t toneStart = firstAbove(channel(out, 0), kAudible);
    const int64_t fileStart = firstAbove(channel(out, 1), kAudible);
    ASSERT_GE(toneStart, 0);
    ASSERT_GE(fileStart, 0) << "the file was not heard";
    const double lateMs = static_cast<double>(fileStart - toneStart) * 1000.0 / kRate;
    std::printf("first audible frame of the file %.1f ms after the tone's\n", lateMs);
    EXPECT_LT(lateMs, 100.0);
    EXPECT_NEAR(frequency(channel(out, 1, fileStart + kRate / 20, fileStart + kRate / 4), kRate), 440.0, 2.0);
}

}  // namespace
}  // namespace velmor::test
