// Start-up and shutdown, output devices and the engine-wide settings, as a host sees them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine_host.h"

namespace velmor::test {
namespace {

// Thread-local keys are handed out lowest first: a new one's number counts those in use.
std::size_t threadKeysInUse() {
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0) return SIZE_MAX;
    pthread_key_delete(key);
    return key;
}

class StartupTest : public ::testing::Test {
protected:
    EngineHost host;
    void TearDown() override { djExit(); }
};

TEST_F(StartupTest, InitAndExitAlternateWithoutLeavingThreadsFilesOrFolders) {
    // The first cycle loads the system libraries the platform stands on; count from after it.
    ASSERT_EQ(djInit(1), 1);
    djExit();
    const std::size_t threads = threadCount();
    const std::size_t files = openFileCount();
    const std::size_t keys = threadKeysInUse();

    const auto tone = host.file("tone.wav");
    ASSERT_TRUE(writeAudio(tone, sine(440.0, 0.2), FileFormat::Wav16));
    for (int cycle = 0; cycle < 15; ++cycle) {
        ASSERT_EQ(djInit(1), 1) << "cycle " << cycle;
        EXPECT_EQ(EngineHost::entries(host.engineTemp()), 0u) << "nothing in the temporary folder";
        djInitOutputs(0, 500);
        const int16_t player = djAddPlayer(0);  // starts the poll thread
        ASSERT_GE(player, 0);
        // A tempo stream needs the tempo library bound to this start-up's core.
        EXPECT_EQ(djLoadSoundForMixing(player, tone.c_str()), 0) << "cycle " << cycle;
        djExit();
        EXPECT_EQ(threadCount(), threads) << "cycle " << cycle;
        EXPECT_EQ(openFileCount(), files) << "cycle " << cycle;
        EXPECT_EQ(threadKeysInUse(), keys) << "system libraries stay loaded, cycle " << cycle;
    }
}

// The descriptors of this process open on the platform's memory files, by the file's name
// ("/memfd:vlmA.tmp (deleted)" ...).
std::map<std::string, int> platformMemoryFiles() {
    std::map<std::string, int> files;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("/memfd:vlm", 0) == 0) files[target] = std::stoi(entry.path().filename().string());
    }
    return files;
}

// True while any part of a platform library is mapped into this process.
bool platformMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("vlm") != std::string::npos) return true;
    return false;
}

TEST_F(StartupTest, PlatformRunsFromSealedMemoryFilesThatNoOtherUserCanSwap) {
    // A temporary folder anyone may change, and another user watching it for a library to swap.
    std::filesystem::permissions(host.engineTemp(), std::filesystem::perms::all);
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::thread otherUser([&] {
        while (!stop) {
            for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(host.engineTemp())) ++seen;
        }
    });
    constexpr int kAllSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;
    for (int startUp = 0; startUp < 3; ++startUp) {
        ASSERT_EQ(djInit(1), 1);
        const auto files = platformMemoryFiles();
        ASSERT_EQ(files.size(), 4u) << "start-up " << startUp;
        for (const auto &[name, fd] : files) {
            // Sealed: not even this process can change the loaded code's file.
            EXPECT_EQ(fcntl(fd, F_GET_SEALS) & kAllSeals, kAllSeals) << name;
            EXPECT_EQ(pwrite(fd, "x", 1, 0), -1) << name;
        }
        djExit();
        EXPECT_TRUE(platformMemoryFiles().empty()) << "the memory files go with the libraries";
        EXPECT_FALSE(platformMapped()) << "the next start-up loads the platform afresh";
    }
    stop = true;
    otherUser.join();
    EXPECT_EQ(seen, 0) << "nothing was ever put in the shared folder";
}

TEST_F(StartupTest, SecondInitChangesNothingNotEvenTheExtendedFormatsSwitch) {
    ASSERT_EQ(djInit(0), 1);
    const int16_t outputs = djGetOutputsCount();
    EXPECT_EQ(djInit(1), 1);
    EXPECT_EQ(djGetOutputsCount(), outputs);

    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    ASSERT_GE(player, 0);
    const auto module = host.file("tune.mod");
    writeBytes(module, tinyModule());
    EXPECT_EQ(djLoadSound(player, module.c_str()), DJ_ERR_EXTENDED_OFF);
}

TEST_F(StartupTest, OutputsListThePlatformDevicesExceptTheSilentOne) {
    ASSERT_EQ(djInit(1), 1);
    using Describe = const char *(*)(uint32_t);
    const auto describe = platformFunction<Describe>("BASS_GetDeviceDescription");
    ASSERT_NE(describe, nullptr);
    int16_t platformDevices = 0;
    while (describe(static_cast<uint32_t>(platformDevices))) ++platformDevices;

    ASSERT_GE(djGetOutputsCount(), 2);  // the two virtual outputs at least
    EXPECT_EQ(djGetOutputsCount(), platformDevices - 1);
    for (int16_t output = 0; output < djGetOutputsCount(); ++output) {
        int32_t error = 1;
        EXPECT_STREQ(djGetOutputDesc(output, &error), describe(static_cast<uint32_t>(output + 1)));
        EXPECT_EQ(error, 0);
    }
    int32_t error = 0;
    EXPECT_STREQ(djGetOutputDesc(djGetOutputsCount(), &error), "");
    EXPECT_EQ(error, DJ_ERR_RANGE);
    EXPECT_STREQ(djGetOutputDesc(-1, &error), "");
    EXPECT_EQ(error, DJ_ERR_RANGE);
}

TEST_F(StartupTest, PlayersNeedAnInitialisedOutput) {
    ASSERT_EQ(djInit(1), 1);
    EXPECT_EQ(djAddPlayer(0), DJ_ERR_DRIVER);
    EXPECT_EQ(djCheckOutput(0), 0);
    EXPECT_EQ(djGetOutputDeviceLatency(0), DJ_ERR_DEVICE);
    EXPECT_EQ(djGetOutputDeviceMinBufferLength(0), DJ_ERR_DEVICE);

    djInitOutputs(0, 500);
    EXPECT_EQ(djCheckOutput(0), 1);
    EXPECT_EQ(djCheckOutput(1), 1);
    EXPECT_EQ(djCheckOutput(djGetOutputsCount()), 0);
    EXPECT_EQ(djAddPlayer(djGetOutputsCount()), DJ_ERR_DRIVER);
    EXPECT_EQ(djAddPlayer(0), 0);
    EXPECT_EQ(djAddPlayer(1), 1);
    EXPECT_EQ(djAddPlayer(0), 2);
}

TEST_F(StartupTest, OutputsAreInitialisedOnceWithTheFirstBufferLength) {
    ASSERT_EQ(djInit(1), 1);
    using GetConfig = uint32_t (*)(uint32_t);
    const auto getConfig = platformFunction<GetConfig>("BASS_GetConfig");
    djInitOutputs(0, 300);
    EXPECT_EQ(getConfig(VP_CONFIG_BUFFER), 300u);
    djInitOutputs(0, 900);
    EXPECT_EQ(getConfig(VP_CONFIG_BUFFER), 300u);
    // Without the latency switch the latency is unknown; the smallest buffer is known.
    EXPECT_EQ(djGetOutputDeviceLatency(0), DJ_ERR_LATENCY_UNKNOWN);
    EXPECT_EQ(djGetOutputDeviceLatency(-1), DJ_ERR_RANGE);
    EXPECT_EQ(djGetOutputDeviceMinBufferLength(djGetOutputsCount()), DJ_ERR_RANGE);
    EXPECT_GE(djGetOutputDeviceMinBufferLength(0), static_cast<int16_t>(getConfig(VP_CONFIG_UPDATEPERIOD)));
}

TEST_F(StartupTest, BufferLengthIsStoredBeforeInitAndGivenToThePlatformAfter) {
    EXPECT_EQ(djSetBufferLength(700), DJ_ERR_OTHER);
    ASSERT_EQ(djInit(1), 1);
    EXPECT_EQ(djSetBufferLength(250), 0);
    using GetConfig = uint32_t (*)(uint32_t);
    EXPECT_EQ(platformFunction<GetConfig>("BASS_GetConfig")(VP_CONFIG_BUFFER), 250u);
}

TEST_F(StartupTest, LatencySwitchTakesOnlyTheFirstCallAndMeasuresEveryOutput) {
    EXPECT_EQ(djSetCheckOutputDevicesLatency(1), 0);
    EXPECT_EQ(djSetCheckOutputDevicesLatency(0), 1);  // no effect
    EXPECT_EQ(djSetCheckOutputDevicesLatency(1), 1);
    ASSERT_EQ(djInit(1), 1);
    djInitOutputs(0, 500);
    EXPECT_EQ(djCheckOutput(0), 1);
    EXPECT_GE(djGetOutputDeviceLatency(0), 0);
    EXPECT_GE(djGetOutputDeviceLatency(1), 0);
}

TEST_F(StartupTest, AfterExitEveryPlayerFunctionSeesAnUnknownPlayer) {
    ASSERT_EQ(djInit(1), 1);
    djInitOutputs(0, 500);
    ASSERT_EQ(djAddPlayer(0), 0);
    djExit();
    EXPECT_EQ(djGetOutputsCount(), 0);
    EXPECT_EQ(djCloseSound(0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djLoadSound(0, "/nowhere.wav"), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djSetScaleUnits(0, 1), 0);
    EXPECT_EQ(djAddPlayer(0), DJ_ERR_DRIVER);
    // A new start-up rescans into empty lists and initialises the outputs again.
    ASSERT_EQ(djInit(1), 1);
    EXPECT_EQ(djAddPlayer(0), DJ_ERR_DRIVER);
    djInitOutputs(0, 500);
    EXPECT_EQ(djAddPlayer(0), 0);
}

TEST_F(StartupTest, StartUpWaitsForTheStartUpLockHeldElsewhere) {
    const auto lockPath = host.runtimeFolder() / "KORVANE_MUTEX";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another process's start-up, as far as the engine can tell

    std::atomic<bool> started{false};
    std::thread startUp([&] { started = djInit(1) == 1; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(started) << "start-up must wait for the lock";
    flock(fd, LOCK_UN);
    close(fd);
    startUp.join();
    EXPECT_TRUE(started);
    // The lock is released once the start-up is done.
    const int again = open(lockPath.c_str(), O_RDWR);
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
    close(again);
}

TEST_F(StartupTest, ExitWithoutInitIsHarmless) {
    djExit();
    djExit();
    EXPECT_EQ(djInit(1), 1);
}

// A CD image as a virtual drive: one audio track of one second.
std::filesystem::path writeCdImage(const std::filesystem::path &folder) {
    std::ofstream(folder / "disc.bin", std::ios::binary) << std::string(75 * 2352, '\0');
    std::ofstream(folder / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    return folder / "disc.cue";
}

TEST_F(StartupTest, CdWatcherReportsEveryDriveOnceFromItsOwnThread) {
    const auto image = writeCdImage(host.file(""));
    setenv("VELMOR_CD_IMAGES", image.c_str(), 1);
    EventRecorder recorder;
    ASSERT_EQ(djInit(1), 1);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(DJ_EVENT_CD_STATUS) >= 1; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // at least one more watcher round
    const auto events = recorder.events();
    ASSERT_EQ(recorder.count(DJ_EVENT_CD_STATUS), 1) << "no repeat while the status holds";
    EXPECT_EQ(events[0].number, 0);
    EXPECT_EQ(events[0].data, 2);  // disc present
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
    unsetenv("VELMOR_CD_IMAGES");
}

// Messages shown during start-up reach the host's handler, with the text of the failure.
std::vector<std::string> shownMessages;
int32_t recordMessage(const char *, const char *text, int32_t) {
    shownMessages.emplace_back(text);
    return 1;
}

TEST_F(StartupTest, PlatformThatCannotBeKeptAnywhereFailsStartUpWithAMessageAndLeavesNothing) {
    EXPECT_EQ(djSetMessageHandler(&recordMessage), nullptr);
    // No file of this process may grow past 64 KB, memory files included, and there is no
    // temporary folder to fall back on.
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit{}, savedLimit{};
    getrlimit(RLIMIT_FSIZE, &savedLimit);
    limit = savedLimit;
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    setenv("TMPDIR", host.file("missing/folder").c_str(), 1);
    const int result = djInit(1);
    setrlimit(RLIMIT_FSIZE, &savedLimit);
    sigaction(SIGXFSZ, &saved, nullptr);

    EXPECT_EQ(result, 0);
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_EQ(shownMessages[0], "### Internal error, cannot load engine Number 1");
    EXPECT_EQ(djGetOutputsCount(), 0);
    EXPECT_EQ(platformFunction<void *>("BASS_Init"), nullptr) << "nothing of the platform stays loaded";

    // The temporary folder is not needed while memory files can be made.
    EXPECT_EQ(djInit(1), 1);
    EXPECT_EQ(djSetMessageHandler(nullptr), &recordMessage);
}

}  // namespace
}  // namespace velmor::test
