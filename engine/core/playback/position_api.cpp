// Exports: position, duration, status and formatted time.
#include "dj_api.h"
#include "platform_api.h"
#include "playback_api_shim.h"
#include "position.h"
#include "position_query.h"
#include "start_gap.h"
#include "time_format.h"

using namespace velmor::engine;

namespace {

// A negative result is a code (unknown player, no sound, or DJ_ERR_OTHER), and any other value is
// the duration in caller time. Both duration exports and both formatted exports share this, so the
// "for mix" forms return exactly what the plain ones do.
int32_t durationOrCode(int16_t number) {
    return withLockedPlayer<int32_t>(number, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [](CPlayer &player, DeferredEvents &) {
        if (player.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        return static_cast<int32_t>(callerDurationMs(player));
    });
}

// The duration as text; for an unknown or empty player the buffer is left empty and the
// player's code returned, since no duration exists to show.
int32_t formattedDuration(int16_t number, char *buffer, int32_t size) {
    // Only the number is read under the player's lock. Formatting and the copy into the caller's
    // buffer happen after the lock is released.
    const int32_t duration = durationOrCode(number);
    copyToCallerBuffer(duration < 0 ? std::string() : formatDurationText(duration), buffer, size);
    return duration < 0 ? duration : DJ_OK;
}

}  // namespace

extern "C" {

DJ_API int32_t djGetStatus(int16_t player) {
    // An unknown player reads as DJ_STATUS_NONE, not as an error code.
    return withLockedPlayer<int32_t>(player, DJ_STATUS_NONE, DJ_STATUS_UNKNOWN,
                                     [](CPlayer &p, DeferredEvents &) { return playerStatus(p); });
}

DJ_API int32_t djGetOutputDelay(int16_t player, float *delayMs) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        // The delay is asked of the platform for the channel; a negative number of seconds is its
        // failure and returns its last error.
        const float seconds = platform().core.VP_ChannelGetOutputDelay(p.channel);
        if (seconds < 0.0f) return lastPlatformError();
        // Seconds become milliseconds: 0.0213 s is 21.3 ms. A null `delayMs` still gets DJ_OK.
        if (delayMs) *delayMs = seconds * 1000.0f;
        return int32_t{DJ_OK};
    });
}

DJ_API int32_t djSetStartGap(int16_t player, float gapMs) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [&](CPlayer &p, DeferredEvents &) { return setStartGap(p, gapMs); });
}

DJ_API int32_t djGetSoundDuration(int16_t player) { return durationOrCode(player); }

// Same result as djGetSoundDuration.
DJ_API int32_t djGetSoundDurationForMix(int16_t player) { return durationOrCode(player); }

DJ_API int32_t djGetFormattedSoundDuration(int16_t player, char *buffer, int32_t size) {
    return formattedDuration(player, buffer, size);
}

DJ_API int32_t djGetFormattedSoundDurationForMix(int16_t player, char *buffer, int32_t size) {
    return formattedDuration(player, buffer, size);
}

DJ_API int32_t djGetCurrentPos(int16_t player) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        // The percentage is only computed for the percent unit; the other units divide the
        // caller-time milliseconds, so 83500 ms in seconds is 83.
        const auto value = millisecondsToUnitValue(callerPositionMs(p), p.scaleUnits,
                                                   p.scaleUnits == DJ_UNIT_PERCENT ? currentPercentage(p) : 0.0f);
        // An unknown unit gives no value and is returned as DJ_ERR_OTHER.
        return value ? static_cast<int32_t>(*value) : int32_t{DJ_ERR_OTHER};
    });
}

DJ_API float djGetCurrentPercentage(int16_t player) {
    return withLockedPlayer<float>(player, float{DJ_ERR_NO_PLAYER}, float{DJ_ERR_OTHER}, [](CPlayer &p, DeferredEvents &) {
        // The codes are returned as floats so that this export can share one return type with its
        // percentage.
        return p.channel == 0 ? float{DJ_ERR_NO_SOUND} : currentPercentage(p);
    });
}

DJ_API int32_t djGetCurrentPosElement(int16_t player, int16_t element) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        // The sound's own time, not the caller's.
        const auto value = clockElement(static_cast<int32_t>(soundPositionMs(p)), element);
        // Any element outside 0 to 3 gives DJ_ERR_RANGE.
        return value ? *value : int32_t{DJ_ERR_RANGE};
    });
}

DJ_API int32_t djGetSoundTimes(int16_t player, uint32_t *positionMs, uint32_t *durationMs) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        // Both times are in the sound's own time, unlike djGetCurrentPos and djGetSoundDuration,
        // which use caller time. A null pointer is simply skipped.
        if (positionMs) *positionMs = soundPositionMs(p);
        if (durationMs) *durationMs = soundDurationMs(p);
        return int32_t{DJ_OK};
    });
}

DJ_API int32_t djGetCurrentPosString(int16_t player, uint8_t showHours, uint8_t showMilliseconds, char *buffer,
                                     int32_t size) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        const std::string text =
            formatClockText(static_cast<int32_t>(callerPositionMs(p)), showHours != 0, showMilliseconds != 0);
        copyToCallerBuffer(text, buffer, size);
        return int32_t{DJ_OK};
    });
}

DJ_API int32_t djGetFormattedTime(int16_t /*player*/, int32_t milliseconds, char *buffer, int32_t size,
                                  int16_t showHours, int16_t showMilliseconds) {
    // The player is ignored and no lock is taken. A negative value is returned unchanged and
    // nothing is written to the buffer.
    if (milliseconds < 0) return milliseconds;
    return guarded<int32_t>(DJ_ERR_OTHER, [&] {
        copyToCallerBuffer(formatClockText(milliseconds, showHours != 0, showMilliseconds != 0), buffer, size);
        return int32_t{DJ_OK};
    });
}

}  // extern "C"
