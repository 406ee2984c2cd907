// BPM detection through the exported functions, on decoding streams of written click tracks.
#include <gtest/gtest.h>

#include <atomic>

#include "fx_session.h"
#include "velmor/platform.h"

namespace velmor::platform::fx::test {
namespace {

// Filled by onProgress during the first test's detection and read once it returns.
std::atomic<int> progressCalls{0};
std::atomic<float> lastProgress{0.0f};

void onProgress(VpHandle, float percent) {
    ++progressCalls;
    lastProgress = percent;
}

// Packs the BPM range as the API takes it: minimum in the low 16 bits, maximum in the high, so
// range(50, 220) is 50 + 220 * 65536 = 14417970.
uint32_t range(uint32_t minimum, uint32_t maximum) { return minimum | maximum << 16; }

// Detects over the whole 20 s with range 0, expecting progress reported more than once and ending
// at exactly 100. The result then feeds Translate until BASS_FX_BPM_Free drops it.
TEST(BpmApiTest, DetectsTranslatesAndForgets) {
    const VpHandle stream = decodingStream(velmor::test::clicks(128.5, 20.0), "clicks.wav");
    ASSERT_NE(stream, 0u);
    const float bpm = BASS_FX_BPM_DecodeGet(stream, 0.0, 20.0, 0, 3, onProgress);
    EXPECT_NEAR(bpm, 128.5f, 0.5f);
    EXPECT_GT(progressCalls.load(), 1);
    EXPECT_EQ(lastProgress.load(), 100.0f);

    // Percent of the original speed to BPM.
    EXPECT_FLOAT_EQ(BASS_FX_BPM_Translate(stream, 110.0f, VP_FX_BPM_TRAN_PERCENT2), bpm * 1.1f);
    // Flag value 1 is refused with VP_ERROR_ILLPARAM.
    EXPECT_EQ(BASS_FX_BPM_Translate(stream, 110.0f, 1), 0.0f);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_TRUE(BASS_FX_BPM_Free(stream));
    // After Free the detected tempo is gone, so translation gives 0.
    EXPECT_EQ(BASS_FX_BPM_Translate(stream, 100.0f, VP_FX_BPM_TRAN_PERCENT2), 0.0f);
    EXPECT_TRUE(BASS_StreamFree(stream));
    // Once the stream is freed, a second Free fails.
    EXPECT_FALSE(BASS_FX_BPM_Free(stream));
}

TEST(BpmApiTest, FastBeatInsideAWideRangeIsNotHalved) {
    const VpHandle stream = decodingStream(velmor::test::clicks(174.0, 12.0), "fast.wav");
    EXPECT_NEAR(BASS_FX_BPM_DecodeGet(stream, 1.0, 12.0, range(50, 220), 3, nullptr), 174.0f, 0.5f);
    // The same 174 BPM track folds to 87 when the range stops at 100.
    EXPECT_NEAR(BASS_FX_BPM_DecodeGet(stream, 1.0, 12.0, range(60, 100), 3, nullptr), 87.0f, 0.5f);
    BASS_StreamFree(stream);
}

TEST(BpmApiTest, SilenceHasNoTempo) {
    const VpHandle stream = decodingStream(velmor::test::silence(5.0), "silence.wav");
    EXPECT_EQ(BASS_FX_BPM_DecodeGet(stream, 0.0, 5.0, 0, 3, nullptr), 0.0f);
    // With no tempo found, Translate also gives 0.
    EXPECT_EQ(BASS_FX_BPM_Translate(stream, 100.0f, VP_FX_BPM_TRAN_PERCENT2), 0.0f);
    BASS_StreamFree(stream);
}

TEST(BpmApiTest, RefusesBadInput) {
    const VpHandle stream = decodingStream(velmor::test::clicks(120.0, 3.0), "short.wav");
    struct Bad {
        double start, end;
        uint32_t range;
        int32_t error;
    };
    // A reversed range, an end before the start and a negative start are illegal parameters; a
    // window beyond the 3 s stream is a position error.
    for (const Bad bad : {Bad{0.0, 3.0, range(200, 100), VP_ERROR_ILLPARAM}, Bad{2.0, 1.0, 0, VP_ERROR_ILLPARAM},
                          Bad{-1.0, 2.0, 0, VP_ERROR_ILLPARAM}, Bad{10.0, 20.0, 0, VP_ERROR_POSITION}}) {
        EXPECT_EQ(BASS_FX_BPM_DecodeGet(stream, bad.start, bad.end, bad.range, 3, nullptr), 0.0f);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(bad.error));
    }
    BASS_StreamFree(stream);
    // The handle was freed just above.
    EXPECT_EQ(BASS_FX_BPM_DecodeGet(stream, 0.0, 3.0, 0, 3, nullptr), 0.0f);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));

    // A playing stream needs an output device, here the WAV device. Flags 0 leave out
    // VP_STREAM_DECODE, so detection refuses the stream.
    WavSession session;
    ASSERT_TRUE(session.ok());
    const auto path = virtualWavPath().parent_path() / "playing_clicks.wav";
    ASSERT_TRUE(velmor::test::writeAudio(path, velmor::test::clicks(120.0, 3.0), velmor::test::FileFormat::Wav16));
    const VpHandle playing = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    EXPECT_EQ(BASS_FX_BPM_DecodeGet(playing, 0.0, 3.0, 0, 3, nullptr), 0.0f);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DECODE));
    BASS_StreamFree(playing);
}

}  // namespace
}  // namespace velmor::platform::fx::test
