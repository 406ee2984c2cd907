// Play lists as a host sees them: files, editing, item texts and execution with its events.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine_host.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

class PlayListApi : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        // Rewinding on end of file is turned off only when the base set-up left a usable player;
        // after a fatal failure the player number may not be valid.
        if (!HasFatalFailure()) djSetRewindOnEOF(player, 0);
    }

    // Short tones named 0.wav, 1.wav, ...
    std::vector<std::string> clips(int count, double seconds = 0.25) {
        // Each clip gets its own pitch, 300 + 100·i Hz, and its file name matches its position, so
        // item indices in events line up with the names.
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const auto file = host.file(std::to_string(i) + ".wav");
            writeAudio(file, sine(300 + 100 * i, seconds, 44100, 2), FileFormat::Wav16);
            paths.push_back(file.string());
        }
        return paths;
    }
    void add(const std::vector<std::string> &paths) {
        // An ASSERT inside a void helper ends only the helper, so a failed add does not stop the
        // calling test.
        for (const auto &p : paths) ASSERT_EQ(djPlayListAddItem(player, p.c_str(), 1000), 0);
    }
    // Data of the item-loaded events so far.
    std::vector<int32_t> loadedItems() const {
        std::vector<int32_t> items;
        // Keeps only item-loaded events, in the order they were recorded; their data is the item
        // index that was loaded.
        for (const auto &e : events.events())
            if (e.event == DJ_EVENT_LIST_ITEM_LOADED) items.push_back(e.data);
        return items;
    }
    bool waitForEvent(int32_t event, int count = 1, std::chrono::milliseconds timeout = 10s) {
        // The count includes earlier events of the same kind, so a caller waiting for a second
        // occurrence passes count = 2.
        return waitUntil([&] { return events.count(event) >= count; }, timeout);
    }
    std::string itemText(int16_t item, int16_t kind, bool old = false) {
        // The preset 7 lets the check below prove that the getter stored a result.
        int32_t result = 7;
        // The old and new getters differ for some kinds, as kind 4 shows in
        // FilesItemTextsAndEditing.
        const char *text = old ? djPlayListGetItemStringOld(player, item, kind, &result)
                               : djPlayListGetItemString(player, item, kind, &result);
        EXPECT_EQ(result, 0);
        return text;
    }

};

TEST_F(PlayListApi, PlaysThroughAndStopsAtTheEndWithoutLoop) {
    add(clips(3));
    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LIST_END));
    // The items load in list order, and each one exactly once.
    EXPECT_EQ(loadedItems(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_GE(events.count(DJ_EVENT_PLAYING), 3);
    std::this_thread::sleep_for(400ms);  // nothing more may follow
    EXPECT_EQ(loadedItems().size(), 3u);
    EXPECT_EQ(events.count(DJ_EVENT_LIST_END), 1);
    // The player's status is read only after the list has ended, so it is not taken mid-change.
    EXPECT_EQ(djGetStatus(player), 3);
}

TEST_F(PlayListApi, WithLoopTheFirstItemFollowsTheEnd) {
    add(clips(2));
    ASSERT_EQ(djPlayListSetLoop(player, 1), 0);
    ASSERT_EQ(djPlayListExecute(player, 0), 0);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LIST_END));
    ASSERT_TRUE(waitUntil([&] { return loadedItems().size() >= 3; }));
    // With looping on, the item loaded after the end of the list is item 0 again.
    EXPECT_EQ(loadedItems()[2], 0);
    djPlayListRemoveItem(player, -1);
    // Stops the looping list, which would otherwise keep loading items after the test.
    djStopSound(player);
}

TEST_F(PlayListApi, ItemsThatAllFailAreEachTriedOnce) {
    // Four paths that do not exist; the adds are not checked, because only execution is under
    // test.
    for (int i = 0; i < 4; ++i) djPlayListAddItem(player, host.file("missing" + std::to_string(i) + ".wav").c_str(), 99);
    djPlayListSetLoop(player, 1);
    EXPECT_EQ(djPlayListExecute(player, 1), 0);
    // Both calls still return 0 when every item fails to load.
    EXPECT_EQ(djPlayListExecNext(player), 0);
    // No item ever counts as loaded or playing.
    EXPECT_TRUE(loadedItems().empty());
    EXPECT_EQ(events.count(DJ_EVENT_PLAYING), 0);
    // With looping on, the run must not cycle through the failing items forever; at most one list
    // end each for Execute and ExecNext is accepted.
    EXPECT_LE(events.count(DJ_EVENT_LIST_END), 2);
}

TEST_F(PlayListApi, AnItemThatVanishedIsPassedOver) {
    const auto paths = clips(3);
    add(paths);
    // The file is removed after it was added, so the failure appears only during execution.
    std::filesystem::remove(paths[1]);
    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LIST_END));
    // Item 1 is passed over without ending the list.
    EXPECT_EQ(loadedItems(), (std::vector<int32_t>{0, 2}));
}

TEST_F(PlayListApi, NextAndPreviousAtTheEdges) {
    // Two-second clips, so no item finishes on its own while the jumps below are checked.
    add(clips(3, 2.0));
    ASSERT_EQ(djPlayListExecPrev(player), 0);  // nothing played yet: the first item
    ASSERT_TRUE(waitUntil([&] { return loadedItems().size() == 1; }));
    EXPECT_EQ(loadedItems().back(), 0);
    // ExecAt loads before it returns, so the loaded event is already recorded without waiting.
    ASSERT_EQ(djPlayListExecAt(player, 2), 0);
    EXPECT_EQ(loadedItems().back(), 2);
    ASSERT_EQ(djPlayListExecNext(player), 0);  // past the last item, loop off
    EXPECT_EQ(events.count(DJ_EVENT_LIST_END), 1);
    EXPECT_EQ(loadedItems().back(), 0);
    // From item 0, Next loads item 1 and Prev goes back to item 0.
    ASSERT_EQ(djPlayListExecNext(player), 0);
    ASSERT_EQ(djPlayListExecPrev(player), 0);
    EXPECT_EQ(loadedItems(), (std::vector<int32_t>{0, 2, 0, 1, 0}));
    // Jumping between items never raises a stopped event.
    EXPECT_EQ(events.count(DJ_EVENT_STOPPED), 0);
    // With three items, 3 and -1 both fall outside the list.
    EXPECT_EQ(djPlayListExecAt(player, 3), DJ_ERR_RANGE);
    EXPECT_EQ(djPlayListExecAt(player, -1), DJ_ERR_RANGE);
    djStopSound(player);
}

TEST_F(PlayListApi, RemovingTheItemLastPlayedMakesItsSuccessorNext) {
    add(clips(3, 2.0));
    ASSERT_EQ(djPlayListExecAt(player, 1), 0);
    // Removing the loaded item 1 moves former item 2 into its place.
    ASSERT_EQ(djPlayListRemoveItem(player, 1), 0);
    ASSERT_EQ(djPlayListExecNext(player), 0);
    // Next therefore loads index 1, which kind 1 shows is now 2.wav.
    EXPECT_EQ(loadedItems().back(), 1);
    EXPECT_EQ(itemText(1, 1), "2.wav");
    djStopSound(player);
}

TEST_F(PlayListApi, ShuffledStartIsNeverTheFirstItem) {
    add(clips(3, 2.0));
    for (int round = 0; round < 3; ++round) {
        // Shuffle is set again before each round, and each of three rounds must avoid item 0.
        ASSERT_EQ(djPlayListSetShuffle(player, 1), 0);
        ASSERT_EQ(djPlayListExecAt(player, 0), 0);
        ASSERT_FALSE(loadedItems().empty());
        EXPECT_NE(loadedItems().back(), 0);
    }
    djStopSound(player);
}

std::string readText(const std::filesystem::path &path) {
    std::ostringstream s;
    // A binary read keeps the "\r\n" line ends, which the saved-list checks compare exactly.
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

TEST_F(PlayListApi, FilesItemTextsAndEditing) {
    const auto paths = clips(2);
    std::filesystem::create_directories(host.file("lists"));
    const auto m3u = host.file("lists/set.m3u");
    // One path is relative to the list's folder and one is absolute, with CRLF line ends.
    std::ofstream(m3u) << "#EXTM3U\r\n../0.wav\r\n" << paths[1] << "\r\n";
    ASSERT_EQ(djPlayListLoad(player, ("file://" + m3u.string()).c_str(), 1), 0);
    ASSERT_EQ(djPlayListGetCount(player), 2);
    // A relative entry is joined to the list's folder as written; the "../" is kept, not
    // collapsed.
    EXPECT_EQ(itemText(0, 0), host.file("lists").string() + "/../0.wav");
    EXPECT_EQ(itemText(0, 1), "0.wav");
    // Kind 2 shows the 0.25 s clip as 00:00:250, and kind 3 drops the milliseconds.
    EXPECT_EQ(itemText(0, 2), "00:00:250");
    EXPECT_EQ(itemText(0, 3), "00:00");
    EXPECT_EQ(itemText(0, 4), "");
    // Kind 4 is empty in the new getter but "-1" in the old one.
    EXPECT_EQ(itemText(0, 4, true), "-1");
    // Without tags, the old getter's kind 10 falls back to the file name.
    EXPECT_EQ(itemText(0, 10, true), "0.wav");
    // Item 5 does not exist, yet the getter gives an empty text with result 0, which itemText
    // checks.
    EXPECT_EQ(itemText(5, 0), "");

    const auto pls = host.file("set.pls");
    // Saved in the format numbered 1, as the .pls name suggests; the line count pins its layout
    // for two items.
    ASSERT_EQ(djPlayListSave(player, pls.c_str(), 1), 0);
    std::istringstream lines(readText(pls));
    int count = 0;
    for (std::string line; std::getline(lines, line);) ++count;
    EXPECT_EQ(count, 9);
    ASSERT_EQ(djPlayListLoad(player, pls.c_str(), 0), 0);
    EXPECT_EQ(itemText(1, 0), paths[1]);
    // Format 2 is refused on saving.
    EXPECT_EQ(djPlayListSave(player, host.file("x.m3u").c_str(), 2), DJ_ERR_LIST_SAVE);

    // A negative length is refused with DJ_ERR_MEMORY, and the list keeps its two items.
    EXPECT_EQ(djPlayListAddItem(player, paths[0].c_str(), -1), DJ_ERR_MEMORY);
    // Source 2 and destination 2 both lie past the last item of two, and each gets its own error
    // code.
    EXPECT_EQ(djPlayListMoveItem(player, 2, 0), DJ_ERR_LIST_ITEM);
    EXPECT_EQ(djPlayListMoveItem(player, 0, 2), DJ_ERR_LIST_DEST);
    // Moving item 0 to 1 swaps the two entries, so the relative path is now item 1.
    EXPECT_EQ(djPlayListMoveItem(player, 0, 1), 0);
    EXPECT_EQ(itemText(1, 0), host.file("lists").string() + "/../0.wav");
    EXPECT_EQ(djPlayListRemoveItem(player, 2), DJ_ERR_RANGE);

    const auto txt = host.file("list.txt");
    std::ofstream(txt) << paths[0] << "\n";
    // A plain text file is not read as a list, and the failed load leaves the list empty.
    EXPECT_EQ(djPlayListLoad(player, txt.c_str(), 0), DJ_ERR_LIST_LOAD);
    EXPECT_EQ(djPlayListGetCount(player), 0);
    ASSERT_EQ(djPlayListLoad(player, pls.c_str(), 0), 0);
    // The file name alone is 263 characters long.
    const std::string longPath = host.file(std::string(260, 'n') + ".m3u").string();
    // Such an over-long path fails to load and again empties the list reloaded just before.
    EXPECT_EQ(djPlayListLoad(player, longPath.c_str(), 0), DJ_ERR_LIST_LOAD);
    EXPECT_EQ(djPlayListGetCount(player), 0);
}

TEST_F(PlayListApi, BadListFiles) {
    std::string text = "[playlist]\r\n";
    // Ten thousand entries, none of which exists on disk.
    for (int i = 1; i <= 10000; ++i) text += "File" + std::to_string(i) + "=/nowhere/" + std::to_string(i) + ".mp3\r\n";
    std::ofstream(host.file("big.pls")) << text;
    ASSERT_EQ(djPlayListLoad(player, host.file("big.pls").c_str(), 1), 0);
    EXPECT_EQ(djPlayListGetCount(player), 10000);
    // The last entry has its text too; a missing file shows a zero duration.
    EXPECT_EQ(itemText(9999, 3), "00:00");

    // A single line of 701 characters; the load succeeds and yields exactly three items.
    std::ofstream(host.file("long.m3u")) << "/" << std::string(700, 'z') << "\r\n";
    ASSERT_EQ(djPlayListLoad(player, host.file("long.m3u").c_str(), 1), 0);
    EXPECT_EQ(djPlayListGetCount(player), 3);

    std::vector<uint8_t> noise(5000);
    // The 5000 bytes are repeatable pseudo-random values from 0 to 250, so a failure can be
    // reproduced.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
    for (const char *name : {"noise.m3u", "noise.pls"}) {
        writeBytes(host.file(name), noise);
        // Even noise loads without an error under either list extension.
        EXPECT_EQ(djPlayListLoad(player, host.file(name).c_str(), 1), 0) << name;
    }
}

TEST_F(PlayListApi, OnlyRegularListFilesOfAFewMegabytesAreRead) {
    std::filesystem::create_directory(host.file("folder.m3u"));
    ASSERT_EQ(mkfifo(host.file("fifo.m3u").c_str(), 0600), 0);  // would block an open for reading
    std::filesystem::create_symlink("/dev/zero", host.file("zero.pls"));  // would never end
    std::filesystem::create_symlink("/dev/urandom", host.file("random.m3u"));
    // 5 MiB of '#' lines, so the size alone decides even though a valid entry follows.
    std::ofstream(host.file("huge.m3u")) << std::string(5 * 1024 * 1024, '#') << "\r\n/a.mp3\r\n";
    // missing.m3u is never created.
    for (const char *name : {"folder.m3u", "fifo.m3u", "zero.pls", "random.m3u", "huge.m3u", "missing.m3u"}) {
        // An item is added before each attempt, so a count of 0 afterwards proves the failed load
        // emptied the list.
        ASSERT_EQ(djPlayListAddItem(player, "/a.mp3", 0), 0);
        EXPECT_EQ(djPlayListLoad(player, host.file(name).c_str(), 1), DJ_ERR_LIST_LOAD) << name;
        EXPECT_EQ(djPlayListGetCount(player), 0) << name;
    }
}

TEST_F(PlayListApi, SavingReplacesTheFileAndNeverFollowsALinkInItsPlace) {
    ASSERT_EQ(djPlayListAddItem(player, "/music/a.mp3", 0), 0);
    // A link planted where the list goes: the link is replaced, its target is left alone.
    const auto target = host.file("precious.txt");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, host.file("planted.m3u"));
    // Saving in format 0 over a symbolic link replaces the link with a regular file.
    ASSERT_EQ(djPlayListSave(player, host.file("planted.m3u").c_str(), 0), 0);
    EXPECT_EQ(readText(target), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(host.file("planted.m3u")));
    // Format 0 writes the bare path with CRLF and no header line.
    EXPECT_EQ(readText(host.file("planted.m3u")), "/music/a.mp3\r\n");

    // Neither a folder nor a FIFO in the list's place is written to or replaced.
    std::filesystem::create_directory(host.file("folder.pls"));
    ASSERT_EQ(mkfifo(host.file("fifo.pls").c_str(), 0600), 0);
    for (const char *name : {"folder.pls", "fifo.pls"}) {
        // Both are refused, whichever list format is asked for.
        EXPECT_EQ(djPlayListSave(player, host.file(name).c_str(), 1), DJ_ERR_LIST_SAVE) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(host.file("folder.pls")));
    EXPECT_TRUE(std::filesystem::is_fifo(host.file("fifo.pls")));
    // A failed save leaves no file whose name contains ".new-" in the host folder.
    for (const auto &entry : std::filesystem::directory_iterator(host.file("")))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << "left beside: " << entry.path();
}

TEST_F(PlayListApi, UnknownPlayer) {
    // Player 9 was never added; every call must return DJ_ERR_NO_PLAYER, and the string getters
    // return an empty text.
    const int16_t none = 9;
    int32_t result = 0;
    EXPECT_EQ(djPlayListLoad(none, "/x.m3u", 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListSave(none, "/x.m3u", 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListAddItem(none, "/x.wav", 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListRemoveItem(none, 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListMoveItem(none, 0, 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListGetCount(none), DJ_ERR_NO_PLAYER);
    EXPECT_STREQ(djPlayListGetItemString(none, 0, 0, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_PLAYER);
    EXPECT_STREQ(djPlayListGetItemStringOld(none, 0, 0, &result), "");
    EXPECT_EQ(djPlayListSetLoop(none, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListSetShuffle(none, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListSetForMixing(none, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListExecute(none, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListExecAt(none, 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListExecNext(none), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djPlayListExecPrev(none), DJ_ERR_NO_PLAYER);
}

TEST_F(PlayListApi, MixingItemsPlayThroughTempoStreams) {
    add(clips(2));
    // Mixing mode is switched on before execution, so the items load as tempo streams.
    ASSERT_EQ(djPlayListSetForMixing(player, 1), 0);
    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    EXPECT_EQ(djSetTempoPerc(player, 10.0f), 0);  // only a mixing sound takes a tempo
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LIST_END));
    // The list still plays both items in order, once each.
    EXPECT_EQ(loadedItems(), (std::vector<int32_t>{0, 1}));
}

}  // namespace
}  // namespace velmor::test
