/*
 * Runs a loopback HTTP or HTTPS server. The constructor opens a listener on a port the kernel
 * picks and starts an accept thread, which gives each accepted socket its own worker running the
 * handler through a Connection. Shared state sits under mutex_, and changed_ wakes both holdFor
 * and waitForConnections. stop() shuts every socket down, then joins the acceptor before the
 * workers; descriptors are closed only in the destructor, once all threads are gone.
 * makeTestCertificate writes the self-signed files the TLS constructor loads.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace velmor::test {

namespace {

int listenOnLoopback(uint16_t *port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and bind lets the kernel choose a free one; getsockname then reads
    // which port it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    *port = ntohs(address.sin_port);
    return fd;
}

// Calls Free on p when it leaves scope, so every path out of makeTestCertificate releases the
// OpenSSL objects.
template <typename T, void (*Free)(T *)>
struct Owned {
    T *p;
    ~Owned() { Free(p); }
};

void addExtension(X509 *certificate, int nid, const char *value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate makeTestCertificate(const std::filesystem::path &folder) {
    Owned<EVP_PKEY, EVP_PKEY_free> key{EVP_EC_gen("P-256")};
    Owned<X509, X509_free> certificate{X509_new()};
    X509 *x = certificate.p;
    // Version field 2 means X.509 v3, which the extensions below need.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from an hour ago to a day ahead, so small clock differences do not reject it.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key.p);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    addExtension(x, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    X509_sign(x, key.p, EVP_sha256());

    TestCertificate files{folder / "server.crt", folder / "server.key"};
    FILE *out = std::fopen(files.certificate.c_str(), "w");
    PEM_write_X509(out, x);
    std::fclose(out);
    out = std::fopen(files.key.c_str(), "w");
    PEM_write_PrivateKey(out, key.p, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    return files;
}

std::string Connection::request() {
    std::string head;
    char byte = 0;
    // Reads one byte at a time so nothing past the blank line is taken from the socket; a head
    // longer than 1 MiB is returned unfinished.
    while (head.size() < 1024 * 1024 && head.find("\r\n\r\n") == std::string::npos) {
        const long got = tls_ ? SSL_read(static_cast<SSL *>(tls_), &byte, 1) : ::recv(socket_, &byte, 1, 0);
        if (got <= 0) return {};
        head.push_back(byte);
    }
    return head;
}

bool Connection::send(const void *data, size_t size) {
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        // MSG_NOSIGNAL keeps a plain write to a closed peer from raising SIGPIPE; TLS writes rely
        // on the signal being ignored process-wide.
        const long sent = tls_ ? SSL_write(static_cast<SSL *>(tls_), bytes, static_cast<int>(size))
                               : ::send(socket_, bytes, size, MSG_NOSIGNAL);
        // After a partial write the loop goes on from where it stopped; an error or a closed peer
        // returns false.
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool Connection::holdFor(std::chrono::milliseconds time) {
    std::unique_lock lock(server_.mutex_);
    // The predicate makes the wait return true at once when the stop came before it began.
    return server_.changed_.wait_for(lock, time, [&] { return server_.stopping_; });
}

bool Connection::stopping() const {
    std::lock_guard lock(server_.mutex_);
    return server_.stopping_;
}

LoopbackServer::LoopbackServer(Handler handler, const TestCertificate *certificate) : handler_(std::move(handler)) {
    std::signal(SIGPIPE, SIG_IGN);  // TLS writes to a client that went away
    if (certificate) {
        SSL_CTX *context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_file(context, certificate->certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, certificate->key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot set up TLS");
        tlsContext_ = context;
    }
    listener_ = listenOnLoopback(&port_);
    // The acceptor starts only after the listener exists, since its loop reads listener_.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stop();
    // Workers only shut sockets down and never close them, so these descriptor numbers cannot be
    // reused until here, after stop() has joined every thread.
    for (const int socket : sockets_) ::close(socket);
    ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX *>(tlsContext_));
}

std::string LoopbackServer::url(const std::string &path) const {
    return (tlsContext_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

bool LoopbackServer::waitForConnections(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connections_.load() >= count; });
}

void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // A second call returns at once, so the destructor can follow an explicit stop().
        if (stopping_) return;
        stopping_ = true;
        // Shutting the sockets down wakes handlers blocked in recv, send or SSL calls.
        for (const int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);  // ends the accept() that waits
    // The acceptor is joined first: once it has returned no thread adds to workers_, so the loop
    // below sees the full list.
    acceptor_.join();
    for (auto &worker : workers_) worker.join();
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) return;
        // Taking the lock and checking stopping_ ensures no socket is added after stop() has shut
        // down the ones it saw.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(socket);
            return;
        }
        sockets_.push_back(socket);
        // Counts every accepted socket, including those whose TLS handshake then fails and never
        // reach the handler.
        ++connections_;
        changed_.notify_all();
        workers_.emplace_back([this, socket] {
            SSL *tls = nullptr;
            if (tlsContext_) {
                tls = SSL_new(static_cast<SSL_CTX *>(tlsContext_));
                SSL_set_fd(tls, socket);
                if (SSL_accept(tls) != 1) {
                    SSL_free(tls);
                    ERR_clear_error();
                    ::shutdown(socket, SHUT_RDWR);
                    return;
                }
            }
            Connection connection(socket, tls, *this);
            handler_(connection);
            if (tls) SSL_shutdown(tls);
            SSL_free(tls);
            ERR_clear_error();
            ::shutdown(socket, SHUT_RDWR);
        });
    }
}

uint16_t closedLoopbackPort() {
    uint16_t port = 0;
    ::close(listenOnLoopback(&port));
    return port;
}

std::string httpHead(const std::string &status, const std::string &type, int64_t length, const std::string &extra) {
    // ("HTTP/1.1 200 OK", "audio/mpeg", 3) gives "HTTP/1.1 200 OK\r\nContent-Type:
    // audio/mpeg\r\nContent-Length: 3\r\n\r\n"; each header in extra must end in \r\n itself.
    std::string head = status + "\r\nContent-Type: " + type + "\r\n";
    if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + extra + "\r\n";
}

}  // namespace velmor::test
