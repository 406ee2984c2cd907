/*
 * Checks tempo, rate, pitch and stretch quality and applies them to a player's tempo stream, each
 * setter passing keep values for the two settings it does not change. A setting is stored on the
 * player only after the platform accepts it. Tempo and rate change the duration, so they queue the
 * duration-changed event and restart automatic BPM detection; pitch and quality do neither.
 */
#include "tempo.h"

#include "dj_api.h"
#include "platform_api.h"
#include "player.h"
#include "position.h"
#include "position_query.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

constexpr float kSpeedLimit = 90.0f;
constexpr int16_t kPitchLimit = 50;

// Inclusive at both ends: -90 and 90 are accepted.
bool speedInRange(float percent) { return percent >= -kSpeedLimit && percent <= kSpeedLimit; }

// Duration-changed event and, when it is on, a new BPM detection for the changed speed.
void announceNewSpeed(CPlayer &player, DeferredEvents &events) {
    // Caller-time duration, truncated to whole seconds.
    events.add(player.index, DJ_EVENT_DURATION_CHANGED, static_cast<int32_t>(callerDurationMs(player) / 1000u));
    playerSteps().startAutomaticBpm(player);
}

float rateInHz(const CPlayer &player, float ratePercent) {
    // The percentage is of the sound's base frequency: at 44100 Hz, +10 gives 48510 Hz and -90
    // gives 4410 Hz.
    return player.baseFrequency + ratePercent * player.baseFrequency / 100.0f;
}

}  // namespace

int32_t setPlayerTempo(CPlayer &player, float tempo, DeferredEvents &events) {
    if (!speedInRange(tempo)) return DJ_ERR_RANGE;
    // The range is checked first, so an out-of-range value on a player without a tempo stream
    // reports the range error.
    if (!player.isTempoStream || player.channel == 0) return DJ_ERR_NOT_MIXING;
    if (!platform().fx.BASS_FX_TempoSet(player.channel, tempo, VP_KEEP_RATE, VP_KEEP_PITCH)) return DJ_ERR_TEMPO;
    player.tempoPercent = tempo;
    announceNewSpeed(player, events);
    return DJ_OK;
}

int32_t setPlayerRate(CPlayer &player, float rate, DeferredEvents &events) {
    if (!speedInRange(rate)) return DJ_ERR_RANGE;
    if (!player.isTempoStream || player.channel == 0) return DJ_ERR_NOT_MIXING;
    if (!platform().fx.BASS_FX_TempoSet(player.channel, VP_KEEP_TEMPO, rateInHz(player, rate), VP_KEEP_PITCH))
        return DJ_ERR_RATE;
    player.ratePercent = rate;
    announceNewSpeed(player, events);
    return DJ_OK;
}

int32_t setPlayerPitch(CPlayer &player, int16_t semitones) {
    if (semitones < -kPitchLimit || semitones > kPitchLimit) return DJ_ERR_RANGE;
    if (!player.isTempoStream || player.channel == 0) return DJ_ERR_NOT_MIXING;
    // The semitones are converted to float for the platform and stored as that float.
    const float pitch = semitones;
    if (!platform().fx.BASS_FX_TempoSet(player.channel, VP_KEEP_TEMPO, VP_KEEP_RATE, pitch)) return DJ_ERR_PITCH;
    player.pitchSemitones = pitch;
    return DJ_OK;
}

int32_t setPlayerStretchQuality(CPlayer &player, int16_t quality) {
    if (quality != DJ_STRETCH_STANDARD && quality != DJ_STRETCH_HIGH) return DJ_ERR_RANGE;
    // Without a loaded tempo stream the quality is only stored, and the call succeeds.
    if (player.isTempoStream && player.channel != 0 &&
        !platform().core.BASS_ChannelSetAttribute(player.channel, VP_ATTRIB_TEMPO_QUALITY, quality))
        return DJ_ERR_TEMPO;
    player.stretchQuality = quality;
    return DJ_OK;
}

}  // namespace velmor::engine
