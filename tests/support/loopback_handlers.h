// What the servers of the URL stream tests answer, on top of LoopbackServer: a file of known
// length (whole, or stopping half-way until the test lets it go on), servers that misbehave, and
// an internet radio ("ICY 200 OK", metadata every kMetaint bytes, titles that change when the
// test says).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures.h"
#include "loopback_server.h"

namespace velmor::test {

// A stereo sine at 44100 Hz written in `format`, as the file's bytes (empty when it cannot be
// written).
std::vector<uint8_t> encodedSine(FileFormat format, double seconds, double hz = 440);

// Answers every request with `body` as a file of known length.
LoopbackServer::Handler fileServer(std::vector<uint8_t> body, std::string type = "audio/mpeg");
// The same, but it stops after `first` bytes of the body until `resume` is set.
LoopbackServer::Handler pausingFileServer(const std::vector<uint8_t> &body, size_t first, std::atomic<bool> &resume);

// Servers that misbehave: 200 KiB of random bytes as an audio file; the head never ends; the head, then the connection closes; a redirect
// to somewhere new on every request; the request read and nothing sent until the server stops.
LoopbackServer::Handler garbageServer();
void endlessHeaders(Connection &connection);
void closesAfterTheHeaders(Connection &connection);
void redirectsWithoutEnd(Connection &connection);
void silentServer(Connection &connection);

class Radio {
public:
    static constexpr uint32_t kMetaint = 4096;

    // Sends `audio` round and round; the first title goes with the first block.
    Radio(std::vector<uint8_t> audio, std::vector<std::string> titles);

    std::string url() const { return server_.url("/radio"); }
    // The head of the last request.
    std::string request();
    // Lets the server go on to the next title.
    void nextTitle() { ++allowed_; }

private:
    void serve(Connection &connection);

    std::vector<uint8_t> audio_;
    std::vector<std::string> titles_;
    std::atomic<int> allowed_{0};
    std::mutex mutex_;  // guards request_
    std::string request_;
    LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace velmor::test
