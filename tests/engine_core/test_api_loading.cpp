// Players and sound loading, as a host sees them: the five loaders, their events, failures that
// leave nothing behind, paths, settings kept from sound to sound, closing.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <random>

#include "engine_host.h"

namespace velmor::test {
namespace {

// startEngineWithPlayer must give player 0, and a 1 s 440 Hz tone is written. The platform channel
// count is taken only after that, so every later check compares against the count with the engine
// and player but no sound.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = startEngineWithPlayer();
        ASSERT_EQ(player, 0);
        ASSERT_TRUE(writeAudio(tone, sine(440.0, 1.0), FileFormat::Wav16));
        baseChannels = platformChannelCount();
    }
    void TearDown() override { djExit(); }

    EngineHost host;
    EventRecorder recorder;
    int16_t player = -1;
    // Initialised from `host`, which is constructed first because it is declared earlier in the
    // class.
    std::filesystem::path tone = host.file("tone.wav");
    int64_t baseChannels = 0;
};

enum class Loader { Plain, Mixing, Mono, Memory, MemoryMixing };

// Sends the call to one of the five exports. File loaders ignore `image`, and memory loaders
// ignore `path`. The final return is reached only for a value outside the enum.
int32_t load(Loader loader, int16_t player, const std::filesystem::path &path, const std::vector<uint8_t> &image) {
    const auto length = static_cast<int32_t>(image.size());
    switch (loader) {
    case Loader::Plain: return djLoadSound(player, path.c_str());
    case Loader::Mixing: return djLoadSoundForMixing(player, path.c_str());
    case Loader::Mono: return djLoadSoundInMono(player, path.c_str());
    case Loader::Memory: return djLoadSoundFromMemory(player, image.data(), length);
    case Loader::MemoryMixing: return djLoadSoundFromMemoryForMixing(player, image.data(), length);
    }
    return DJ_ERR_OTHER;
}

struct LoaderCase {
    Loader loader;
    const char *name;
    int channels;       // platform channels a loaded sound holds (a decoder under a tempo stream: 2)
    int16_t tempo;      // djSetTempoPerc on the loaded sound
    int loadedEvents;   // event 4 raised by the load
};

// The two mixing loaders hold 2 channels and accept a tempo. The plain, mono and memory loaders
// refuse the tempo with DJ_ERR_NOT_MIXING, and only the plain memory loader raises no loaded
// event.
constexpr LoaderCase kLoaders[] = {
    {Loader::Plain, "plain", 1, DJ_ERR_NOT_MIXING, 1},
    {Loader::Mixing, "mixing", 2, DJ_OK, 1},
    {Loader::Mono, "mono", 1, DJ_ERR_NOT_MIXING, 1},
    {Loader::Memory, "memory", 1, DJ_ERR_NOT_MIXING, 0},
    {Loader::MemoryMixing, "memory for mixing", 2, DJ_OK, 1},
};

TEST_F(LoadingTest, EachLoaderMakesItsKindOfSoundAndRaisesItsEvents) {
    const std::vector<uint8_t> image = readBytes(tone);
    for (const LoaderCase &c : kLoaders) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        // Each case loads over the sound from the case before, in the same player.
        ASSERT_EQ(load(c.loader, player, tone, image), 0);
        EXPECT_TRUE(channelsSettleAt(baseChannels + c.channels)) << "the previous sound is released";
        EXPECT_EQ(djGetStatus(player), 3);
        EXPECT_NEAR(djGetSoundDuration(player), 1000, 2);
        EXPECT_EQ(recorder.count(DJ_EVENT_LOADED), c.loadedEvents);
        for (const RecordedEvent &event : recorder.events()) {
            EXPECT_EQ(event.thread, std::this_thread::get_id()) << "load events come on the caller's thread";
            EXPECT_EQ(event.number, player);
        }
        EXPECT_EQ(djSetTempoPerc(player, 10.0f), c.tempo);
        if (c.tempo == DJ_OK) {
            // The tempo goes back to 0 so that the next case's 1000 ms duration check is not
            // shortened by this case's +10 %.
            EXPECT_EQ(djSetTempoPerc(player, 0.0f), DJ_OK);  // the tempo is kept for later sounds
        }
    }
    ASSERT_EQ(djCloseSound(player), 0);
    EXPECT_TRUE(channelsSettleAt(baseChannels));
}

TEST_F(LoadingTest, PlainLoadRefusesInternetAddressesWithoutMakingAChannel) {
    for (const char *address : {"http://localhost:1/song.mp3", "ftp://localhost:1/song.mp3"}) {
        SCOPED_TRACE(address);
        // A tone is loaded first in each round. The refused address then leaves no sound at all,
        // as the failing close shows.
        ASSERT_EQ(djLoadSound(player, tone.c_str()), 0);
        EXPECT_EQ(djLoadSound(player, address), DJ_ERR_FILE);
        EXPECT_TRUE(channelsSettleAt(baseChannels));
        EXPECT_EQ(djCloseSound(player), DJ_ERR_NO_SOUND);
    }
}

TEST_F(LoadingTest, ModulesLoadWithExtendedFormatsOn) {
    const auto module = host.file("tune.mod");
    writeBytes(module, tinyModule());
    EXPECT_EQ(djLoadSound(player, module.c_str()), 0);
    EXPECT_EQ(djLoadSoundForMixing(player, module.c_str()), 0);
    // A module loaded for mixing accepts a tempo like any other mixing sound.
    EXPECT_EQ(djSetTempoPerc(player, -10.0f), 0);
    EXPECT_EQ(djCloseSound(player), 0);
    EXPECT_TRUE(channelsSettleAt(baseChannels));
}

TEST(LoadingWithoutExtendedFormats, ModulesAreRefusedAndLeaveThePlayerEmpty) {
    EngineHost host;
    // Extended formats are off here, so every loader refuses the module with DJ_ERR_EXTENDED_OFF,
    // including the memory loaders that get the same bytes.
    ASSERT_EQ(djInit(0), 1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    const auto module = host.file("tune.mod");
    writeBytes(module, tinyModule());
    const int64_t base = platformChannelCount();
    const std::vector<uint8_t> image = tinyModule();
    for (const LoaderCase &c : kLoaders) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.loader, player, module, image), DJ_ERR_EXTENDED_OFF);
        EXPECT_TRUE(channelsSettleAt(base));
        EXPECT_EQ(djGetStatus(player), 0);
    }
    djExit();
}

// Files that are not sounds: a load fails with a translated platform error, leaves the player
// empty (also when a sound was loaded before) and no channel behind.
TEST_F(LoadingTest, BrokenFilesFailAndLeaveNothingBehind) {
    const std::vector<uint8_t> wav = readBytes(tone);
    // A fixed seed makes the noise file the same on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(20000);
    for (uint8_t &byte : noise) byte = static_cast<uint8_t>(random());
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
        {"noise", noise},
    };
    for (const LoaderCase &c : kLoaders) {
        for (const auto &file : files) {
            SCOPED_TRACE(std::string(c.name) + ", " + file.name);
            const auto path = host.file(file.name);
            writeBytes(path, file.bytes);
            ASSERT_EQ(djLoadSound(player, tone.c_str()), 0);
            const int32_t result = load(c.loader, player, path, file.bytes);
            EXPECT_TRUE(result == DJ_ERR_FILE || result == DJ_ERR_FORMAT) << result;
            EXPECT_TRUE(channelsSettleAt(baseChannels));
            EXPECT_EQ(djGetStatus(player), 0);
            EXPECT_EQ(djCloseSound(player), DJ_ERR_NO_SOUND);
        }
        // Memory loaders take no path, so the missing-file case applies only to the three file
        // loaders.
        if (c.loader == Loader::Memory || c.loader == Loader::MemoryMixing) continue;
        SCOPED_TRACE(std::string(c.name) + ", missing");
        EXPECT_EQ(load(c.loader, player, host.file("missing.wav"), {}), DJ_ERR_FILE);
        EXPECT_TRUE(channelsSettleAt(baseChannels));
    }
}

TEST_F(LoadingTest, RelativePathsGetTheSoundsFolderOnceASoundIsLoaded) {
    const std::string folder = host.file("").parent_path().string();  // no trailing '/'
    // Setting the folder before any sound is loaded has no effect, so the relative name that
    // follows is not found.
    djSetSoundsDir(player, folder.c_str());                           // ignored: no sound yet
    EXPECT_EQ(djLoadSound(player, "tone.wav"), DJ_ERR_FILE);

    ASSERT_EQ(djLoadSound(player, tone.c_str()), 0);
    djSetSoundsDir(player, folder.c_str());
    EXPECT_EQ(djLoadSound(player, "tone.wav"), 0);
    EXPECT_EQ(djLoadSoundForMixing(player, "tone.wav"), 0);
    EXPECT_EQ(djCloseSound(player), 0);
    // The folder set earlier still applies to relative names after the sound has been closed.
    EXPECT_EQ(djLoadSoundInMono(player, "tone.wav"), 0) << "the folder survives closing";
    EXPECT_EQ(djLoadSound(player, tone.c_str()), 0) << "absolute paths are used as given";
}

TEST_F(LoadingTest, SettingsMadeBeforeALoadApplyToTheNewSound) {
    const auto longer = host.file("longer.wav");
    ASSERT_TRUE(writeAudio(longer, sine(440.0, 2.2), FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundForMixing(player, tone.c_str()), 0);
    // The volume, balance and tempo are set on the first sound. The two loads below show which of
    // them carry over.
    ASSERT_EQ(djSetPlayerVolume(player, 50.0f, 0), 0);
    ASSERT_EQ(djSetPlayerBalance(player, 25), 0);
    ASSERT_EQ(djSetTempoPerc(player, 10.0f), 0);

    ASSERT_EQ(djLoadSoundForMixing(player, longer.c_str()), 0);
    EXPECT_NEAR(djGetPlayerVolume(player, 0), 50.0f, 0.2f);
    // After the set of 25, the get reports 75.
    EXPECT_EQ(djGetPlayerBalance(player), 75);
    // The 2200 ms sound at +10 % tempo lasts 2200 / 1.1 = 2000 ms.
    EXPECT_NEAR(djGetSoundDuration(player), 2000, 5) << "2.2 s at +10 % tempo";

    ASSERT_EQ(djLoadSound(player, longer.c_str()), 0);  // plain: no tempo, volume and balance kept
    EXPECT_NEAR(djGetPlayerVolume(player, 0), 50.0f, 0.2f);
    EXPECT_EQ(djGetPlayerBalance(player), 75);
    // The plain loader takes no tempo, so the duration is the file's own 2200 ms.
    EXPECT_NEAR(djGetSoundDuration(player), 2200, 5);
}

TEST_F(LoadingTest, CloseUnloadsOnceAndRaisesItsEvent) {
    ASSERT_EQ(djLoadSoundForMixing(player, tone.c_str()), 0);
    recorder.clear();
    EXPECT_EQ(djCloseSound(player), 0);
    EXPECT_EQ(djCloseSound(player), DJ_ERR_NO_SOUND);
    EXPECT_EQ(recorder.count(DJ_EVENT_CLOSED), 1);
    EXPECT_EQ(recorder.count(DJ_EVENT_STOPPED), 0) << "closing stops without the stopped event";
    EXPECT_EQ(djGetStatus(player), 0);
    EXPECT_TRUE(channelsSettleAt(baseChannels));
    // Player 7 was never added.
    EXPECT_EQ(djCloseSound(7), DJ_ERR_NO_PLAYER);
}

TEST_F(LoadingTest, UnknownPlayersAreRefusedByEveryLoader) {
    const std::vector<uint8_t> image = readBytes(tone);
    // Only player 0 exists, so 3 and -1 are both refused by every loader.
    for (const LoaderCase &c : kLoaders) EXPECT_EQ(load(c.loader, 3, tone, image), DJ_ERR_NO_PLAYER) << c.name;
    for (const LoaderCase &c : kLoaders) EXPECT_EQ(load(c.loader, -1, tone, image), DJ_ERR_NO_PLAYER) << c.name;
}

TEST_F(LoadingTest, PerPlayerSettersClampAndIgnoreUnknownPlayers) {
    // Only the value 1 on a known player returns 1. Values 5 and -1, and the unknown player 9, all
    // give 0.
    EXPECT_EQ(djSetScaleUnits(player, 5), 0);
    EXPECT_EQ(djSetScaleUnits(player, -1), 0);
    EXPECT_EQ(djSetScaleUnits(player, 1), 1);
    EXPECT_EQ(djSetScaleUnits(9, 1), 0);
    // These setters return nothing. Unknown player 9 must just be accepted without effect.
    djSetRwForwGranularity(9, 3);  // nothing happens
    djSetSmoothingTimeLength(9, 3);
    djSetSoundsDir(9, "/x");
    djSetRewindOnStop(9, 0);
}

// A callback may call back into the engine, from its own thread and from another one while it
// waits: no engine lock is held while it runs.
std::atomic<int32_t> statusFromOtherThread{-99};
// -99 stays in place if the callback never ran or the other thread's answer did not come within 10
// s.
std::atomic<int32_t> statusFromCallbackThread{-99};
// Acts only on DJ_EVENT_LOADED. It asks for the status once on the callback's own thread and once
// from a thread started with std::async, waiting up to 10 s for that answer.
void callBackIntoEngine(int16_t number, int32_t event, int32_t) {
    if (event != DJ_EVENT_LOADED) return;
    statusFromCallbackThread = djGetStatus(number);
    auto other = std::async(std::launch::async, [number] { return djGetStatus(number); });
    if (other.wait_for(std::chrono::seconds(10)) == std::future_status::ready) statusFromOtherThread = other.get();
}

TEST_F(LoadingTest, CallbackCanCallBackIntoTheEngine) {
    djSetEventsCallback(&callBackIntoEngine);
    // Load events come on the caller's thread, so both atomics are set by the time this call
    // returns.
    ASSERT_EQ(djLoadSoundForMixing(player, tone.c_str()), 0);
    EXPECT_EQ(statusFromCallbackThread, 3);
    EXPECT_EQ(statusFromOtherThread, 3);
}

// Loading re-applies the kept rate; with no rate set the sound plays at its own rate.
TEST_F(LoadingTest, MixingSoundWithNoRateSetPlaysAtItsOwnPitch) {
    ASSERT_EQ(djLoadSoundForMixing(player, tone.c_str()), 0);
    ASSERT_EQ(djPlaySound(player, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(DJ_EVENT_SOUND_FINISHED) == 1; }));
    djExit();  // finishes the WAV output
    const Audio heard = readAudio(host.wavOutput());
    // The first sample above 0.1 marks where the tone starts, skipping any leading silence.
    const int64_t start = firstAbove(channel(heard, 0), 0.1f);
    ASSERT_GE(start, 0);
    // Frames 2000 to 30000 after the onset skip the attack and give a long window, which allows
    // the tight 0.5 Hz tolerance.
    EXPECT_NEAR(frequency(channel(heard, 0, start + 2000, start + 30000), heard.rate), 440.0, 0.5);
}

}  // namespace
}  // namespace velmor::test
