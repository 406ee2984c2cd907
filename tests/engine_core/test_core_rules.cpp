// The engine core's own rules, without the platform: error translation, path rules, the rate of
// an unset rate change, and events raised only after the lock that collected them is released.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "cd_drive.h"
#include "cd_track_path.h"
#include "engine.h"
#include "events.h"
#include "platform_api.h"
#include "settings_reapplication.h"
#include "sound_loader.h"

namespace velmor::engine {
namespace {

// Several platform codes share one engine code, as 2, 27, 31 and 41 all give -6. Codes the
// translation does not list, including the largest unsigned value, fall to -100.
TEST(PlatformErrors, TranslateToEngineCodes) {
    const struct {
        uint32_t platform;
        int32_t engine;
    } table[] = {
        {0, 0},     {1, -2},    {33, -2},   {2, -6},    {27, -6},   {31, -6},   {41, -6},  {3, -22},
        {6, -21},   {7, -3},    {12, -36},  {14, -14},  {17, -41},  {22, -17},  {23, -5},  {32, -15},
        {34, -18},  {37, -40},  {39, -19},  {40, -16},  {5, -100},  {8, -100},  {13, -100}, {0xFFFFFFFF, -100},
    };
    for (const auto &row : table) EXPECT_EQ(translatePlatformError(row.platform), row.engine) << row.platform;
}

TEST(PlatformErrors, AFailedCallIsNeverReportedAsSuccess) {
    Platform saved = platform();
    // A zero code read after a failed call would otherwise pass as success, so lastPlatformError
    // turns it into DJ_ERR_OTHER.
    platform().core.BASS_ErrorGetCode = [] { return 0u; };  // a failure the platform did not describe
    EXPECT_EQ(lastPlatformError(), DJ_ERR_OTHER);
    platform().core.BASS_ErrorGetCode = [] { return 2u; };
    EXPECT_EQ(lastPlatformError(), DJ_ERR_FILE);
    // The saved function table must be put back so that later tests in the process see it
    // unchanged.
    platform() = saved;
    EXPECT_EQ(lastPlatformError(), DJ_ERR_OTHER) << "platform not loaded";
}

// The folder is joined exactly as given, so it carries its own trailing slash. Absolute paths,
// URLs, drive-letter paths and the empty name pass through unchanged.
TEST(SoundPaths, OnlyRelativePathsGetTheSoundsFolder) {
    const struct {
        const char *path;
        const char *loaded;
    } table[] = {
        {"song.mp3", "/music/song.mp3"},
        {"sub/song.mp3", "/music/sub/song.mp3"},
        {"/abs/song.mp3", "/abs/song.mp3"},
        {"http://host/song.mp3", "http://host/song.mp3"},
        {"d:\\Track05.cda", "d:\\Track05.cda"},
        {"", ""},
    };
    for (const auto &row : table) EXPECT_EQ(withSoundsFolder("/music/", row.path), row.loaded) << row.path;
    EXPECT_EQ(withSoundsFolder("", "song.mp3"), "song.mp3");
}

TEST(SoundPaths, CdTrackPathsNameAKnownDriveAndTheTrackBeforeTheExtension) {
    // The drive number that cdTrackOfPath reports is the drive's index in the engine's global
    // list: d is 0 and e is 1.
    for (const char *letter : {"d", "e"}) {
        auto drive = makeOwned<CCdDrive>();
        drive->letter = letter;
        engine().cdDrives.append(std::move(drive));
    }
    const struct {
        const char *path;
        bool named;
        int16_t drive;
        int32_t track;
    } table[] = {
        {"d:\\Track05.cda", true, 0, 5},
        {"D:\\Track05.cda", true, 0, 5},
        {"e:/Track12.cda", true, 1, 12},
        {"f:\\Track01.cda", false, -1, 0},
        {"/music/d.mp3", false, -1, 0},
        // Only the track path's own form: a relative song name starting with a drive's letter
        // is a file.
        {"drums.mp3", false, -1, 0},
        {"d.mp3", false, -1, 0},
        {"d:Track05.cda", false, -1, 0},
        {"de:\\Track05.cda", false, -1, 0},
    };
    for (const auto &row : table) {
        int16_t drive = -1;
        int32_t track = 0;
        // A path is named only when it has the drive's single letter followed by a colon, either
        // slash and a track file. The letter matches in either case, and the track number is read
        // from the digits before the extension.
        EXPECT_EQ(cdTrackOfPath(row.path, drive, track), row.named) << row.path;
        if (row.named) {
            EXPECT_EQ(drive, row.drive) << row.path;
            EXPECT_EQ(track, row.track) << row.path;
        }
    }
    // The drive list is global engine state, so it is cleared so that later tests do not see these
    // two drives.
    engine().cdDrives.clear();
}

TEST(Settings, AnUnsetRateIsTheSoundsOwnRate) {
    // The setting is a percentage change of the sound's own rate: 50 gives 44100 × 1.5 = 66150 and
    // -10 gives 48000 × 0.9 = 43200. -1 is not taken as -1 %, since that would give 43659.
    EXPECT_FLOAT_EQ(rateForSetting(44100.0f, -1.0f), 44100.0f);
    EXPECT_FLOAT_EQ(rateForSetting(44100.0f, 50.0f), 66150.0f);
    EXPECT_FLOAT_EQ(rateForSetting(48000.0f, -10.0f), 43200.0f);
    EXPECT_FLOAT_EQ(rateForSetting(44100.0f, 0.0f), 44100.0f);
}

std::mutex *heldByTest = nullptr;
std::vector<int32_t> raised;
bool lockWasFree = true;
void recordEvent(int16_t, int32_t event, int32_t) {
    // try_lock succeeds only when the mutex is free at the moment the event is raised. The lock is
    // released at once so the test's own state is unchanged.
    const bool free = heldByTest->try_lock();
    if (free) heldByTest->unlock();
    lockWasFree = lockWasFree && free;
    raised.push_back(event);
}

TEST(Events, DeferredEventsAreRaisedInOrderAfterTheLockIsReleased) {
    std::mutex lock;
    heldByTest = &lock;
    setEventsCallback(&recordEvent);
    {
        DeferredEvents events;  // declared before the guard: raised after it is released
        std::lock_guard guard(lock);
        events.add(0, DJ_EVENT_LIST_ITEM_LOADED, 3);
        events.add(0, DJ_EVENT_VOLUME, 0);
        // While the guard is held, added events are only queued and nothing reaches the callback.
        EXPECT_TRUE(raised.empty());
    }
    setEventsCallback(nullptr);
    raiseEvent(0, DJ_EVENT_CLOSED, 0);  // dropped: no callback
    // Only the two deferred events arrive, in the order they were added. The closed event raised
    // with no callback set leaves no trace.
    EXPECT_EQ(raised, (std::vector<int32_t>{DJ_EVENT_LIST_ITEM_LOADED, DJ_EVENT_VOLUME}));
    EXPECT_TRUE(lockWasFree);
}

}  // namespace
}  // namespace velmor::engine
