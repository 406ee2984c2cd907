// The radio metadata parser: blocks cut out of the audio on any split of the input, and the
// fields of a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icy_metadata.h"

namespace velmor::platform {
namespace {

// Collects what the demuxer hands out: the audio bytes joined in arrival order, and each block the
// block callback reports.
struct Demuxed {
    std::string audio;
    std::vector<std::string> blocks;
};

// Feeds `stream` in pieces of `piece` bytes.
Demuxed demux(uint32_t metaint, const std::string &stream, size_t piece) {
    Demuxed out;
    // Both callbacks capture `out` by reference, so the collected audio and blocks live only as
    // long as this call.
    IcyDemux demuxer(
        metaint, [&](const uint8_t *data, size_t size) { out.audio.append(reinterpret_cast<const char *>(data), size); },
        [&](std::string block) { out.blocks.push_back(std::move(block)); });
    // substr clamps the last piece, so a 10-byte stream fed with piece 3 goes in as 3, 3, 3 and 1
    // bytes, and the demuxer must carry its state across every cut.
    for (size_t at = 0; at < stream.size(); at += piece) {
        const std::string part = stream.substr(at, piece);
        demuxer.feed(reinterpret_cast<const uint8_t *>(part.data()), part.size());
    }
    return out;
}

// Builds a block in wire form: a length byte counting 16-byte units, then the text padded with
// NULs to that size. "StreamTitle='One';" has 18 bytes, so it pads to 32 and gets length byte 2.
std::string block(const std::string &text) {
    std::string padded = text;
    padded.resize((text.size() + 15) / 16 * 16, '\0');
    return std::string(1, static_cast<char>(padded.size() / 16)) + padded;
}

TEST(IcyDemux, CutsBlocksOutOfTheAudioOnEverySplit) {
    const std::string first = "StreamTitle='One';", second = "StreamTitle='Two';StreamUrl='x';";
    // With interval 4, each 4 audio bytes are followed by a length byte. The zero byte after
    // "efgh" is an empty block, and the trailing "mn" is shorter than the interval.
    const std::string stream = "abcd" + block(first) + "efgh" + std::string(1, '\0') + "ijkl" + block(second) + "mn";
    // The 81-byte stream is cut inside length bytes, blocks and audio; 64 feeds most of it in one
    // call.
    for (size_t piece : {1u, 2u, 3u, 5u, 7u, 64u}) {
        const Demuxed out = demux(4, stream, piece);
        EXPECT_EQ(out.audio, "abcdefghijklmn") << piece;
        // The expected blocks lack the NUL padding that block() added to `first`, so the padding
        // must be gone before a block is reported.
        EXPECT_EQ(out.blocks, (std::vector<std::string>{first, second})) << piece;  // the empty block is no change
    }
}

TEST(IcyDemux, NoIntervalPassesEverythingThrough) {
    // With interval 0, bytes shaped like a length byte and a field name still come out as audio.
    const Demuxed out = demux(0, std::string("\x02StreamTitle", 12), 5);
    EXPECT_EQ(out.audio, std::string("\x02StreamTitle", 12));
    EXPECT_TRUE(out.blocks.empty());
}

TEST(IcyFields, SplitsFieldsAndKeepsQuotesInsideValues) {
    struct Case {
        std::string block;
        std::vector<std::string> fields;
        std::string title;
    };
    // A quote inside a value is kept, and an unclosed value gets a closing quote. Binary bytes in
    // front give no fields at all, while binary bytes after a field end the list.
    const std::vector<Case> cases = {
        {"StreamTitle='Artist - Song';StreamUrl='http://x/';", {"StreamTitle='Artist - Song'", "StreamUrl='http://x/'"},
         "Artist - Song"},
        {"StreamTitle='It's mine';", {"StreamTitle='It's mine'"}, "It's mine"},
        {"StreamTitle='';", {"StreamTitle=''"}, ""},
        {"StreamTitle='no end", {"StreamTitle='no end'"}, "no end"},
        {"StreamTitle='closed'", {"StreamTitle='closed'"}, "closed"},
        {"StreamTitle='", {"StreamTitle=''"}, ""},
        {"garbage without fields", {}, ""},
        {"\xE4" "6\x11 \x01StreamTitle='audio bytes in front';", {}, ""},
        {"StreamTitle='kept';\x02junk='dropped';", {"StreamTitle='kept'"}, "kept"},
        {"", {}, ""},
    };
    for (const auto &c : cases) {
        const auto fields = icyFields(c.block);
        EXPECT_EQ(fields, c.fields) << c.block;
        // icyField gives the value without its quotes, and an empty string when the field is
        // absent.
        EXPECT_EQ(icyField(fields, "StreamTitle"), c.title) << c.block;
    }
}

}  // namespace
}  // namespace velmor::platform
