#include "realtime_kit.h"

#include <sys/resource.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>

namespace velmor::platform {

namespace {

constexpr const char *kService = "org.freedesktop.RealtimeKit1";
constexpr const char *kObject = "/org/freedesktop/RealtimeKit1";
constexpr const char *kInterface = "org.freedesktop.RealtimeKit1";
constexpr uint64_t kCallTimeoutUs = 500'000;  // a thread's start must not hang on a stuck bus

// One connection per request: requests come once per thread start, and a connection kept for
// the life of the library would outlive its unloading.
class SystemBus {
public:
    SystemBus() {
        if (sd_bus_open_system(&bus_) < 0) bus_ = nullptr;
        if (bus_) sd_bus_set_method_call_timeout(bus_, kCallTimeoutUs);
    }
    ~SystemBus() { sd_bus_flush_close_unref(bus_); }
    SystemBus(const SystemBus &) = delete;
    SystemBus &operator=(const SystemBus &) = delete;

    explicit operator bool() const { return bus_ != nullptr; }

    // The broker's integer property `name`, of D-Bus type `type` ('i' for int32_t, 'x' for
    // int64_t), or `fallback`.
    template <typename Value>
    Value property(const char *name, char type, Value fallback) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Value value{};
        const int r = sd_bus_get_property_trivial(bus_, kService, kObject, kInterface, name, &error, type, &value);
        sd_bus_error_free(&error);
        return r >= 0 ? value : fallback;
    }

    // Calls `method` with the thread and one value, `signature` naming both ("tu", "ti").
    template <typename Value>
    bool call(const char *method, const char *signature, pid_t tid, Value value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(bus_, kService, kObject, kInterface, method, &error, nullptr, signature,
                                         static_cast<uint64_t>(tid), value);
        sd_bus_error_free(&error);
        return r >= 0;
    }

private:
    sd_bus *bus_ = nullptr;
};

// The broker only serves processes that cannot hog a core: their real-time CPU time between
// blocking calls is bounded. Keeps a bound the process already has when it is tight enough.
bool boundRealtimeBudget(int64_t brokerLimitUs) {
    if (brokerLimitUs <= 0) return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const auto wanted = static_cast<rlim_t>(brokerLimitUs);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= wanted) return true;
    limit.rlim_cur = std::min(limit.rlim_cur, wanted);
    limit.rlim_max = wanted;
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

bool askRealtimeKitForFifo(pid_t tid, int priority) {
    SystemBus bus;
    if (!bus) return false;
    const int32_t highest = bus.property<int32_t>("MaxRealtimePriority", 'i', -1);
    if (highest <= 0) return false;  // no broker, or one that grants nothing real-time
    if (!boundRealtimeBudget(bus.property<int64_t>("RTTimeUSecMax", 'x', -1))) return false;
    return bus.call("MakeThreadRealtime", "tu", tid, static_cast<uint32_t>(std::min(priority, highest)));
}

bool askRealtimeKitForNice(pid_t tid, int nice) {
    SystemBus bus;
    if (!bus) return false;
    const int32_t lowest = bus.property<int32_t>("MinNiceLevel", 'i', 0);
    if (lowest >= 0) return false;
    return bus.call("MakeThreadHighPriority", "ti", tid, static_cast<int32_t>(std::max(nice, lowest)));
}

}  // namespace velmor::platform
