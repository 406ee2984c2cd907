// Keeps every core of the machine busy while it lives, for tests of what must hold on a loaded
// machine (sound that must not stall, settings that must be heard at once).
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace velmor::test {

class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace velmor::test
