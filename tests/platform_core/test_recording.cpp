// Recording devices on virtual inputs: the list, input lines, recordings that deliver their file
// in a loop in real time, levels, and a device that disappears while recording.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

// Gains for the two sides: with a full-scale tone the left peaks at 0.5 and the right at 0.25,
// which is 16384 and 8192 on a 16-bit scale, the values the level test looks for.
constexpr double kLeft = 0.5, kRight = 0.25;

// A tone at different levels on the two sides.
Audio stereoTone(double hz, double seconds, int rate) {
    // Samples are interleaved, so frame i has its left sample at index 2i and its right at 2i+1;
    // the loop scales each side by its own gain.
    Audio audio = sine(hz, seconds, rate, 2, 1.0);
    for (int64_t i = 0; i < audio.frames(); ++i) {
        audio.samples[static_cast<size_t>(2 * i)] *= static_cast<float>(kLeft);
        audio.samples[static_cast<size_t>(2 * i + 1)] *= static_cast<float>(kRight);
    }
    return audio;
}

// Two virtual inputs for the whole process: 0 plays a short stereo tone, 1 a copy that a test
// may remove (unplug) and put back.
class VirtualInputs : public ::testing::Environment {
public:
    VirtualInputs() {
        // 0.2 s at 44100 Hz is 8820 frames, the pass length the loop test checks against.
        writeAudio(dir_ / "tone.wav", stereoTone(441.0, 0.2, 44100), FileFormat::Wav16);
        // A mono file at half of 44100 Hz and amplitude 0.5, so recordings from it must be
        // converted in rate and channel count.
        writeAudio(dir_ / "slow.wav", sine(1000.0, 0.5, 22050, 1, 0.5), FileFormat::Wav16);
        // The paths are joined with ';' in device order: tone.wav becomes input 0 and slow.wav
        // input 1.
        const std::string value = (dir_ / "tone.wav").string() + ";" + (dir_ / "slow.wav").string();
        // The variable is overwritten if already set, and it is set when the environment is
        // constructed during initialisation of this file's globals, before any test runs.
        setenv("VELMOR_VIRTUAL_INPUTS", value.c_str(), 1);
        // Copied into a static so tests can reach the files, since they have no handle to the
        // environment object.
        path_ = dir_.path();
    }
    static std::filesystem::path path_;

private:
    // The directory lives as long as the environment, which gtest keeps until the tests end, so
    // the files stay readable while inputs play them.
    TempDir dir_;
};
std::filesystem::path VirtualInputs::path_;
// gtest takes ownership of the environment object passed here.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new VirtualInputs);

// Collects what a recording delivers.
struct Collector {
    // Guards the samples, because the callback appends while the test thread polls size() or
    // copies them out.
    std::mutex mutex;
    std::vector<int16_t> samples;
    // length is in bytes: for example 1764 bytes become 882 int16 samples appended; returning 1
    // keeps the recording going, whereas 0 ends it.
    static VpBool proc(VpHandle, const void *buffer, uint32_t length, void *user) {
        auto *self = static_cast<Collector *>(user);
        const auto *data = static_cast<const int16_t *>(buffer);
        std::lock_guard lock(self->mutex);
        self->samples.insert(self->samples.end(), data, data + length / sizeof(int16_t));
        return 1;
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    Audio audio(int rate, int channels) {
        std::lock_guard lock(mutex);
        Audio a{rate, channels, {}};
        // Dividing by 32768 maps the 16-bit range onto [-1, 1).
        for (int16_t s : samples) a.samples.push_back(static_cast<float>(s) / 32768.0f);
        return a;
    }
};

// Devices stay initialised for the process (as the engine keeps them); each test selects its own.
void use(uint32_t device) {
    // Selecting fails on a device not yet initialised, so the first test to use each device
    // initialises it and later tests only select it.
    if (!BASS_RecordSetDevice(device)) {
        ASSERT_TRUE(BASS_RecordInit(static_cast<int32_t>(device))) << BASS_ErrorGetCode();
    }
}

TEST(Recording, VirtualInputsAreListedFirstAndCountFromZero) {
    const char *first = BASS_RecordGetDeviceDescription(0);
    const char *second = BASS_RecordGetDeviceDescription(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(std::string(first).find("tone.wav"), std::string::npos) << first;
    EXPECT_NE(std::string(second).find("slow.wav"), std::string::npos) << second;
    uint32_t count = 0;
    while (BASS_RecordGetDeviceDescription(count)) ++count;
    // The loop stops at the first index with no description, and that failed lookup leaves the
    // device error, which the init and select calls below must also give for the same index.
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    EXPECT_FALSE(BASS_RecordInit(static_cast<int32_t>(count)));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    EXPECT_FALSE(BASS_RecordSetDevice(count));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
}

TEST(Recording, DeviceLifecycleErrors) {
    use(0);
    // The device is already initialised by use(), so a second init is refused.
    EXPECT_FALSE(BASS_RecordInit(0));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ALREADY));
    // Freed, the device is neither current nor selectable, and nothing records on it.
    ASSERT_TRUE(BASS_RecordFree());
    EXPECT_FALSE(BASS_RecordSetDevice(0));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    EXPECT_EQ(BASS_RecordGetInputName(0), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    EXPECT_EQ(BASS_RecordStart(44100, 2, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    EXPECT_FALSE(BASS_RecordFree());
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
    // Initialised again so later tests can select device 0.
    ASSERT_TRUE(BASS_RecordInit(0));
}

TEST(Recording, VirtualInputHasOneLineThatKeepsItsSwitchAndLevel) {
    use(0);
    ASSERT_NE(BASS_RecordGetInputName(0), nullptr);
    EXPECT_STREQ(BASS_RecordGetInputName(0), "Line");
    EXPECT_EQ(BASS_RecordGetInputName(1), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    // 100 means the line is on at full level; the off flag is reported together with the kept
    // level, as the checks below show.
    EXPECT_EQ(BASS_RecordGetInput(0), 100u);  // on, full level

    ASSERT_TRUE(BASS_RecordSetInput(0, VP_INPUT_LEVEL | 50));
    EXPECT_EQ(BASS_RecordGetInput(0), 50u);
    ASSERT_TRUE(BASS_RecordSetInput(0, VP_INPUT_OFF));
    EXPECT_EQ(BASS_RecordGetInput(0), VP_INPUT_OFF | 50u);
    ASSERT_TRUE(BASS_RecordSetInput(0, VP_INPUT_ON | VP_INPUT_LEVEL | 100));
    EXPECT_EQ(BASS_RecordGetInput(0), 100u);

    struct Bad {
        int32_t line;
        uint32_t setting;
    };
    // Refused in turn: a level above 100, a line index past the only line, and a negative line.
    for (const Bad bad : {Bad{0, VP_INPUT_LEVEL | 101}, Bad{1, VP_INPUT_ON}, Bad{-1, VP_INPUT_ON}}) {
        SCOPED_TRACE(bad.line);
        EXPECT_FALSE(BASS_RecordSetInput(bad.line, bad.setting));
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    }
    EXPECT_EQ(BASS_RecordGetInput(1), ~0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_EQ(BASS_RecordGetInput(0), 100u);  // the refused level changed nothing
}

TEST(Recording, DeliversTheFileInALoopNoFasterThanRealTime) {
    use(0);
    Collector collector;
    const auto started = std::chrono::steady_clock::now();
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, Collector::proc, &collector);
    ASSERT_NE(recording, 0u) << BASS_ErrorGetCode();
    // Three passes of 8820 frames in stereo means waiting for 52920 samples.
    const size_t loops = 3, fileFrames = 8820;
    ASSERT_TRUE(waitUntil([&] { return collector.size() >= loops * fileFrames * 2; }));
    ASSERT_TRUE(BASS_ChannelStop(recording));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const Audio got = collector.audio(44100, 2);
    // Real time: never more than the elapsed time holds.
    EXPECT_LE(got.seconds(), elapsed);
    // The file sample for sample, again and again.
    const Audio file = readAudio(VirtualInputs::path_ / "tone.wav");
    ASSERT_EQ(file.frames(), static_cast<int64_t>(fileFrames));
    for (int64_t i = 0; i < static_cast<int64_t>(loops * fileFrames); ++i) {
        // Received frame i is compared with file frame i modulo 8820, so frame 8820 must equal
        // file frame 0 and the seam has neither a gap nor extra frames.
        const auto at = static_cast<size_t>(2 * i), from = static_cast<size_t>(2 * (i % file.frames()));
        ASSERT_EQ(got.samples[at], file.samples[from]) << "frame " << i;
        ASSERT_EQ(got.samples[at + 1], file.samples[from + 1]) << "frame " << i;
    }
}

TEST(Recording, LevelsAreThePeaksOfEachSideUntilTheRecordingStops) {
    use(0);
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
    ASSERT_NE(recording, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(recording, &info));
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_RECORD));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(BASS_ChannelIsActive(recording), static_cast<uint32_t>(VP_ACTIVE_PLAYING));

    // A full 20 ms window of the tone holds its peaks.
    uint32_t level = 0;
    // The low 16 bits hold the left peak and the high 16 bits the right peak; this first waits for
    // any right level before waiting for the left to settle near 16384.
    ASSERT_TRUE(waitUntil([&] { return ((level = BASS_ChannelGetLevel(recording)) >> 16) > 0; }));
    ASSERT_TRUE(waitUntil([&] {
        level = BASS_ChannelGetLevel(recording);
        return std::abs(static_cast<int>(level & 0xFFFF) - 16384) < 100;
    })) << (level & 0xFFFF);
    EXPECT_NEAR(static_cast<double>(level >> 16), 8192, 100);

    ASSERT_TRUE(BASS_ChannelStop(recording));
    // A stopped recording's handle is no longer valid for levels or stopping, yet IsActive still
    // reports it as stopped.
    EXPECT_EQ(BASS_ChannelGetLevel(recording), ~0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    EXPECT_EQ(BASS_ChannelIsActive(recording), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    EXPECT_FALSE(BASS_ChannelStop(recording));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
}

TEST(Recording, FileAtAnotherRateAndMonoRecordingsAreConverted) {
    // Device 1 plays slow.wav, so the two recordings below convert 22050 Hz mono to 44100 Hz
    // stereo and to 48000 Hz mono.
    use(1);  // a 1 kHz mono file at 22050 Hz
    Collector stereo, mono;
    const VpHandle a = BASS_RecordStart(44100, 2, 0, Collector::proc, &stereo);
    const VpHandle b = BASS_RecordStart(48000, 1, 0, Collector::proc, &mono);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Each threshold is half a second: 44100 stereo samples at 44100 Hz, and 24000 mono samples at
    // 48000 Hz.
    ASSERT_TRUE(waitUntil([&] { return stereo.size() >= 44100 && mono.size() >= 24000; }));
    BASS_ChannelStop(a);
    BASS_ChannelStop(b);
    const Audio s = stereo.audio(44100, 2), m = mono.audio(48000, 1);
    EXPECT_NEAR(frequency(channel(s, 0), 44100), 1000.0, 1.0);
    EXPECT_NEAR(frequency(channel(s, 1), 44100), 1000.0, 1.0);
    // The right side of the stereo recording is checked as well, so the mono file must reach both
    // sides at its 0.5 amplitude.
    EXPECT_NEAR(peak(channel(s, 1)), 0.5, 0.01);
    EXPECT_NEAR(frequency(channel(m, 0), 48000), 1000.0, 1.0);
    EXPECT_NEAR(peak(channel(m, 0)), 0.5, 0.01);
}

TEST(Recording, BadFormatsAreRefused) {
    use(0);
    struct Bad {
        uint32_t freq, chans;
    };
    // Rates just outside 8000–192000 Hz and channel counts of 0 or 3 are refused.
    for (const Bad bad : {Bad{7999, 2}, Bad{192001, 2}, Bad{44100, 0}, Bad{44100, 3}}) {
        // Packs both fields into one traced number, for example 79992 for 7999 Hz and 2 channels.
        SCOPED_TRACE(bad.freq * 10 + bad.chans);
        EXPECT_EQ(BASS_RecordStart(bad.freq, bad.chans, 0, nullptr, nullptr), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FORMAT));
    }
}

TEST(Recording, CallbackThatSaysStopEndsTheRecording) {
    use(0);
    // Returning 0 from the first callback must end the recording.
    auto once = [](VpHandle, const void *, uint32_t, void *) -> VpBool { return 0; };
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, once, nullptr);
    ASSERT_NE(recording, 0u);
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(recording) == VP_ACTIVE_STOPPED; }));
}

TEST(Recording, FreeingTheDeviceEndsItsRecordings) {
    use(1);
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
    ASSERT_NE(recording, 0u);
    // Freeing the device ends the recording at once, without a wait, as the checks below show.
    ASSERT_TRUE(BASS_RecordFree());
    EXPECT_EQ(BASS_ChannelIsActive(recording), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelGetLevel(recording), ~0u);
    // Initialised again so device 1 is still usable by the next test.
    ASSERT_TRUE(BASS_RecordInit(1));
}

TEST(Recording, UnpluggedDeviceEndsTheRecordingAndRecordsAgainOncePluggedIn) {
    use(1);
    const auto file = VirtualInputs::path_ / "slow.wav", away = VirtualInputs::path_ / "away.wav";
    const VpHandle recording = BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
    ASSERT_NE(recording, 0u);
    // Waiting for a level makes sure the recording runs before the input goes away.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetLevel(recording) > 0; }));
    // Renaming the input's file away is what unplugs the device; renaming it back plugs it in
    // again.
    std::filesystem::rename(file, away);
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(recording) == VP_ACTIVE_STOPPED; }));
    EXPECT_EQ(BASS_ChannelGetLevel(recording), ~0u);
    // While the file is missing, a new recording on the same selected device fails with a device
    // error.
    EXPECT_EQ(BASS_RecordStart(44100, 2, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));

    std::filesystem::rename(away, file);
    // No new init is needed: the device stays initialised and records again once the file is back.
    const VpHandle again = BASS_RecordStart(44100, 2, 0, nullptr, nullptr);
    ASSERT_NE(again, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelGetLevel(again) > 0; }));
    EXPECT_TRUE(BASS_ChannelStop(again));
}

}  // namespace
}  // namespace velmor::test
