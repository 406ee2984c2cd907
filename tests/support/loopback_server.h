// A small HTTP(S) server on 127.0.0.1 for the tests of URL streams: each connection runs the
// test's handler on its own thread, which reads the request and writes whatever the test wants
// (a file, a radio with metadata, garbage, nothing at all).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmor::test {

class LoopbackServer;

class Connection {
public:
    Connection(int socket, void *tls, LoopbackServer &server) : socket_(socket), tls_(tls), server_(server) {}
    // The request's head up to the blank line; empty when the client went away first.
    std::string request();
    bool send(const void *data, size_t size);
    bool send(const std::string &text) { return send(text.data(), text.size()); }
    // Waits until the server stops or `time` passes; true when the server is stopping.
    bool holdFor(std::chrono::milliseconds time);
    bool stopping() const;

private:
    int socket_;
    void *tls_;  // SSL *, or null for plain HTTP
    LoopbackServer &server_;
};

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
struct TestCertificate {
    std::filesystem::path certificate, key;
};
TestCertificate makeTestCertificate(const std::filesystem::path &folder);

class LoopbackServer {
public:
    using Handler = std::function<void(Connection &)>;

    // Plain HTTP, or HTTPS with `certificate`.
    explicit LoopbackServer(Handler handler, const TestCertificate *certificate = nullptr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" + path (https for a TLS server).
    std::string url(const std::string &path = "/") const;
    int connections() const { return connections_.load(); }
    // Waits (bounded) until at least `count` connections have been accepted.
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Ends every connection and the listener.
    void stop();

private:
    friend class Connection;
    void acceptLoop();

    Handler handler_;
    void *tlsContext_ = nullptr;  // SSL_CTX *
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;  // guards the members below
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<int> sockets_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
uint16_t closedLoopbackPort();

// The usual HTTP answer head for a body of `length` bytes (-1: no length, the body runs until
// the connection closes).
std::string httpHead(const std::string &status, const std::string &type, int64_t length,
                     const std::string &extra = {});

}  // namespace velmor::test
