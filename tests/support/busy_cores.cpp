/*
 * Starts one spinning thread per hardware thread, at least two, each doing arithmetic until the
 * destructor sets the stop flag and joins them.
 */
#include "busy_cores.h"

#include <algorithm>

namespace velmor::test {

BusyCores::BusyCores() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        threads_.emplace_back([this] {
            volatile double x = 1.0;
            while (!stop_.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
        });
}

BusyCores::~BusyCores() {
    stop_.store(true);
    for (std::thread &thread : threads_) thread.join();
}

}  // namespace velmor::test
