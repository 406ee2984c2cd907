// Re-applying a player's kept settings to a newly opened sound.
#pragma once

namespace velmor::engine {

class CPlayer;

// Effects, equalizer and EAX; volume and balance; tempo, rate and pitch (ignored by a plain
// sound); triggers. Caller holds the player's lock and has selected its output device.
void reapplyPlayerSettings(CPlayer &player);

// The rate in Hz for a stored rate change: the sound's own rate when none is set.
float rateForSetting(float baseFrequency, float ratePercent);

}  // namespace velmor::engine
