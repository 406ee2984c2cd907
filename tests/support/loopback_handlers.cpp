/*
 * Handlers for LoopbackServer that the URL stream tests choose from. Each runs on a connection's
 * worker thread, reads the request head first and sends nothing when that head comes back empty.
 * Radio owns its server and streams its audio in ICY blocks, with titles released one at a time by
 * nextTitle. It keeps the last request head under mutex_ so the test thread can read it.
 */
#include "loopback_handlers.h"

#include <chrono>
#include <random>

namespace velmor::test {

using namespace std::chrono_literals;

std::vector<uint8_t> encodedSine(FileFormat format, double seconds, double hz) {
    TempDir dir;
    const auto path = dir / "tone";
    // A failed write gives an empty vector instead of partial bytes.
    if (!writeAudio(path, sine(hz, seconds, 44100, 2, 0.5), format)) return {};
    return readBytes(path);
}

LoopbackServer::Handler fileServer(std::vector<uint8_t> body, std::string type) {
    return [body = std::move(body), type = std::move(type)](Connection &connection) {
        if (connection.request().empty()) return;
        connection.send(httpHead("HTTP/1.1 200 OK", type, static_cast<int64_t>(body.size())));
        connection.send(body.data(), body.size());
    };
}

// body and resume are held by reference, so both must outlive the server; first must not exceed
// body.size().
LoopbackServer::Handler pausingFileServer(const std::vector<uint8_t> &body, size_t first, std::atomic<bool> &resume) {
    return [&body, first, &resume](Connection &connection) {
        if (connection.request().empty()) return;
        connection.send(httpHead("HTTP/1.1 200 OK", "audio/mpeg", static_cast<int64_t>(body.size())));
        connection.send(body.data(), first);
        // A stop makes holdFor return true and ends the wait, so stop() does not hang here; the
        // rest then goes to a socket that is already shut down.
        while (!resume.load() && !connection.holdFor(10ms)) {}
        connection.send(body.data() + first, body.size() - first);
    };
}

LoopbackServer::Handler garbageServer() {
    // Fixed seed: the same bytes on every run, each one the low eight bits of one generator
    // output.
    std::mt19937 random(7);
    std::vector<uint8_t> garbage(200 * 1024);
    for (auto &byte : garbage) byte = static_cast<uint8_t>(random());
    return fileServer(std::move(garbage));
}

void endlessHeaders(Connection &connection) {
    if (connection.request().empty()) return;
    connection.send("HTTP/1.1 200 OK\r\n");
    // No blank line ever follows; the loop ends only when a send fails, as after the client closes
    // or after stop().
    while (connection.send("X-Filler: " + std::string(100, 'a') + "\r\n")) {}
}

void closesAfterTheHeaders(Connection &connection) {
    // -1 leaves out Content-Length; the worker then shuts the socket down, so the client reaches
    // EOF right after the head.
    if (!connection.request().empty()) connection.send(httpHead("HTTP/1.1 200 OK", "audio/mpeg", -1));
}

void redirectsWithoutEnd(Connection &connection) {
    // Shared by every call in the process, so each Location (/hop1, /hop2, ...) is one no earlier
    // answer used.
    static std::atomic<int> hop{0};
    // The connection ends with the answer, and says so: a client that kept it for the next hop
    // could send into a socket this server is closing.
    if (!connection.request().empty())
        connection.send(httpHead("HTTP/1.1 302 Found", "text/plain", 0,
                                 "Location: /hop" + std::to_string(++hop) + "\r\nConnection: close\r\n"));
}

void silentServer(Connection &connection) {
    if (!connection.request().empty()) connection.holdFor(600s);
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
        // Stored before the answer, so the head is readable as soon as the client sees any stream
        // bytes.
        request_ = request;
    }
    connection.send("ICY 200 OK\r\nicy-name: Loopback Radio\r\nicy-genre: Test\r\ncontent-type: audio/mpeg\r\n"
                    "icy-metaint: " + std::to_string(kMetaint) + "\r\n\r\n");
    size_t at = 0;
    size_t title = 0;
    while (!connection.stopping()) {
        std::string chunk;
        for (uint32_t i = 0; i < kMetaint; ++i, at = (at + 1) % audio_.size()) chunk.push_back(static_cast<char>(audio_[at]));
        // allowed_ starts at 0, so the first title goes with the first block and each later one
        // waits for a nextTitle call; after the last title every block gets a zero length byte.
        if (title < titles_.size() && title <= static_cast<size_t>(allowed_.load())) {
            std::string text = "StreamTitle='" + titles_[title++] + "';";
            // "StreamTitle='A';" is 16 bytes and sends length byte 1; with title "AB" it is 17
            // bytes, padded with NULs to 32, length byte 2.
            text.resize((text.size() + 15) / 16 * 16, '\0');
            chunk += static_cast<char>(text.size() / 16) + text;
        } else {
            chunk.push_back('\0');
        }
        if (!connection.send(chunk)) return;
        connection.holdFor(5ms);
    }
}

}  // namespace velmor::test
