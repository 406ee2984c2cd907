// The real-time broker's client against a broker of our own on a private bus: what it asks for,
// the broker's limits it keeps to, the CPU budget it sets first, and a refusal or no broker at
// all answered with false.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "realtime_kit.h"

namespace velmor::test {
namespace {

using platform::askRealtimeKitForFifo;
using platform::askRealtimeKitForNice;

// A message bus of its own (the session configuration lets anyone own any name).
class PrivateBus {
public:
    // Forks a dbus-daemon that listens on the given socket path, then polls every 5 ms for up to
    // 10 s until the socket file appears. It stops early if the daemon exits. started_ records
    // only whether the socket exists once the wait ends.
    explicit PrivateBus(const std::filesystem::path &socket) : address_("unix:path=" + socket.string()) {
        pid_ = fork();
        // In the child, execlp returns only on failure, and _exit(127) keeps the child from
        // running the parent's test code or destructors.
        if (pid_ == 0) {
            const std::string listen = "--address=" + address_;
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(),
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        started_ = std::filesystem::exists(socket);
    }
    // Only a successful fork leaves pid_ positive, so a failed fork (pid_ -1) signals and waits
    // for nothing.
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    const std::string &address() const { return address_; }

private:
    // With WNOHANG, waitpid returns 0 while the child is still alive, so this is true until the
    // daemon has exited.
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    std::string address_;
    pid_t pid_ = -1;
    bool started_ = false;
};

// The defaults of 3, -15 and 200 ms are the limits the clamping cases check against: an asked
// priority of 9 becomes 3, and an asked nice value of -20 becomes -15.
struct BrokerTerms {
    int32_t maxPriority = 3;
    int32_t minNice = -15;
    int64_t rtTimeMaxUs = 200'000;
    bool refuse = false;
};

// value holds either the real-time priority or the nice level, whichever the method carried.
struct Request {
    std::string method;
    uint64_t thread;
    int64_t value;
};

// The broker: answers its three limits and records the requests it is sent.
class FakeBroker {
public:
    // Joins the private bus as a client, exports the broker object with this as user data, and
    // takes the broker's well-known name. Any failed step returns with ready_ false and no loop
    // thread. The loop handles messages while any are pending, then waits at most 20 ms (the
    // timeout is in microseconds), so stop_ is noticed within about that long.
    FakeBroker(const std::string &address, BrokerTerms terms) : terms_(terms) {
        if (sd_bus_new(&bus_) < 0) return;
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0) return;
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1",
                                     kVtable, this) < 0)
            return;
        if (sd_bus_request_name(bus_, "org.freedesktop.RealtimeKit1", 0) < 0) return;
        ready_ = true;
        loop_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(bus_, nullptr) > 0) continue;
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    // The loop thread uses bus_, so it is stopped and joined before the bus is closed.
    ~FakeBroker() {
        stop_ = true;
        if (loop_.joinable()) loop_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }
    // Handlers append from the loop thread, so the list is copied under the mutex.
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Reads the thread id and the value in the method's signature. A malformed message gets
    // -EINVAL, and the unsigned priority is widened into the int64 value.
    static int makeRealtime(sd_bus_message *m, void *self, sd_bus_error *error) {
        uint64_t thread = 0;
        uint32_t priority = 0;
        if (sd_bus_message_read(m, "tu", &thread, &priority) < 0) return -EINVAL;
        return static_cast<FakeBroker *>(self)->answer(m, error, {"MakeThreadRealtime", thread, priority});
    }
    static int makeHighPriority(sd_bus_message *m, void *self, sd_bus_error *error) {
        uint64_t thread = 0;
        int32_t nice = 0;
        if (sd_bus_message_read(m, "ti", &thread, &nice) < 0) return -EINVAL;
        return static_cast<FakeBroker *>(self)->answer(m, error, {"MakeThreadHighPriority", thread, nice});
    }
    // The request is recorded before any refusal, so refused calls still show up in requests(). A
    // refusal answers with an AccessDenied error, and otherwise the reply is empty.
    int answer(sd_bus_message *m, sd_bus_error *error, Request request) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        if (terms_.refuse) return sd_bus_error_set(error, "org.freedesktop.DBus.Error.AccessDenied", "no");
        return sd_bus_reply_method_return(m, "");
    }
    // One getter serves all three properties. RTTimeUSecMax is sent as int64 ("x"). Any other name
    // is MaxRealtimePriority, or else MinNiceLevel, both sent as int32.
    static int property(sd_bus *, const char *, const char *, const char *name, sd_bus_message *reply, void *self,
                        sd_bus_error *) {
        const BrokerTerms &terms = static_cast<FakeBroker *>(self)->terms_;
        const std::string which = name;
        if (which == "RTTimeUSecMax") return sd_bus_message_append(reply, "x", terms.rtTimeMaxUs);
        return sd_bus_message_append(reply, "i", which == "MaxRealtimePriority" ? terms.maxPriority : terms.minNice);
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("MakeThreadRealtime", "tu", "", makeRealtime, 0),
        SD_BUS_METHOD("MakeThreadHighPriority", "ti", "", makeHighPriority, 0),
        SD_BUS_PROPERTY("MaxRealtimePriority", "i", property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("MinNiceLevel", "i", property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("RTTimeUSecMax", "x", property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_VTABLE_END};

    BrokerTerms terms_;
    sd_bus *bus_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread loop_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

// SetUp points DBUS_SYSTEM_BUS_ADDRESS at the private bus, so the client reaches the fake broker
// as if it were on the system bus. Members are destroyed in reverse order, so bus_ (the daemon)
// goes before folder_ removes its socket's directory.
class RealtimeKit : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_unique<PrivateBus>(folder_ / "bus");
        if (!bus_->started()) GTEST_SKIP() << "dbus-daemon is not available";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    // The CPU budget a request sets stays with the test process (raising it again needs a
    // right the tests may not have); nothing here runs real-time, so it does no harm.
    void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    // Uses EXPECT rather than ASSERT because this helper returns a value, and each test builds its
    // broker with the terms it needs.
    std::unique_ptr<FakeBroker> broker(BrokerTerms terms = {}) {
        auto broker = std::make_unique<FakeBroker>(bus_->address(), terms);
        EXPECT_TRUE(broker->ready());
        return broker;
    }

    TempDir folder_;
    std::unique_ptr<PrivateBus> bus_;
};

TEST_F(RealtimeKit, RequestsKeepToTheBrokersLimits) {
    struct Case {
        const char *what;
        bool fifo;
        int asked;
        const char *method;
        int64_t sent;
    };
    const Case cases[] = {
        {"priority within the broker's maximum", true, 2, "MakeThreadRealtime", 2},
        {"priority above it is lowered", true, 9, "MakeThreadRealtime", 3},
        {"nice value within the broker's minimum", false, -11, "MakeThreadHighPriority", -11},
        {"nice value below it is raised", false, -20, "MakeThreadHighPriority", -15},
    };
    auto fake = broker();
    // The calling thread's kernel id is what the client should send as the "t" argument.
    const pid_t self = gettid();
    for (const Case &c : cases) {
        const bool granted = c.fifo ? askRealtimeKitForFifo(self, c.asked) : askRealtimeKitForNice(self, c.asked);
        EXPECT_TRUE(granted) << c.what;
        // Requests accumulate across cases, so only the newest one is checked.
        const std::vector<Request> seen = fake->requests();
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen.back().method, c.method) << c.what;
        EXPECT_EQ(seen.back().thread, static_cast<uint64_t>(self)) << c.what;
        EXPECT_EQ(seen.back().value, c.sent) << c.what;
    }
}

TEST_F(RealtimeKit, RealTimeIsAskedOnlyWithinTheBrokersCpuBudget) {
    // The process starts without a budget, or with an earlier test's 200 ms.
    auto fake = broker({.rtTimeMaxUs = 150'000});
    // After a grant, RLIMIT_RTTIME must carry the broker's 150000 µs as its hard limit, with the
    // soft limit at or below it.
    ASSERT_TRUE(askRealtimeKitForFifo(gettid(), 2));
    rlimit budget{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &budget), 0);
    EXPECT_EQ(budget.rlim_max, 150'000u);
    EXPECT_LE(budget.rlim_cur, 150'000u);
}

TEST_F(RealtimeKit, RefusalsAndAbsenceAnswerFalse) {
    {
        auto fake = broker({.refuse = true});
        EXPECT_FALSE(askRealtimeKitForFifo(gettid(), 2)) << "refused";
        EXPECT_FALSE(askRealtimeKitForNice(gettid(), -10)) << "refused";
    }
    {
        // Both limits at 0 mean nothing can be granted, and the client must answer false without
        // sending any request.
        auto fake = broker({.maxPriority = 0, .minNice = 0});
        EXPECT_FALSE(askRealtimeKitForFifo(gettid(), 2)) << "a broker that grants nothing";
        EXPECT_FALSE(askRealtimeKitForNice(gettid(), -10)) << "a broker that grants nothing";
        EXPECT_TRUE(fake->requests().empty()) << "nothing is asked of it";
    }
    // No broker on the bus, then no bus at all.
    EXPECT_FALSE(askRealtimeKitForFifo(gettid(), 2));
    // No socket exists at this path, so connecting to the bus itself fails.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder_ / "nothing").string()).c_str(), 1);
    EXPECT_FALSE(askRealtimeKitForNice(gettid(), -10));
}

}  // namespace
}  // namespace velmor::test
