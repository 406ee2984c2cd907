#include "playback_range_end.h"

#include <cmath>

#include "platform_api.h"
#include "player.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

// A round comes every 15 ms; anything ending within two rounds is watched closely, for at most
// that long plus two blocks.
constexpr double kWatchWindowMs = 30.0;

double blockMs() {
    const uint32_t period = platform().core.BASS_GetConfig(VP_CONFIG_UPDATEPERIOD);
    return period > 0 && period < 1000 ? period : 10.0;
}

// Bytes of the source that pass in `ms` of wall-clock time at the player's speed.
uint64_t sourceBytesIn(const CPlayer &player, double ms) {
    const double soundSeconds = playerTimeScale(player).toSound(ms / 1000.0);
    const uint64_t bytes = platform().core.BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(soundSeconds));
    return bytes == VP_FAILED_64 ? 0 : bytes;
}

}  // namespace

bool rangeEndReached(const CPlayer &player) {
    if (player.lastPosition >= player.toPosition) return true;
    return player.toPosition - player.lastPosition < sourceBytesIn(player, blockMs() / 2.0);
}

RangeEndForecast forecastRangeEnd(const CPlayer &player) {
    if (player.lastPosition >= player.toPosition) return {};
    const float remainingSeconds =
        platform().core.BASS_ChannelBytes2Seconds(player.channel, player.toPosition - player.lastPosition);
    if (!(remainingSeconds >= 0.0f)) return {};
    const double wallMs = playerTimeScale(player).toCaller(remainingSeconds) * 1000.0;
    if (wallMs > kWatchWindowMs) return {};
    const auto watch = std::chrono::milliseconds(static_cast<long long>(std::ceil(wallMs + 2.0 * blockMs())));
    return RangeEndForecast{true, watch};
}

}  // namespace velmor::engine
