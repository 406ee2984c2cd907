// A private X server (Xvfb) for the tests that draw into real X11 windows.
#pragma once

#include <string>
#include <sys/types.h>

namespace velmor::test {

class PrivateXServer {
public:
    // Starts Xvfb on a free display number and waits until it accepts connections.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool running() const { return !display_.empty(); }
    // ":N", empty when the server could not start.
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace velmor::test
