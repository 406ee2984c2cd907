// Servers for the URL stream tests, on top of LoopbackServer: a file of known length, and an
// internet radio ("ICY 200 OK", metadata every kMetaint bytes, titles that change when the test
// says).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace velmor::test {

// Answers every request with `body` as a file of known length.
LoopbackServer::Handler fileServer(std::vector<uint8_t> body, std::string type = "audio/mpeg");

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
