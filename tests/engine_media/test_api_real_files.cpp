// Files of every kind the platform plays, as a host meets them: each loads with its kind,
// plays to an end that raises the finished event (also where the file announced a longer
// length than it holds), and a play list goes on through all of them; damaged files are
// refused.
#include <gtest/gtest.h>

#include <functional>

#include "encoder.h"
#include "engine_host.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;
using Maker = std::function<bool(const std::filesystem::path &)>;

const Audio &tone() {
    static const Audio audio = sine(440.0, 0.3, 44100, 2, 0.5);
    return audio;
}
Maker sndfile(FileFormat format) {
    return [format](const std::filesystem::path &path) { return writeAudio(path, tone(), format); };
}
Maker ffmpeg(const char *codec, const char *muxer, int rate = 44100) {
    return [codec, muxer, rate](const std::filesystem::path &path) {
        std::string why;
        return encodeWithFfmpeg(path, sine(440.0, 0.3, rate, 2, 0.5), codec, muxer, &why);
    };
}
Maker bytes(std::vector<uint8_t> (*module)()) {
    return [module](const std::filesystem::path &path) { return writeBytes(path, module()), true; };
}
// A FLAC file cut short: its stream header still announces the whole tone.
bool cutShortFlac(const std::filesystem::path &path) {
    const Audio longer = sine(440.0, 1.0, 44100, 2, 0.5);
    if (!writeAudio(path, longer, FileFormat::Flac)) return false;
    std::vector<uint8_t> image = readBytes(path);
    image.resize(image.size() * 6 / 10);
    writeBytes(path, image);
    return true;
}

struct KindCase {
    const char *file;
    Maker make;
    int32_t kind;
};

const std::vector<KindCase> &kinds() {
    static const std::vector<KindCase> cases = {
        {"extensible24.wav", sndfile(FileFormat::WavEx24), DJ_FILE_WAVE},
        {"extensiblefloat.wav", sndfile(FileFormat::WavExFloat), DJ_FILE_WAVE},
        {"bigendian.wav", sndfile(FileFormat::Rifx16), DJ_FILE_WAVE},
        {"msadpcm.wav", sndfile(FileFormat::WavMsAdpcm), DJ_FILE_WAVE},
        {"tone.aiff", sndfile(FileFormat::Aiff), DJ_FILE_UNKNOWN},
        {"tone.flac", sndfile(FileFormat::Flac), DJ_FILE_UNKNOWN},
        {"tone.mp2", ffmpeg("mp2", "mp2"), DJ_FILE_MP2},
        {"cutshort.flac", cutShortFlac, DJ_FILE_UNKNOWN},
        {"tone.m4a", ffmpeg("aac", "ipod"), DJ_FILE_UNKNOWN},
        {"tone.opus", ffmpeg("libopus", "ogg", 48000), DJ_FILE_UNKNOWN},
        {"program.mpg", ffmpeg("mp2", "mpeg"), DJ_FILE_UNKNOWN},
        {"tone.it", bytes(tinyItModule), DJ_FILE_IT},
    };
    return cases;
}

class RealFiles : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        for (const KindCase &c : kinds()) {
            paths.push_back(host.file(c.file).string());
            ASSERT_TRUE(c.make(paths.back())) << c.file;
        }
    }
    bool waitForEvent(int32_t event, int count = 1) {
        return waitUntil([&] { return events.count(event) >= count; }, 10s);
    }

    std::vector<std::string> paths;
};

TEST_F(RealFiles, EachKindLoadsAndReportsItsEnd) {
    for (size_t i = 0; i < kinds().size(); ++i) {
        SCOPED_TRACE(kinds()[i].file);
        events.clear();
        ASSERT_EQ(djLoadSound(player, paths[i].c_str()), DJ_OK);
        EXPECT_EQ(djGetFileType(player), kinds()[i].kind);
        ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
        EXPECT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
        EXPECT_EQ(events.count(DJ_EVENT_STOPPED), 0);
        // The file cut short is as long as what it really held once its end was reached.
        if (std::string(kinds()[i].file) == "cutshort.flac") {
            EXPECT_NEAR(djGetSoundDuration(player), 600, 60);
        }
    }
}

TEST_F(RealFiles, APlayListGoesOnThroughEveryKind) {
    for (const std::string &path : paths) ASSERT_EQ(djPlayListAddItem(player, path.c_str(), 1000), 0);
    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return events.count(DJ_EVENT_LIST_END) >= 1; }, 30s));
    std::vector<int32_t> loaded;
    for (const auto &e : events.events())
        if (e.event == DJ_EVENT_LIST_ITEM_LOADED) loaded.push_back(e.data);
    std::vector<int32_t> all(paths.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    EXPECT_EQ(loaded, all);
}

TEST_F(RealFiles, DamagedFilesAreRefused) {
    for (size_t i = 0; i < kinds().size(); ++i) {
        std::vector<uint8_t> image = readBytes(paths[i]);
        const bool bareMpeg = kinds()[i].kind == DJ_FILE_MP2 || kinds()[i].kind == DJ_FILE_MP3;
        if (bareMpeg) continue;  // no signature: damage costs a frame, the rest still plays
        std::fill_n(image.begin(), 12, uint8_t{0x5A});
        writeBytes(paths[i], image);
        EXPECT_EQ(djLoadSound(player, paths[i].c_str()), DJ_ERR_FILE) << kinds()[i].file;
    }
}

}  // namespace
}  // namespace velmor::test
