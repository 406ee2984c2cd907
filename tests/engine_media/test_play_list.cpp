/*
 * Exercises playlist handling from the file readers up to the CPlayList container. readM3u and
 * parsePls turn list text into item paths, listFilePath, listFormatOf and fileTitleOf normalise
 * names, and CPlayList uses them to load, save, edit and step through items. Items are measured
 * through a probe callback. fakeProbe returns a fixed duration, plus an ID3v1 block for paths
 * containing "tagged", so titles, lengths and texts are predictable. Playback state is one
 * position that advance, addItem, removeItem, moveItem, stepBack, setLoop and setShuffle must keep
 * on the same item or reset to -1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dj_api.h"
#include "fixtures.h"
#include "mpeg_fixtures.h"
#include "play_list.h"
#include "play_list_files.h"
#include "play_list_paths.h"

namespace velmor::test {
namespace {

using engine::CPlayList;

// Binary mode keeps "\r\n" and byte-order marks exactly as written.
void writeText(const std::filesystem::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the file back byte for byte, without newline translation, so saved line endings can be
// compared.
std::string readText(const std::filesystem::path &path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// "/" followed by `count` copies of `c`.
std::string rooted(size_t count, char c) {
    // count + 1 copies of c with the first replaced by "/", so rooted(258, 'x') is 259 characters
    // long.
    std::string s(count + 1, c);
    s[0] = '/';
    return s;
}

std::vector<std::string> paths(const CPlayList &list) {
    std::vector<std::string> out;
    // Dereferences itemPath for each index below count, so it relies on every such index having a
    // path.
    for (int i = 0; i < list.count(); ++i) out.push_back(*list.itemPath(i));
    return out;
}

TEST(M3uFile, LinesBecomeItemsWithThisHostsPaths) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Lists");
    const auto list = dir / "Lists" / "set.m3u";
    // Lines starting with "#" are skipped. Relative lines are joined to the list's folder with
    // backslashes turned into slashes, while absolute paths, URLs and drive-letter paths stay as
    // written. Trailing white space is trimmed, blank lines are dropped, and the last line is read
    // without a line break.
    writeText(list, "#EXTM3U\r\n#EXTINF:12,Song\r\nsong.mp3\r\n/music/a.mp3  \r\n..\\other\\b.mp3\n"
                    "http://radio.example/stream\r\nd:\\Track05.cda\r\n   \r\n\r\nrtp://h/x\\y\r\nsub/c.mp3");
    const auto items = media::readM3u(list.string());
    ASSERT_TRUE(items);
    const std::string folder = (dir / "Lists").string() + "/";
    const std::vector<std::string> expected = {folder + "song.mp3", "/music/a.mp3", folder + "../other/b.mp3",
                                               "http://radio.example/stream", "d:\\Track05.cda", folder + "   ",
                                               "rtp://h/x\\y", folder + "sub/c.mp3"};
    // A line of spaces keeps its leading white space: only trailing white space is removed,
    // so "   " is trimmed to empty and skipped.
    std::vector<std::string> withoutBlank = expected;
    // Index 5 is the all-spaces line.
    withoutBlank.erase(withoutBlank.begin() + 5);
    EXPECT_EQ(*items, withoutBlank);
    // A missing list file reads as false, not as an empty list.
    EXPECT_FALSE(media::readM3u((dir / "missing.m3u").string()));
}

TEST(M3uFile, AUtf8ListWithAByteOrderMark) {
    TempDir dir;
    const auto list = dir / "set.m3u8";
    // The UTF-8 byte-order mark is removed before the first line is checked for a leading slash;
    // other bytes pass unchanged, and the relative name is joined to the folder.
    writeText(list, "\xEF\xBB\xBF/music/caf\xC3\xA9.mp3\r\n#EXTM3U\r\n\xE6\x9B\xB2.ogg\r\n");
    const auto items = media::readM3u(list.string());
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<std::string>{"/music/caf\xC3\xA9.mp3", dir.path().string() + "/\xE6\x9B\xB2.ogg"}));
}

TEST(M3uFile, LongLinesAreReadInPiecesOf259) {
    TempDir dir;
    // 601 characters split as 259 + 259 + 83. The first piece keeps the slash and stays absolute,
    // the second has none and is joined to the folder, and the third (unchecked) holds the last
    // 83.
    writeText(dir / "long.m3u", rooted(600, 'a') + "\r\n/short.mp3\r\n");
    const auto items = media::readM3u((dir / "long.m3u").string());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[0], rooted(258, 'a'));
    EXPECT_EQ((*items)[1].size(), dir.path().string().size() + 1 + 259);
    EXPECT_EQ((*items)[3], "/short.mp3");
}

TEST(PlsFile, FileKeysInLineOrderAndEverythingElseIgnored) {
    // Only FileN= values count, in line order rather than by N. A key may follow leading spaces,
    // an empty value is skipped, section headers are ignored (File9 under [other] still counts)
    // and values keep trailing spaces.
    const auto items = media::parsePls(
        "[playlist]\r\nFile2=b.mp3\r\nTitle2=B\r\nLength2=10\r\n  File1=a.mp3\r\nFile3=\r\nnoise line\r\n=x\r\n"
        "NumberOfEntries=2\r\n[other]\nFile9=/abs/c d.mp3  \nVersion=2");
    EXPECT_EQ(items, (std::vector<std::string>{"b.mp3", "a.mp3", "/abs/c d.mp3  "}));
}

TEST(ListPaths, FileAddressesAndLengthLimit) {
    EXPECT_EQ(*media::listFilePath("FILE:///home/u/x.m3u"), "/home/u/x.m3u");
    EXPECT_EQ(*media::listFilePath("file://\\srv\\x.pls"), "/srv/x.pls");
    EXPECT_EQ(*media::listFilePath("/a\\b.m3u"), "/a\\b.m3u");
    EXPECT_TRUE(media::listFilePath(rooted(258, 'x')));
    EXPECT_FALSE(media::listFilePath(rooted(259, 'x')));
    EXPECT_EQ(media::listFormatOf("/x/LIST.M3U"), media::ListFormat::M3u);
    EXPECT_EQ(media::listFormatOf("/x/list.Pls"), media::ListFormat::Pls);
    EXPECT_EQ(media::listFormatOf("/x/list.txt"), media::ListFormat::Unknown);
    EXPECT_EQ(media::listFormatOf("/x/list.M3U8"), media::ListFormat::M3u);
    EXPECT_EQ(media::fileTitleOf("/a/b/c.mp3"), "c.mp3");
    EXPECT_EQ(media::fileTitleOf("d:\\Track05.cda"), "Track05.cda");
    EXPECT_EQ(media::fileTitleOf("plain"), "plain");
}

// Every item lasts 3723456 ms (1 h 2 min 3 s 456 ms); a path containing "tagged" also gets an
// ID3v1 block with title "Tagged title", track 3 and genre 13.
engine::ItemProbeResult fakeProbe(const std::string &path) {
    engine::ItemProbeResult r;
    r.durationMs = 3723456;
    if (path.find("tagged") != std::string::npos) {
        const auto block = id3v1Block("Tagged title", 3, 13);
        r.id3v1.emplace();
        std::copy(block.begin(), block.end(), r.id3v1->begin());
    }
    return r;
}

TEST(PlayList, LoadFailuresLeaveTheListEmpty) {
    TempDir dir;
    CPlayList list;
    // A failed load empties the list that held this item. Failing loads: unknown extension,
    // missing file, overlong path. Failing saves: overlong path, format code 2 (0 writes M3U and 1
    // PLS, as the next test shows), and a folder that does not exist.
    ASSERT_EQ(list.addItem("/x/a.mp3", 0, fakeProbe), 0);
    writeText(dir / "list.txt", "/x/a.mp3\n");
    EXPECT_EQ(list.load((dir / "list.txt").string(), 1, fakeProbe), DJ_ERR_LIST_LOAD);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.load((dir / "missing.m3u").string(), 1, fakeProbe), DJ_ERR_LIST_LOAD);
    const std::string tooLong = (dir / std::string(260, 'l')).string() + ".m3u";
    EXPECT_EQ(list.load(tooLong, 1, fakeProbe), DJ_ERR_LIST_LOAD);
    EXPECT_EQ(list.save(tooLong, 0), DJ_ERR_LIST_SAVE);
    EXPECT_EQ(list.save((dir / "x.m3u").string(), 2), DJ_ERR_LIST_SAVE);
    EXPECT_EQ(list.save((dir / "no" / "such" / "x.m3u").string(), 0), DJ_ERR_LIST_SAVE);
}

TEST(PlayList, PlsRoundTripWritesNineLinesForTwoItems) {
    TempDir dir;
    CPlayList list;
    ASSERT_EQ(list.addItem("/music/tagged.mp3", 0, fakeProbe), 0);
    ASSERT_EQ(list.addItem("/music/plain.mp3", 5, fakeProbe), 0);
    const auto file = dir / "set.pls";
    // Each entry writes File, Title and Length lines. Title is the ID3v1 title when one exists,
    // else the file name, and Length is 3723456 ms in whole seconds, 3723. The two closing lines
    // make nine.
    ASSERT_EQ(list.save(file.string(), 1), 0);
    EXPECT_EQ(readText(file), "[playlist]\r\nFile1=/music/tagged.mp3\r\nTitle1=Tagged title\r\nLength1=3723\r\n"
                              "File2=/music/plain.mp3\r\nTitle2=plain.mp3\r\nLength2=3723\r\n"
                              "NumberOfEntries=2\r\nVersion=2\r\n");
    CPlayList back;
    // Loading with extended information 1 probes each item again, which brings back the tag title.
    ASSERT_EQ(back.load(file.string(), 1, fakeProbe), 0);
    EXPECT_EQ(paths(back), paths(list));
    EXPECT_EQ(back.itemText(0, 10, true), "Tagged title");

    // Without extended information nothing is measured: the length is written unsigned.
    CPlayList plain;
    ASSERT_EQ(plain.load(file.string(), 0, fakeProbe), 0);
    EXPECT_EQ(plain.itemText(0, 10, true), "tagged.mp3");
    ASSERT_EQ(plain.save(file.string(), 1), 0);
    // 4294967 is 4294967295 / 1000, the largest unsigned 32-bit value in whole thousands.
    EXPECT_NE(readText(file).find("Length1=4294967\r\n"), std::string::npos);
    ASSERT_EQ(plain.save((dir / "set.m3u").string(), 0), 0);
    // The M3U form writes bare paths ending in CRLF, without titles or lengths.
    EXPECT_EQ(readText(dir / "set.m3u"), "/music/tagged.mp3\r\n/music/plain.mp3\r\n");
}

TEST(PlayList, LargePlsLoads) {
    TempDir dir;
    std::string text = "[playlist]\n";
    // 10000 entries with LF endings, loaded without extended information, so no probe is passed.
    for (int i = 1; i <= 10000; ++i) text += "File" + std::to_string(i) + "=/nowhere/" + std::to_string(i) + ".mp3\n";
    writeText(dir / "big.pls", text);
    CPlayList list;
    ASSERT_EQ(list.load((dir / "big.pls").string(), 0, nullptr), 0);
    EXPECT_EQ(list.count(), 10000);
    EXPECT_EQ(*list.itemPath(9999), "/nowhere/10000.mp3");
}

TEST(PlayList, ItemTextsNewAndOldForm) {
    CPlayList list;
    ASSERT_EQ(list.addItem("/m/tagged.mp3", 0, fakeProbe), 0);
    struct Case {
        int kind;
        bool old;
        const char *text;
    };
    // New form: kinds 0 to 4 give path, file name, long and short duration, and an empty text. Old
    // form: kinds 2, 4 and 9 give "-1", kind 3 gives whole seconds, and kinds 10 to 19 give tag
    // fields and durations. The last duration field is in ten-millisecond steps, so 456 shows as
    // 450.
    const Case cases[] = {
        {0, false, "/m/tagged.mp3"}, {1, false, "tagged.mp3"}, {2, false, "01:02:03:450"}, {3, false, "01:02:03"},
        {4, false, ""}, {2, true, "-1"}, {3, true, "3723"}, {4, true, "-1"}, {9, true, "-1"},
        {10, true, "Tagged title"}, {11, true, "Artist"}, {13, true, "1999"}, {15, true, "3"}, {16, true, "13"},
        {17, true, "Pop"}, {18, true, "01:02:03:450"}, {19, true, "01:02:03"}, {20, true, ""}, {-1, true, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(list.itemText(0, c.kind, c.old), c.text) << c.kind << (c.old ? " old" : "");
    // An index past the end gives an empty text.
    EXPECT_EQ(list.itemText(1, 0, false), "");
    CPlayList shortOne;
    // 83456 ms is under an hour, so both duration forms drop the hour field; without an ID3v1
    // block the old-form title falls back to the file name.
    ASSERT_EQ(shortOne.addItem("/m/x.mp3", 0, [](const std::string &) { return engine::ItemProbeResult{83456, {}}; }), 0);
    EXPECT_EQ(shortOne.itemText(0, 2, false), "01:23:450");
    EXPECT_EQ(shortOne.itemText(0, 3, false), "01:23");
    EXPECT_EQ(shortOne.itemText(0, 10, true), "x.mp3");
}

TEST(PlayList, EditingKeepsThePositionOnTheSameItem) {
    CPlayList list;
    // A position past the end appends; -1 is refused with DJ_ERR_MEMORY.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(list.addItem("/m/" + std::to_string(i), 100, nullptr), 0);
    EXPECT_EQ(list.addItem("/m/x", -1, nullptr), DJ_ERR_MEMORY);
    EXPECT_EQ(list.advance(), 0);
    EXPECT_EQ(list.advance(), 1);
    EXPECT_EQ(list.advance(), 2);
    // Removing the item last played: the item that followed it plays next.
    ASSERT_EQ(list.removeItem(2), 0);
    EXPECT_EQ(list.advance(), 2);
    EXPECT_EQ(*list.itemPath(2), "/m/3");
    // Inserting before the position moves it along.
    ASSERT_EQ(list.addItem("/m/new", 0, nullptr), 0);
    // The position was 2, and inserting at 0 makes it 3.
    EXPECT_EQ(list.currentItem(), 3);
    EXPECT_EQ(list.removeItem(9), DJ_ERR_RANGE);
    // A negative index other than -1 removes nothing yet returns 0; -1, below, clears the list.
    EXPECT_EQ(list.removeItem(-5), 0);
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.moveItem(5, 0), DJ_ERR_LIST_ITEM);
    EXPECT_EQ(list.moveItem(0, 5), DJ_ERR_LIST_DEST);
    // From new, 0, 1, 3, 4: item 0 goes to the last slot, then the next call brings it back to
    // index 1.
    ASSERT_EQ(list.moveItem(0, 4), 0);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/m/0", "/m/1", "/m/3", "/m/4", "/m/new"}));
    ASSERT_EQ(list.moveItem(4, 1), 0);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/m/0", "/m/new", "/m/1", "/m/3", "/m/4"}));
    ASSERT_EQ(list.removeItem(-1), 0);
    EXPECT_EQ(list.count(), 0);
    // Clearing resets the position to -1, and advance then reports that there is nothing to play.
    EXPECT_EQ(list.position(), -1);
    EXPECT_EQ(list.advance(), engine::kAdvanceNoItems);
}

TEST(PlayList, AdvancePastTheEndWithAndWithoutLoop) {
    CPlayList list;
    for (int i = 0; i < 2; ++i) list.addItem("/m/" + std::to_string(i), 9, nullptr);
    EXPECT_EQ(list.advance(), 0);
    EXPECT_EQ(list.advance(), 1);
    // Without loop, passing the last item stops and resets the position, so the next advance
    // starts again at 0.
    EXPECT_EQ(list.advance(), engine::kAdvanceEndStopped);
    EXPECT_EQ(list.position(), -1);
    EXPECT_EQ(list.advance(), 0);
    list.setLoop(true);
    EXPECT_EQ(list.advance(), 1);
    // With loop on, passing the end reports the wrap, and the following advance gives 0.
    EXPECT_EQ(list.advance(), engine::kAdvanceEndLooped);
    EXPECT_EQ(list.advance(), 0);
    // After item 0, stepBack leaves the position at -1, so item 0 plays again; after item 1, it
    // makes the next advance return 0.
    list.stepBack();
    EXPECT_EQ(list.position(), -1);
    EXPECT_EQ(list.advance(), 0);
    EXPECT_EQ(list.advance(), 1);
    list.stepBack();
    EXPECT_EQ(list.advance(), 0);
}

TEST(PlayList, ShuffleMovesEveryItem) {
    for (int count = 2; count <= 40; ++count) {
        CPlayList list;
        for (int i = 0; i < count; ++i) list.addItem("/m/" + std::to_string(i), count, nullptr);
        for (int round = 0; round < 5; ++round) {
            // Each setShuffle(true) resets the position and draws a new order. The order must be a
            // permutation in which no item keeps its own index, checked for 2 to 40 items with
            // five draws each.
            list.setShuffle(true);
            EXPECT_EQ(list.position(), -1);
            const auto order = list.order();
            ASSERT_EQ(order.size(), static_cast<size_t>(count));
            std::vector<bool> seen(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                EXPECT_NE(order[static_cast<size_t>(i)], i) << count;
                seen[static_cast<size_t>(order[static_cast<size_t>(i)])] = true;
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), count);
        }
    }
    CPlayList list;
    list.addItem("/m/a", 0, nullptr);
    list.addItem("/m/b", 1, nullptr);
    // Turning shuffle off restores insertion order.
    list.setShuffle(false);
    EXPECT_EQ(list.order(), (std::vector<int16_t>{0, 1}));
}

TEST(PlayList, HoldsAtMostThe16BitCount) {
    CPlayList list;
    TempDir dir;
    std::string text;
    // kMaxItems + 5 lines: the load still succeeds but keeps only kMaxItems, and one more addItem
    // is refused.
    for (int i = 0; i < CPlayList::kMaxItems + 5; ++i) text += "/f" + std::to_string(i) + "\n";
    writeText(dir / "huge.m3u", text);
    ASSERT_EQ(list.load((dir / "huge.m3u").string(), 0, nullptr), 0);
    EXPECT_EQ(list.count(), CPlayList::kMaxItems);
    EXPECT_EQ(list.addItem("/one/more", 0, nullptr), DJ_ERR_MEMORY);
}

}  // namespace
}  // namespace velmor::test
