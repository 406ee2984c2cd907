#include "volume.h"

#include <algorithm>
#include <cmath>

#include "dj_api.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

namespace {

constexpr float kSilenceDecibels = -100.0f;
constexpr int32_t kPlatformFullVolume = 1000;  // the platform's volume scale, set by djInit

}  // namespace

float decibelsToPercent(float decibels) {
    if (decibels == kSilenceDecibels) return 0.0f;
    return static_cast<float>(100.0 * std::exp(static_cast<double>(decibels) / 20.0));
}

float percentToDecibels(float percent) {
    if (percent == 0.0f) return kSilenceDecibels;
    return static_cast<float>(20.0 * std::log(static_cast<double>(percent) / 100.0));
}

int32_t setPlayerVolume(CPlayer &player, float percent) {
    // Not a volume: NaN would play at full volume, infinity is no number of the platform's range.
    if (!std::isfinite(percent)) return DJ_ERR_RANGE;
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    player.volume = percent;
    // The stored value is kept as given (1000 means "never set" and re-applies as full volume);
    // the channel only takes the platform's range.
    const double scaled = std::clamp(static_cast<double>(percent) * 10.0, 0.0, double{kPlatformFullVolume});
    platform().core.BASS_ChannelSetAttributes(player.channel, VP_KEEP, static_cast<int32_t>(scaled), VP_KEEP_PAN);
    return DJ_OK;
}

float playerVolume(const CPlayer &player, bool decibels) {
    if (player.channel == 0) return static_cast<float>(DJ_ERR_NO_SOUND);
    uint32_t frequency = 0, volume = 0;
    int32_t pan = 0;
    platform().core.BASS_ChannelGetAttributes(player.channel, &frequency, &volume, &pan);
    const float percent = static_cast<float>(volume) / 10.0f;
    return decibels ? percentToDecibels(percent) : percent;
}

int32_t setPlayerBalance(CPlayer &player, int16_t balance) {
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    player.balance = balance;
    platform().core.BASS_ChannelSetAttributes(player.channel, VP_KEEP, VP_KEEP, balance * 2);
    return DJ_OK;
}

int16_t playerBalance(const CPlayer &player) {
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    uint32_t frequency = 0, volume = 0;
    int32_t pan = 0;
    platform().core.BASS_ChannelGetAttributes(player.channel, &frequency, &volume, &pan);
    return static_cast<int16_t>((pan + 100) / 2);
}

}  // namespace velmor::engine
