// Virtual drives: the tray in memory, reading the image again on close, one stream at a time;
// and the image list of the environment variable.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cd_image.h"
#include "drive_list.h"
#include "fixtures.h"
#include "physical_drive.h"
#include "track_source.h"
#include "virtual_drive.h"

namespace velmor::platform::cd {
namespace {

using test::ImageDisc;

TEST(VirtualDrive, DescriptionNamesTheImage) {
    VirtualDrive drive("/some/where/tones.cue");
    EXPECT_EQ(drive.description(), "Virtual CD drive (tones.cue)");
}

TEST(VirtualDrive, OpenTrayRemovesTheDiscAndClosingReadsTheImageAgain) {
    test::TempDir dir;
    ImageDisc disc;
    disc.tracks = {test::tone(440, 20), test::tone(660, 20)};
    const auto image = test::writeCueImage(dir.path(), "album", disc);
    auto drive = std::make_shared<VirtualDrive>(image);

    EXPECT_FALSE(drive->trayOpen());
    std::shared_ptr<Disc> first = drive->disc();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toc().tracks.size(), 2u);

    EXPECT_TRUE(drive->setTray(true));
    EXPECT_TRUE(drive->trayOpen());
    EXPECT_FALSE(drive->disc());
    EXPECT_TRUE(first->removed());
    EXPECT_TRUE(drive->setTray(true));  // opening an open tray is no error

    disc.tracks.push_back(test::tone(880, 20));  // another disc goes in while the tray is open
    test::writeCueImage(dir.path(), "album", disc);
    EXPECT_TRUE(drive->setTray(false));
    EXPECT_FALSE(drive->trayOpen());
    std::shared_ptr<Disc> second = drive->disc();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->toc().tracks.size(), 3u);
}

TEST(VirtualDrive, MissingImageIsAnEmptyDriveUntilItAppears) {
    test::TempDir dir;
    auto drive = std::make_shared<VirtualDrive>(dir / "later.cue");
    EXPECT_FALSE(drive->trayOpen());
    EXPECT_FALSE(drive->disc());

    ImageDisc disc;
    disc.tracks = {test::tone(440, 20)};
    test::writeCueImage(dir.path(), "later", disc);
    drive->setTray(true);
    drive->setTray(false);
    EXPECT_TRUE(drive->disc());
}

TEST(VirtualDrive, OneStreamAtATime) {
    auto drive = std::make_shared<VirtualDrive>("/none.cue");
    std::optional<StreamClaim> first = drive->claimStream();
    ASSERT_TRUE(first);
    EXPECT_FALSE(drive->claimStream());
    first.reset();
    EXPECT_TRUE(drive->claimStream());
}

// A stream reads on one thread while another works the tray and asks for the disc's texts:
// the stream ends cleanly once its disc has left, and nothing is used after it is freed.
TEST(VirtualDrive, TrayWorksWhileAStreamReads) {
    test::TempDir dir;
    ImageDisc disc;
    disc.title = "Album";
    disc.tracks = {test::tone(440, 300)};
    auto drive = std::make_shared<VirtualDrive>(test::writeCueImage(dir.path(), "album", disc));

    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::vector<float> block(2 * 1000);
        for (int round = 0; round < 50; ++round) {
            std::shared_ptr<Disc> current = drive->disc();
            if (!current) continue;
            TrackSource source(current, current->toc().tracks[0], StreamClaim());
            while (source.read(block.data(), 1000) > 0) {
            }
        }
        done = true;
    });
    for (int round = 0; !done && round < 2000; ++round) {
        drive->setTray(round % 2 == 0);
        if (std::shared_ptr<Disc> current = drive->disc()) {
            EXPECT_EQ(current->cdText(), std::string("TITLE=Album") + '\0');
        }
    }
    reader.join();
}

TEST(PhysicalDrive, MissingDeviceIsAnEmptyDriveNamedByItsPath) {
    auto drive = std::make_shared<PhysicalDrive>("/dev/velmor-no-such-drive");
    EXPECT_EQ(drive->description(), "/dev/velmor-no-such-drive");
    EXPECT_FALSE(drive->trayOpen());
    EXPECT_FALSE(drive->disc());
    EXPECT_FALSE(drive->setTray(true));
    drive->release();
}

TEST(ImagePaths, SplitsOnSemicolonsAndSkipsEmptyEntries) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(imagePaths(nullptr), Paths{});
    EXPECT_EQ(imagePaths(""), Paths{});
    EXPECT_EQ(imagePaths("/a.cue"), Paths{"/a.cue"});
    EXPECT_EQ(imagePaths(";/a.cue;;/b c.toc;"), (Paths{"/a.cue", "/b c.toc"}));
}

}  // namespace
}  // namespace velmor::platform::cd
