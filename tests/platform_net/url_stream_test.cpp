// URL streams against servers on 127.0.0.1: files, radio with metadata, stalls, HTTPS, proxies,
// and servers that misbehave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "../platform_core/harness.h"
#include "loopback_handlers.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;

// Walks a run of NUL-terminated strings that ends at an empty one. For example "a\0bc\0\0" gives
// {"a", "bc"}, and a null pointer gives an empty list.
std::vector<std::string> textList(const char *list) {
    std::vector<std::string> texts;
    for (; list && *list; list += std::strlen(list) + 1) texts.emplace_back(list);
    return texts;
}

bool contains(const std::vector<std::string> &texts, const std::string &text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each test gets a temporary directory, a device session whose output it can inspect, and a
// one-second MP3 tone.
class UrlStreams : public ::testing::Test {
protected:
    // SSL_CERT_FILE is removed as well, so only the certificate test decides which certificate is
    // trusted.
    void SetUp() override {
        // Loopback servers only: no proxy or trust from the machine's environment.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY", "no_proxy",
                                 "NO_PROXY", "SSL_CERT_FILE"})
            unsetenv(name);
        ASSERT_TRUE(session_.ok());
        mp3_ = encodedSine(FileFormat::Mp3, 1.0);
        ASSERT_FALSE(mp3_.empty());
    }
    // Every stream must be freed by the end of a test. The network settings that tests change are
    // set back, so the next test starts from the same values.
    void TearDown() override {
        EXPECT_EQ(VP_GetChannelCount(), 0u);
        BASS_SetConfig(VP_CONFIG_NET_TIMEOUT, 5000);
        BASS_SetConfig(VP_CONFIG_NET_READTIMEOUT, 5000);
        BASS_SetConfig(VP_CONFIG_NET_PREBUF, 300);
    }
    TempDir dir_;
    DeviceSession session_;
    std::vector<uint8_t> mp3_;
};

// A non-null buffer adds its length to the download count, and a null buffer counts one end of
// download. The fields are atomics because the test reads them while the stream downloads.
struct DownloadLog {
    std::atomic<size_t> bytes{0};
    std::atomic<int> ends{0};
    static void proc(const void *buffer, uint32_t length, void *user) {
        auto *self = static_cast<DownloadLog *>(user);
        if (buffer) self->bytes += length;
        else ++self->ends;
    }
};

TEST_F(UrlStreams, Mp3FilePlaysItsToneAndReportsItsDownload) {
    LoopbackServer server(fileServer(mp3_));
    DownloadLog log;
    const VpHandle stream = BASS_StreamCreateURL(server.url("/tone.mp3").c_str(), 0, VP_STREAM_META,
                                                 &DownloadLog::proc, &log);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_MP3));
    const auto http = textList(BASS_StreamGetTags(stream, VP_TAG_HTTP));
    ASSERT_FALSE(http.empty());
    EXPECT_EQ(http[0], "HTTP/1.1 200 OK");
    EXPECT_TRUE(contains(http, "Content-Type: audio/mpeg"));
    // A plain HTTP file sends no ICY headers and no metadata blocks, so both tag lookups give null
    // even with VP_STREAM_META set.
    EXPECT_EQ(BASS_StreamGetTags(stream, VP_TAG_ICY), nullptr);  // not a radio
    EXPECT_EQ(BASS_StreamGetTags(stream, VP_TAG_META), nullptr);

    SyncCounter downloaded, ended;
    ASSERT_NE(BASS_ChannelSetSync(stream, VP_SYNC_DOWNLOAD, 0, &SyncCounter::proc, &downloaded), 0u);
    ASSERT_NE(BASS_ChannelSetSync(stream, VP_SYNC_END, 0, &SyncCounter::proc, &ended), 0u);
    ASSERT_TRUE(playToEnd(stream, 20s));
    // One download sync and one end sync are expected, and the logged bytes must equal the file
    // size.
    EXPECT_TRUE(waitUntil([&] { return downloaded.calls.load() == 1 && ended.calls.load() == 1; }, 10s));
    EXPECT_EQ(log.bytes.load(), mp3_.size());
    EXPECT_EQ(log.ends.load(), 1);
    // Downloaded whole: it can be sought now, and has a length.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream)), 1.0, 0.1);
    EXPECT_TRUE(BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, 0.5f)));
    EXPECT_TRUE(BASS_StreamFree(stream));

    const Audio out = session_.finish();
    // The onset is the first sample above 0.05. The tone is measured from 0.1 s to 0.7 s after it,
    // which is samples start+4410 to start+30870, to skip both edges.
    const int64_t start = firstAbove(channel(out, 0), 0.05f);
    ASSERT_GE(start, 0);
    EXPECT_NEAR(frequency(channel(out, 0, start + kRate / 10, start + kRate * 7 / 10), kRate), 440.0, 2.0);
}

TEST_F(UrlStreams, OggVorbisFilePlays) {
    const auto ogg = encodedSine(FileFormat::OggVorbis, 0.5, 1000);
    ASSERT_FALSE(ogg.empty());
    LoopbackServer server(fileServer(ogg, "audio/ogg"));
    const VpHandle stream = BASS_StreamCreateURL(server.url("/tone.ogg").c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    BASS_ChannelGetInfo(stream, &info);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_OGG));
    ASSERT_TRUE(playToEnd(stream, 20s));
    EXPECT_TRUE(BASS_StreamFree(stream));
    const Audio out = session_.finish();
    const int64_t start = firstAbove(channel(out, 0), 0.05f);
    ASSERT_GE(start, 0);
    // The half-second tone at 1000 Hz is measured from start+2205 to start+17640, which is 0.05 s
    // to 0.4 s after its onset.
    EXPECT_NEAR(frequency(channel(out, 0, start + kRate / 20, start + kRate * 4 / 10), kRate), 1000.0, 5.0);
}

TEST_F(UrlStreams, RadioTitlesBecomeMetadataWithASyncOnEachChange) {
    // The first title is current when the stream opens. Each nextTitle moves to the next one.
    Radio radio(encodedSine(FileFormat::Mp3, 2.0), {"First Song", "It's Second", "Third"});
    const VpHandle stream = BASS_StreamCreateURL(radio.url().c_str(), 0, VP_STREAM_META, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // VP_STREAM_META is what adds the Icy-MetaData request header.
    EXPECT_NE(radio.request().find("Icy-MetaData: 1\r\n"), std::string::npos);
    const auto icy = textList(BASS_StreamGetTags(stream, VP_TAG_ICY));
    ASSERT_FALSE(icy.empty());
    EXPECT_EQ(icy[0], "ICY 200 OK");
    EXPECT_TRUE(contains(icy, "icy-name: Loopback Radio"));
    EXPECT_EQ(textList(BASS_StreamGetTags(stream, VP_TAG_META)), (std::vector<std::string>{"StreamTitle='First Song'"}));

    SyncCounter meta;
    ASSERT_NE(BASS_ChannelSetSync(stream, VP_SYNC_META, 0, &SyncCounter::proc, &meta), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    // Each title change must raise the meta sync count by exactly one, so after two changes the
    // tag holds "Third".
    for (int change = 1; change <= 2; ++change) {
        radio.nextTitle();
        ASSERT_TRUE(waitUntil([&] { return meta.calls.load() == change; }, 20s)) << change;
    }
    EXPECT_EQ(textList(BASS_StreamGetTags(stream, VP_TAG_META)), (std::vector<std::string>{"StreamTitle='Third'"}));
    EXPECT_EQ(meta.lastChannel.load(), stream);
    // A live stream has no length and cannot be sought.
    EXPECT_EQ(BASS_StreamGetLength(stream), ~0ull);
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 0));
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStreams, WithoutTheMetadataFlagNoMetadataIsAskedFor) {
    Radio radio(encodedSine(FileFormat::Mp3, 1.0), {"Ignored"});
    const VpHandle stream = BASS_StreamCreateURL(radio.url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // Without VP_STREAM_META the header is left out, so the server sends no blocks and there is no
    // META tag.
    EXPECT_EQ(radio.request().find("Icy-MetaData"), std::string::npos);
    EXPECT_EQ(BASS_StreamGetTags(stream, VP_TAG_META), nullptr);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStreams, StreamStallsWhenTheServerPausesAndResumes) {
    const auto mp3 = encodedSine(FileFormat::Mp3, 4.0);
    std::atomic<bool> resume{false};
    // The server sends the first quarter of the four-second file, then waits until `resume` is
    // set.
    LoopbackServer server(pausingFileServer(mp3, mp3.size() / 4, resume));  // a second, then a pause
    BASS_SetConfig(VP_CONFIG_NET_READTIMEOUT, 60000);  // the pause is the test's, not a dead server
    const VpHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    // The stream must go from stalled, once its buffer runs dry, to playing after the server
    // resumes, and then to stopped at the end of the data.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(stream) == VP_ACTIVE_STALLED; }, 20s));
    resume.store(true);
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(stream) == VP_ACTIVE_PLAYING; }, 20s));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(stream) == VP_ACTIVE_STOPPED; }, 20s));
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStreams, ClosedPortFailsWithNoConnection) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
    EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NONET));
}

// Servers that misbehave: each open fails cleanly with its code, within the time limits.
TEST_F(UrlStreams, MisbehavingServersFailCleanly) {
    struct Case {
        const char *name;
        LoopbackServer::Handler handler;
        int32_t error;
        // Only the silent server is meant to time out: the others keep a patience that a server
        // thread starved on a busy machine cannot run out of.
        uint32_t readTimeoutMs = 30000;
    };
    // Each case expects its own error code from the open.
    const std::vector<Case> cases = {
        {"endless headers", endlessHeaders, VP_ERROR_FILEFORM},
        {"garbage instead of audio", garbageServer(), VP_ERROR_FILEFORM},
        {"closes after the headers", closesAfterTheHeaders, VP_ERROR_FILEFORM},
        {"redirects without end", redirectsWithoutEnd, VP_ERROR_FILEOPEN},
        {"not found",
         [](Connection &connection) {
             if (!connection.request().empty()) connection.send(httpHead("HTTP/1.1 404 Not Found", "text/plain", 0));
         },
         VP_ERROR_FILEOPEN},
        {"silent after the request", silentServer, VP_ERROR_TIMEOUT, 1000},
    };
    for (const auto &c : cases) {
        // The read timeout is set before each open because the silent case needs a shorter one.
        BASS_SetConfig(VP_CONFIG_NET_READTIMEOUT, c.readTimeoutMs);
        LoopbackServer server(c.handler);
        // VP_STREAM_META is passed so the metadata path is also exercised while the open fails.
        EXPECT_EQ(BASS_StreamCreateURL(server.url().c_str(), 0, VP_STREAM_META, nullptr, nullptr), 0u) << c.name;
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(c.error)) << c.name;
    }
}

TEST_F(UrlStreams, MetadataBlockLongerThanAnnouncedIsPlayedThrough) {
    const auto mp3 = encodedSine(FileFormat::Mp3, 1.0);
    // Announces an interval of 4096 and sends one metadata block after each 4096 audio bytes.
    LoopbackServer server([&](Connection &connection) {
        if (connection.request().empty()) return;
        connection.send("ICY 200 OK\r\nicy-metaint: 4096\r\n\r\n");
        for (size_t at = 0; at < mp3.size(); at += 4096) {
            connection.send(mp3.data() + at, std::min<size_t>(4096, mp3.size() - at));
            // Announces 16 bytes, sends 40: the rest lands in the audio.
            if (!connection.send("\x01StreamTitle='A title that runs on';")) return;
        }
    });
    const VpHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, VP_STREAM_META, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // Only the 16 announced bytes are taken as the block. "StreamTitle='A t" is 16 bytes and gets
    // a closing quote, like the unclosed value in the parser tests.
    EXPECT_EQ(textList(BASS_StreamGetTags(stream, VP_TAG_META)), (std::vector<std::string>{"StreamTitle='A t'"}));
    // The stray bytes counted as audio must not stop playback before the end.
    EXPECT_TRUE(playToEnd(stream, 20s));
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStreams, SelfMadeCertificateIsRefusedUnlessTrusted) {
    BASS_SetConfig(VP_CONFIG_NET_TIMEOUT, 60000);  // loading the system's trust store is slow under sanitizers
    const TestCertificate certificate = makeTestCertificate(dir_.path());
    // The server speaks HTTPS with a self-made certificate. Without trust in that certificate, the
    // open fails with VP_ERROR_NONET.
    LoopbackServer server(fileServer(mp3_), &certificate);
    EXPECT_EQ(BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NONET));

    // Points trust at the test certificate for this one open only. It is unset right away so later
    // opens go back to the default trust.
    setenv("SSL_CERT_FILE", certificate.certificate.c_str(), 1);
    const VpHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, nullptr);
    unsetenv("SSL_CERT_FILE");
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStreams, ProxyFromTheEnvironmentCarriesTheRequest) {
    std::mutex mutex;
    std::string requestLine;
    const auto serveFile = fileServer(mp3_);
    // The request line is written under a mutex because the handler runs on the server's thread
    // while the test reads it here.
    LoopbackServer proxy([&](Connection &connection) {
        const std::string request = connection.request();
        {
            std::lock_guard lock(mutex);
            requestLine = request.substr(0, request.find("\r\n"));
        }
        connection.send(httpHead("HTTP/1.1 200 OK", "audio/mpeg", static_cast<int64_t>(mp3_.size())));
        connection.send(mp3_.data(), mp3_.size());
    });
    // proxy.url("") gives the server's base address, used here as the proxy address.
    setenv("http_proxy", proxy.url("").c_str(), 1);
    // The name is never resolved here: the proxy gets it.
    const VpHandle stream = BASS_StreamCreateURL("http://radio.invalid/tone.mp3", 0, 0, nullptr, nullptr);
    unsetenv("http_proxy");
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    {
        std::lock_guard lock(mutex);
        // Through a proxy, the request line carries the absolute URL instead of just the path.
        EXPECT_EQ(requestLine, "GET http://radio.invalid/tone.mp3 HTTP/1.1");
    }
    EXPECT_TRUE(BASS_StreamFree(stream));
}

// Opens that wait for a silent server end at once when their device is freed or they are
// cancelled; the test's own time limit catches an open that does not give up.
TEST_F(UrlStreams, WaitingOpenEndsWhenCancelledOrItsDeviceIsFreed) {
    // A 600-second read timeout means only a cancel or freeing the device can end these opens
    // within the test's limits.
    BASS_SetConfig(VP_CONFIG_NET_READTIMEOUT, 600000);
    LoopbackServer server([](Connection &connection) {
        if (!connection.request().empty()) connection.holdFor(600s);
    });
    // `stream` starts at 1, a value no open sets, so 1 means the open has not returned. The
    // address of `token` is the user pointer that VP_CancelStreamURL matches.
    struct Opener {
        int token = 0;
        std::atomic<VpHandle> stream{1};
        std::atomic<uint32_t> error{0};
        std::thread thread;
    };
    Opener mine, other;
    for (Opener *opener : {&mine, &other}) {
        opener->thread = std::thread([&server, opener] {
            opener->stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, &opener->token);
            opener->error = BASS_ErrorGetCode();
        });
    }
    // Both servers must be connected first, so both opens are known to be waiting on the silent
    // server.
    ASSERT_TRUE(server.waitForConnections(2));
    // The cancel is retried until it returns 1, because the open may not yet be registered when it
    // first runs.
    ASSERT_TRUE(waitUntil([&] { return VP_CancelStreamURL(&mine.token) == 1; }, 20s));
    mine.thread.join();
    EXPECT_EQ(mine.stream.load(), 0u);
    EXPECT_EQ(mine.error.load(), static_cast<uint32_t>(VP_ERROR_UNKNOWN));
    // Cancelling `mine` must leave the open with the other token untouched.
    EXPECT_EQ(other.stream.load(), 1u);  // still waiting

    // Freeing the device makes the open still waiting fail with VP_ERROR_INIT.
    session_.finish();  // frees the device the other open is for
    other.thread.join();
    EXPECT_EQ(other.stream.load(), 0u);
    EXPECT_EQ(other.error.load(), static_cast<uint32_t>(VP_ERROR_INIT));
}

TEST_F(UrlStreams, BadArguments) {
    // A null URL fails with VP_ERROR_FILEOPEN. For the malformed URLs below, only a nonzero error
    // code is required.
    EXPECT_EQ(BASS_StreamCreateURL(nullptr, 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEOPEN));
    for (const char *url : {"", "gopher://127.0.0.1/", "file:///etc/passwd", "not a url"}) {
        EXPECT_EQ(BASS_StreamCreateURL(url, 0, 0, nullptr, nullptr), 0u) << url;
        EXPECT_NE(BASS_ErrorGetCode(), 0u) << url;
    }
}

}  // namespace
}  // namespace velmor::test
