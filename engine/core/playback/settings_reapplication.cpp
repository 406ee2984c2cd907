#include "settings_reapplication.h"

#include "platform_api.h"
#include "player.h"
#include "volume.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {
constexpr float kVolumeUnset = 1000.0f;
constexpr float kRateUnset = -1.0f;
}  // namespace

float rateForSetting(float baseFrequency, float ratePercent) {
    if (ratePercent == kRateUnset) return baseFrequency;
    return baseFrequency * (1.0f + ratePercent / 100.0f);
}

void reapplyPlayerSettings(CPlayer &player) {
    playerSteps().reapplyEffects(player);
    // The unset volume (1000 %) is outside the platform's volume range; the channel then keeps
    // its full starting volume, which is what re-applying it would leave.
    if (player.volume != kVolumeUnset) setPlayerVolume(player, player.volume);
    setPlayerBalance(player, player.balance);
    // On a plain sound these fail, as they should: stretching needs a tempo stream.
    platform().core.BASS_ChannelSetAttribute(player.channel, VP_ATTRIB_TEMPO_QUALITY, player.stretchQuality);
    platform().fx.BASS_FX_TempoSet(player.channel, player.tempoPercent,
                                   rateForSetting(player.baseFrequency, player.ratePercent), player.pitchSemitones);
    playerSteps().rearmTriggers(player);
}

}  // namespace velmor::engine
