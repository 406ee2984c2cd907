/*
 * Serves a whole file of known length, and an ICY radio stream in which each block of kMetaint
 * audio bytes is followed by a metadata block. Radio's worker thread stores the request head under
 * mutex_ for request(), and nextTitle raises allowed_ to release the next title.
 */
#include "loopback_radio.h"

#include <chrono>

namespace velmor::test {

LoopbackServer::Handler fileServer(std::vector<uint8_t> body, std::string type) {
    return [body = std::move(body), type = std::move(type)](Connection &connection) {
        // An empty head means the client left before finishing its request, so nothing is sent.
        if (connection.request().empty()) return;
        connection.send(httpHead("HTTP/1.1 200 OK", type, static_cast<int64_t>(body.size())));
        connection.send(body.data(), body.size());
    };
}

Radio::Radio(std::vector<uint8_t> audio, std::vector<std::string> titles)
    : audio_(std::move(audio)), titles_(std::move(titles)),
      server_([this](Connection &connection) { serve(connection); }) {}

std::string Radio::request() {
    std::lock_guard lock(mutex_);
    return request_;
}

void Radio::serve(Connection &connection) {
    const std::string request = connection.request();
    {
        std::lock_guard lock(mutex_);
        request_ = request;
    }
    connection.send("ICY 200 OK\r\nicy-name: Loopback Radio\r\nicy-genre: Test\r\ncontent-type: audio/mpeg\r\n"
                    "icy-metaint: " + std::to_string(kMetaint) + "\r\n\r\n");
    size_t at = 0;
    size_t title = 0;
    while (!connection.stopping()) {
        std::string chunk;
        // at wraps around the audio, so the stream loops the same bytes for as long as the
        // connection lasts.
        for (uint32_t i = 0; i < kMetaint; ++i, at = (at + 1) % audio_.size()) chunk.push_back(static_cast<char>(audio_[at]));
        if (title < titles_.size() && title <= static_cast<size_t>(allowed_.load())) {
            std::string text = "StreamTitle='" + titles_[title++] + "';";
            text.resize((text.size() + 15) / 16 * 16, '\0');
            // The length byte counts 16-byte units, which is why text was first padded with NULs
            // to a multiple of 16.
            chunk += static_cast<char>(text.size() / 16) + text;
        } else {
            chunk.push_back('\0');
        }
        if (!connection.send(chunk)) return;
        connection.holdFor(std::chrono::milliseconds(5));
    }
}

}  // namespace velmor::test
