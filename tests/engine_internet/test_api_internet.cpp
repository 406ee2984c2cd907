// Internet streams through the engine, against servers the tests start on 127.0.0.1: loading
// with its events, playing and hearing the stream, radio titles, stalls, play-list address
// items, cancelling, shutting down while connecting, and servers that misbehave.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <future>

#include "../engine_core/test_playback_fixture.h"
#include "loopback_handlers.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// An address on the port closedLoopbackPort returns, for cases where the connection must fail.
std::string closedPortUrl() { return "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/"; }

// The platform's settings for URL streams (the engine leaves them to the platform).
void setPlatformConfig(uint32_t option, uint32_t value) {
    // Looks BASS_SetConfig up by name from the loaded platform library and fails the test if it is
    // absent.
    const auto setConfig = platformFunction<uint32_t (*)(uint32_t, uint32_t)>("BASS_SetConfig");
    ASSERT_NE(setConfig, nullptr);
    setConfig(option, value);
}

class InternetStreams : public PlaybackTest {
protected:
    // The variables are cleared before the base SetUp, so the engine starts without them.
    void SetUp() override {
        // Loopback servers only: no proxy or trust from the machine's environment.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY", "no_proxy",
                                 "NO_PROXY", "SSL_CERT_FILE"})
            unsetenv(name);
        PlaybackTest::SetUp();
    }

    // Starts a direct load and waits until its loader has finished (event 13).
    void load(const std::string &url) {
        // Counting first lets the wait match this load's done event rather than an earlier one.
        const int before = events.count(DJ_EVENT_LOADER_DONE);
        ASSERT_EQ(djLoadInternetStream(player, url.c_str()), DJ_OK) << url;
        ASSERT_TRUE(waitForEvent(DJ_EVENT_LOADER_DONE, before + 1, 60s)) << url;
    }

    // (event, data) of the loader's events (8, 9, 12, 13) so far, in order.
    std::vector<std::pair<int32_t, int32_t>> loaderEvents() const {
        // Keeps only the four loader event kinds, in arrival order with their data.
        std::vector<std::pair<int32_t, int32_t>> found;
        for (const RecordedEvent &e : events.events())
            if (e.event == DJ_EVENT_NET_STALLED || e.event == DJ_EVENT_NET_OPENED || e.event == DJ_EVENT_NET_LIST_ITEM ||
                e.event == DJ_EVENT_LOADER_DONE)
                found.emplace_back(e.event, e.data);
        return found;
    }
    int32_t lastData(int32_t event) const {
        // 0x7FFFFFFF stands for "never raised" and matches none of the data the tests expect.
        int32_t data = 0x7FFFFFFF;
        for (const RecordedEvent &e : events.events())
            if (e.event == event) data = e.data;
        return data;
    }
    std::string tagText(int16_t kind, int16_t index) const {
        // The result starts non-zero, so the check proves that the call wrote it.
        int32_t result = 1;
        const char *text = djGetTagString(player, kind, index, &result);
        EXPECT_EQ(result, DJ_OK);
        return text ? text : "";
    }

    using Loaded = std::vector<std::pair<int32_t, int32_t>>;
};

TEST_F(InternetStreams, Mp3OverHttpConnectsPlaysItsToneAndEndsByItself) {
    // The server serves a 2 s MP3 tone, checked below at 440 Hz.
    LoopbackServer server(fileServer(encodedSine(FileFormat::Mp3, 2.0)));
    EXPECT_EQ(djIsFromInternet(player), DJ_ERR_NO_SOUND);
    load(server.url("/tone.mp3"));
    // The loader reports stalled 0, then opened 1, then done with 0.
    EXPECT_EQ(loaderEvents(), (Loaded{{DJ_EVENT_NET_STALLED, 0}, {DJ_EVENT_NET_OPENED, 1}, {DJ_EVENT_LOADER_DONE, 0}}));
    EXPECT_EQ(djIsFromInternet(player), 1);
    EXPECT_EQ(djIsShoutcast(player), 0);

    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // The stream ends by itself: one net-end, one download-complete and one finished event, and no
    // stopped event.
    ASSERT_TRUE(waitForEvent(DJ_EVENT_NET_ENDED, 1, 30s));
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, 1, 30s));
    EXPECT_EQ(events.count(DJ_EVENT_NET_DOWNLOADED), 1);
    EXPECT_GE(events.count(DJ_EVENT_NET_STALLED), 2);  // the loader's 0, then 1 once it plays
    EXPECT_EQ(events.count(DJ_EVENT_SOUND_FINISHED), 1);
    EXPECT_EQ(events.count(DJ_EVENT_STOPPED), 0);

    const Audio out = rendered();
    const std::vector<float> left = channel(out, 0);
    // The tone's start is found where the left channel first exceeds 0.05. Its pitch is measured
    // from 0.25 s to 1.5 s after that start, and the sounding span must be about 2 s.
    const int64_t start = firstAbove(left, 0.05f);
    ASSERT_GE(start, 0);
    EXPECT_NEAR(frequency(channel(out, 0, start + kRate / 4, start + kRate * 3 / 2), kRate), 440.0, 2.0);
    EXPECT_NEAR(soundSpan(out, 0.05f).seconds(kRate), 2.0, 0.1);
}

TEST_F(InternetStreams, OtherSchemesAreRefusedAfterTheOldSoundIsReleased) {
    const std::string wav = writeSound("old.wav", sine(440, 0.5));
    // Only lowercase http and https are taken. Each refusal comes after the old sound is released,
    // so the player is left with no sound.
    for (const char *address : {"HTTP://127.0.0.1/", "Http://127.0.0.1/", "FTP://127.0.0.1/", "gopher://127.0.0.1/",
                                "file:///etc/passwd", "127.0.0.1/tone.mp3", ""}) {
        ASSERT_EQ(djLoadSound(player, wav.c_str()), DJ_OK);
        EXPECT_EQ(djLoadInternetStream(player, address), DJ_ERR_FILE) << address;
        EXPECT_EQ(djIsFromInternet(player), DJ_ERR_NO_SOUND) << address;
    }
    // A null address is refused the same way. None of these started a loader, so no loader events
    // exist.
    EXPECT_EQ(djLoadInternetStream(player, nullptr), DJ_ERR_FILE);
    EXPECT_TRUE(loaderEvents().empty());
    // Player index 99 is no player for every call.
    EXPECT_EQ(djLoadInternetStream(99, "http://127.0.0.1/"), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djIsFromInternet(99), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djIsShoutcast(99), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djIsShoutcast(player), DJ_ERR_NO_SOUND);
    // A plain load leaves addresses to the internet loader.
    for (const char *address : {"http://127.0.0.1/a.mp3", "https://127.0.0.1/a.mp3", "ftp://127.0.0.1/a.mp3"})
        EXPECT_EQ(djLoadSound(player, address), DJ_ERR_FILE) << address;
}

TEST_F(InternetStreams, ClosedPortFailsWithNoConnection) {
    // A refused connection reports opened 0 and done DJ_ERR_NO_INTERNET, and leaves no sound with
    // status none.
    load(closedPortUrl());
    EXPECT_EQ(loaderEvents(), (Loaded{{DJ_EVENT_NET_STALLED, 0}, {DJ_EVENT_NET_OPENED, 0},
                                      {DJ_EVENT_LOADER_DONE, DJ_ERR_NO_INTERNET}}));
    EXPECT_EQ(djIsFromInternet(player), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_NONE);
}

TEST_F(InternetStreams, RadioTitlesRaiseEventsAndReachTheTagsAfterAnAnalysis) {
    // The radio sends the three titles in turn; its request must ask for in-stream metadata.
    Radio radio(encodedSine(FileFormat::Mp3, 2.0), {"First Song", "Second", "Third"});
    load(radio.url());
    ASSERT_EQ(lastData(DJ_EVENT_NET_OPENED), 1);
    EXPECT_NE(radio.request().find("Icy-MetaData: 1\r\n"), std::string::npos);
    // The Shoutcast flag turns on only after djAnalyzeFile reads the stream's tags.
    EXPECT_EQ(djIsShoutcast(player), 0);
    EXPECT_EQ(djAnalyzeFile(player), DJ_OK);
    EXPECT_EQ(djIsShoutcast(player), 1);
    EXPECT_GE(djIsTagAvailable(player, DJ_TAGS_HTTP_HEADERS), 4);
    EXPECT_EQ(tagText(DJ_TAGS_STREAM_METADATA, 0), "StreamTitle='First Song'");

    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // Each title change must raise its own metadata event, and after two changes the tags show the
    // third title.
    for (int change = 1; change <= 2; ++change) {
        radio.nextTitle();
        ASSERT_TRUE(waitForEvent(DJ_EVENT_NET_METADATA, change, 30s)) << change;
    }
    EXPECT_EQ(djAnalyzeFile(player), DJ_OK);
    EXPECT_EQ(tagText(DJ_TAGS_STREAM_METADATA, 0), "StreamTitle='Third'");
    EXPECT_EQ(events.count(DJ_EVENT_NET_METADATA), 2);

    // A live stream stopped by the caller: the watcher reports the stop, not an end.
    ASSERT_EQ(djStopSound(player), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_STOPPED, 1, 30s));
    EXPECT_EQ(events.count(DJ_EVENT_NET_ENDED), 0);
}

TEST_F(InternetStreams, ServerThatPausesMidStreamStallsAndResumes) {
    const auto mp3 = encodedSine(FileFormat::Mp3, 4.0);
    std::atomic<bool> resume{false};
    // The server sends a quarter of the 4 s stream (one second), then holds until resume is set.
    LoopbackServer server(pausingFileServer(mp3, mp3.size() / 4, resume));  // a second, then a pause
    setPlatformConfig(VP_CONFIG_NET_READTIMEOUT, 120000);  // the pause is the test's, not a dead server
    load(server.url());
    ASSERT_EQ(lastData(DJ_EVENT_NET_OPENED), 1);
    // Clearing the events limits the stall states counted below to playback.
    events.clear();
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    const auto stalled = [&] { return lastData(DJ_EVENT_NET_STALLED) == 0; };
    ASSERT_TRUE(waitUntil(stalled, 60s));
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_STALLED);
    resume = true;
    ASSERT_TRUE(waitUntil([&] { return lastData(DJ_EVENT_NET_STALLED) == 1; }, 60s));
    ASSERT_TRUE(waitForEvent(DJ_EVENT_NET_ENDED, 1, 60s));
    // Playing (1) before the stall (0), and playing again after it.
    const auto all = events.events();
    std::vector<int32_t> states;
    // Repeated states are collapsed, so the sequence must run playing, stalled, ..., playing.
    for (const RecordedEvent &e : all)
        if (e.event == DJ_EVENT_NET_STALLED && (states.empty() || states.back() != e.data)) states.push_back(e.data);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 1);
}

TEST_F(InternetStreams, PlayListGoesOnPastAnUnreachableAddressItem) {
    LoopbackServer server(fileServer(encodedSine(FileFormat::Mp3, 1.0)));
    const std::string first = writeSound("first.wav", sine(440, 0.5));
    // The items are a local file, an unreachable address and a reachable MP3. Execution starts at
    // index 1, the unreachable item, so the list must move on to index 2.
    for (const std::string &item : {first, closedPortUrl(), server.url("/third.mp3")})
        ASSERT_EQ(djPlayListAddItem(player, item.c_str(), 1000), 0);
    ASSERT_EQ(djPlayListExecAt(player, 1), 0);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LOADER_DONE, 2, 60s));
    ASSERT_TRUE(waitForEvent(DJ_EVENT_PLAYING, 1, 30s));
    // The failed item's 12 comes first; the reachable one is started at once; 13 closes each.
    const Loaded loaded = loaderEvents();
    const auto at = [&](std::pair<int32_t, int32_t> event) {
        return std::find(loaded.begin(), loaded.end(), event) - loaded.begin();
    };
    // The failed item's list event (−1) comes before the reachable item's (2).
    EXPECT_LT(at({DJ_EVENT_NET_LIST_ITEM, -1}), at({DJ_EVENT_NET_LIST_ITEM, 2}));
    EXPECT_LT(at({DJ_EVENT_NET_LIST_ITEM, 2}), static_cast<long>(loaded.size()));
    // List items report through list-item events, so no opened event appears.
    EXPECT_EQ(events.count(DJ_EVENT_NET_OPENED), 0);
    EXPECT_LT(at({DJ_EVENT_LOADER_DONE, DJ_ERR_NO_INTERNET}), static_cast<long>(loaded.size()));
    EXPECT_LT(at({DJ_EVENT_LOADER_DONE, 0}), static_cast<long>(loaded.size()));
    EXPECT_EQ(djIsFromInternet(player), 1);
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_PLAYING);
}

TEST_F(InternetStreams, LoopingListOfUnreachableAddressesEndsAfterOneRound) {
    // Three unreachable items with looping on: the list must stop after one round instead of
    // retrying forever.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(djPlayListAddItem(player, closedPortUrl().c_str(), 1000), 0);
    ASSERT_EQ(djPlayListSetLoop(player, 1), 0);
    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_LOADER_DONE, 3, 60s));
    djExit();  // joins every loader: nothing more can follow
    EXPECT_EQ(events.count(DJ_EVENT_LOADER_DONE), 3);
    EXPECT_EQ(events.count(DJ_EVENT_NET_LIST_ITEM), 3);
}

TEST_F(InternetStreams, NewLoadCancelsTheConnectingOne) {
    // A 10-minute read timeout keeps the silent load connecting until the second load cancels it.
    setPlatformConfig(VP_CONFIG_NET_READTIMEOUT, 600000);
    LoopbackServer silent(silentServer);
    LoopbackServer files(fileServer(encodedSine(FileFormat::Mp3, 1.0)));
    ASSERT_EQ(djLoadInternetStream(player, silent.url().c_str()), DJ_OK);
    ASSERT_TRUE(silent.waitForConnections(1));
    load(files.url("/tone.mp3"));
    EXPECT_EQ(djIsFromInternet(player), 1);
    djExit();  // joins every loader: the cancelled one must have ended without a word
    // Only the second load reports opened and done.
    EXPECT_EQ(events.count(DJ_EVENT_NET_OPENED), 1);
    EXPECT_EQ(lastData(DJ_EVENT_NET_OPENED), 1);
    EXPECT_EQ(events.count(DJ_EVENT_LOADER_DONE), 1);
}

TEST_F(InternetStreams, PlainLoadWhileConnectingKeepsThePlayer) {
    std::atomic<bool> answer{false}, sent{false};
    const auto mp3 = encodedSine(FileFormat::Mp3, 1.0);
    // The reply is held until answer is set or holdFor returns true, so the plain load below lands
    // while the stream is still connecting.
    LoopbackServer late([&](Connection &connection) {
        if (connection.request().empty()) return;
        while (!answer.load() && !connection.holdFor(10ms)) {}
        connection.send(httpHead("HTTP/1.1 200 OK", "audio/mpeg", static_cast<int64_t>(mp3.size())));
        connection.send(mp3.data(), mp3.size());
        sent = true;
    });
    ASSERT_EQ(djLoadInternetStream(player, late.url().c_str()), DJ_OK);
    ASSERT_TRUE(late.waitForConnections(1));
    ASSERT_EQ(djLoadSound(player, writeSound("file.wav", sine(440, 0.5)).c_str()), DJ_OK);
    answer = true;
    ASSERT_TRUE(waitUntil([&] { return sent.load(); }, 30s));
    // Once the late stream arrives it is released, and only the file's channel remains.
    EXPECT_TRUE(channelsSettleAt(1));  // the stream that came was given up
    EXPECT_EQ(djIsFromInternet(player), 0);
    djExit();  // joins the loader
    // The given-up load raises no loader events; only the plain load's loaded event appears.
    EXPECT_EQ(events.count(DJ_EVENT_NET_OPENED), 0);
    EXPECT_EQ(events.count(DJ_EVENT_LOADER_DONE), 0);
    EXPECT_EQ(events.count(DJ_EVENT_LOADED), 1);
}

TEST_F(InternetStreams, ExitWhileConnectingReturnsAndLeavesNoThread) {
    // Both timeouts are 10 minutes, so only djExit can end the connection within the 60 s wait.
    setPlatformConfig(VP_CONFIG_NET_TIMEOUT, 600000);
    setPlatformConfig(VP_CONFIG_NET_READTIMEOUT, 600000);
    LoopbackServer silent(silentServer);
    const std::size_t threadsBefore = threadCount();
    ASSERT_EQ(djLoadInternetStream(player, silent.url().c_str()), DJ_OK);
    ASSERT_TRUE(silent.waitForConnections(1));
    auto exited = std::async(std::launch::async, [] { djExit(); });
    ASSERT_EQ(exited.wait_for(60s), std::future_status::ready);  // far below the server's patience
    silent.stop();
    // No more threads than before, so the loader thread was joined.
    EXPECT_LE(threadCount(), threadsBefore);
}

TEST_F(InternetStreams, SelfMadeCertificateIsRefusedUnlessTrusted) {
    setPlatformConfig(VP_CONFIG_NET_TIMEOUT, 60000);  // the system's trust store loads slowly under sanitizers
    const TestCertificate certificate = makeTestCertificate(host.file(""));
    LoopbackServer server(fileServer(encodedSine(FileFormat::Mp3, 0.5)), &certificate);
    // The untrusted self-made certificate fails: opened 0 and a negative done result.
    load(server.url());
    EXPECT_EQ(lastData(DJ_EVENT_NET_OPENED), 0);
    EXPECT_LT(lastData(DJ_EVENT_LOADER_DONE), 0);

    // Pointing SSL_CERT_FILE at the certificate trusts it for this load only; it is unset at once
    // because SetUp clears it only at the start.
    setenv("SSL_CERT_FILE", certificate.certificate.c_str(), 1);
    load(server.url());
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(lastData(DJ_EVENT_NET_OPENED), 1);
    EXPECT_EQ(lastData(DJ_EVENT_LOADER_DONE), 0);
    EXPECT_EQ(djIsFromInternet(player), 1);
}

// Each ends in a clean failure within the time limits, and leaves no channel behind.
TEST_F(InternetStreams, MisbehavingServersFailCleanly) {
    // One case: the server behaviour, the loader's expected result, and the read timeout to use.
    struct Case {
        const char *name;
        LoopbackServer::Handler handler;
        int32_t result;  // of the loader (event 13)
        // Only the silent server is meant to time out: the others keep a patience that a server
        // thread starved on a busy machine cannot run out of.
        uint32_t readTimeoutMs = 30000;
    };
    const std::vector<Case> cases = {
        {"endless headers", endlessHeaders, DJ_ERR_FILE},
        {"garbage instead of audio", garbageServer(), DJ_ERR_FILE},
        {"closes after the headers", closesAfterTheHeaders, DJ_ERR_FILE},
        {"redirects without end", redirectsWithoutEnd, DJ_ERR_FILE},
        {"silent after the request", silentServer, DJ_ERR_TIMEOUT, 1000},
    };
    // Each case gets a fresh server and cleared events, and must end with no sound and no channel
    // left.
    for (const Case &c : cases) {
        setPlatformConfig(VP_CONFIG_NET_READTIMEOUT, c.readTimeoutMs);
        events.clear();
        LoopbackServer server(c.handler);
        load(server.url());
        EXPECT_EQ(lastData(DJ_EVENT_NET_OPENED), 0) << c.name;
        EXPECT_EQ(lastData(DJ_EVENT_LOADER_DONE), c.result) << c.name;
        EXPECT_EQ(djIsFromInternet(player), DJ_ERR_NO_SOUND) << c.name;
        EXPECT_TRUE(channelsSettleAt(0)) << c.name;
    }
}

}  // namespace
}  // namespace velmor::test
