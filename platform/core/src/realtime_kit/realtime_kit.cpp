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

    // The broker's integer property `name` (32 or 64 bits on the wire), or `fallback`.
    int64_t property(const char *name, char type, int64_t fallback) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int64_t value = fallback;
        if (type == 'x') {
            int64_t wide = 0;
            if (sd_bus_get_property_trivial(bus_, kService, kObject, kInterface, name, &error, 'x', &wide) >= 0)
                value = wide;
        } else {
            int32_t narrow = 0;
            if (sd_bus_get_property_trivial(bus_, kService, kObject, kInterface, name, &error, 'i', &narrow) >= 0)
                value = narrow;
        }
        sd_bus_error_free(&error);
        return value;
    }

    bool call(const char *method, pid_t tid, int32_t value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(bus_, kService, kObject, kInterface, method, &error, nullptr, "ti",
                                         static_cast<uint64_t>(tid), value);
        sd_bus_error_free(&error);
        return r >= 0;
    }

    // MakeThreadRealtime takes an unsigned priority.
    bool callUnsigned(const char *method, pid_t tid, uint32_t value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(bus_, kService, kObject, kInterface, method, &error, nullptr, "tu",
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
    const int64_t highest = bus.property("MaxRealtimePriority", 'i', -1);
    if (highest <= 0) return false;  // no broker, or one that grants nothing real-time
    if (!boundRealtimeBudget(bus.property("RTTimeUSecMax", 'x', -1))) return false;
    return bus.callUnsigned("MakeThreadRealtime", tid, static_cast<uint32_t>(std::min<int64_t>(priority, highest)));
}

bool askRealtimeKitForNice(pid_t tid, int nice) {
    SystemBus bus;
    if (!bus) return false;
    const int64_t lowest = bus.property("MinNiceLevel", 'i', 0);
    if (lowest >= 0) return false;
    return bus.call("MakeThreadHighPriority", tid, static_cast<int32_t>(std::max<int64_t>(nice, lowest)));
}

}  // namespace velmor::platform
