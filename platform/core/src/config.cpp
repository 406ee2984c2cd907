/*
 * Holds library-wide settings in a single lazily built static Config, whose fields are atomics, so
 * any thread can read or write them. Writes go through setConfigOption, which checks each option's
 * range and leaves the stored value untouched when the check fails. For example, VP_CONFIG_BUFFER
 * with value 5 returns false and the buffer stays at its previous value, 500 by default.
 * configOption returns what is stored now.
 */
#include "config.h"

#include "velmor/platform.h"

namespace velmor::platform {

Config &config() {
    static Config instance;
    return instance;
}

bool setConfigOption(uint32_t option, uint32_t value) {
    switch (option) {
    case VP_CONFIG_BUFFER:
        if (value < 10 || value > 5000) return false;
        config().bufferMs.store(value);
        return true;
    case VP_CONFIG_UPDATEPERIOD:
        if (value < 5 || value > 100) return false;
        config().updatePeriodMs.store(value);
        return true;
    case VP_CONFIG_MAXVOL:
        if (value < 1 || value > 100000) return false;
        config().maxVolume.store(value);
        return true;
    case VP_CONFIG_NET_TIMEOUT:
    case VP_CONFIG_NET_READTIMEOUT:
        if (value < 100 || value > 600000) return false;
        (option == VP_CONFIG_NET_TIMEOUT ? config().netTimeoutMs : config().netReadTimeoutMs).store(value);
        return true;
    case VP_CONFIG_NET_BUFFER:
        if (value < 1000 || value > 60000) return false;
        config().netBufferMs.store(value);
        return true;
    case VP_CONFIG_NET_PREBUF:
        // There is no lower bound here: 0 is accepted, since the value is unsigned.
        if (value > 5000) return false;
        config().netPrebufferMs.store(value);
        return true;
    default:
        return false;
    }
}

// For an unknown option *value is not written and false is returned.
bool configOption(uint32_t option, uint32_t *value) {
    switch (option) {
    case VP_CONFIG_BUFFER: *value = config().bufferMs.load(); return true;
    case VP_CONFIG_UPDATEPERIOD: *value = config().updatePeriodMs.load(); return true;
    case VP_CONFIG_MAXVOL: *value = config().maxVolume.load(); return true;
    case VP_CONFIG_NET_TIMEOUT: *value = config().netTimeoutMs.load(); return true;
    case VP_CONFIG_NET_BUFFER: *value = config().netBufferMs.load(); return true;
    case VP_CONFIG_NET_READTIMEOUT: *value = config().netReadTimeoutMs.load(); return true;
    case VP_CONFIG_NET_PREBUF: *value = config().netPrebufferMs.load(); return true;
    default: return false;
    }
}

}  // namespace velmor::platform
