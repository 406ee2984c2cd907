// An export sounds as the player sounds: the same section at the same settings, played in real
// time on the virtual WAV output and exported faster than real time, gives the same signal
// once the stretcher has started. Runs on its own (see CMakeLists.txt): the played half is a
// live tempo stream.
#include "test_playback_fixture.h"

#include <algorithm>

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

class ExportRealtime : public PlaybackTest {};

// The lag in frames (within ±maxLag) at which `b` shifted best matches `a` over [begin, end).
int64_t bestLag(const std::vector<float> &a, const std::vector<float> &b, int64_t begin, int64_t end, int64_t maxLag) {
    int64_t best = 0;
    double bestScore = -1e300;
    for (int64_t lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0.0;
        for (int64_t i = begin; i < end; i += 4) {
            const int64_t j = i + lag;
            if (j >= 0 && j < static_cast<int64_t>(b.size())) score += static_cast<double>(a[i]) * b[j];
        }
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

TEST_F(ExportRealtime, TheExportedSectionIsWhatThePlayerPlays) {
    // A sweep: every stretch of it sounds different, so a shifted or wrongly stretched
    // rendering cannot match.
    const std::string song = writeSound("sweep.wav", sweep(300.0, 1500.0, 16.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, -20.0f), DJ_OK);
    ASSERT_EQ(djSetPlayerVolume(player, 80.0f, 0), DJ_OK);
    ASSERT_EQ(djSetPlayerBalance(player, 10), DJ_OK);
    const auto target = host.file("section.wav");
    ASSERT_EQ(djExportSound(player, target.c_str(), 3000, 13000, DJ_EXPORT_WAV), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_EXPORT_FINISHED, 1, 120s));
    ASSERT_EQ(events.events().back().data, DJ_OK);

    ASSERT_EQ(djSetScaleUnits(player, 0), 1);
    ASSERT_EQ(djPlaySoundFromTo(player, 3000, 13000), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, 1, 60s));
    const Audio played = rendered();
    const Audio exported = readAudio(target);
    ASSERT_EQ(exported.rate, played.rate);

    const Span span = soundSpan(played, 0.02f);
    ASSERT_GE(span.first, 0);
    EXPECT_NEAR(exported.seconds(), 12.5, 0.05);
    EXPECT_NEAR(span.seconds(played.rate), exported.seconds(), 0.1) << "the player stops within a poll round";

    // Aligned on the middle, compared after the stretcher's start-up and before the end.
    const int64_t startUp = exported.rate / 5;  // 200 ms
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const std::vector<float> ours = channel(exported, side);
        const std::vector<float> heard = channel(played, side, span.first);
        const int64_t lag = bestLag(ours, heard, exported.rate * 4, exported.rate * 5, exported.rate / 20);
        EXPECT_LE(std::abs(lag), exported.rate / 20);
        double difference = 0.0, energy = 0.0, heardEnergy = 0.0;
        int64_t compared = 0;
        const int64_t end = std::min<int64_t>(static_cast<int64_t>(ours.size()) - startUp,
                                              static_cast<int64_t>(heard.size()) - lag - startUp);
        for (int64_t i = startUp; i < end; ++i) {
            const double d = static_cast<double>(ours[i]) - heard[i + lag];
            difference += d * d;
            energy += static_cast<double>(ours[i]) * ours[i];
            heardEnergy += static_cast<double>(heard[i + lag]) * heard[i + lag];
            ++compared;
        }
        ASSERT_GT(compared, exported.rate * 11);
        EXPECT_LT(std::sqrt(difference / energy), 0.01) << "lag " << lag;
        EXPECT_NEAR(std::sqrt(energy / heardEnergy), 1.0, 0.005) << "volume and balance as the mixer applies them";
    }
}

}  // namespace
}  // namespace velmor::test
