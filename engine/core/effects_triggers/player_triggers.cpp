/*
 * Keeps each player's list of position triggers and decides when they fire. addTrigger turns a
 * position given in the player's unit into either a percentage or milliseconds of playing time,
 * and refuses duplicates. Each poll round calls checkTriggers, which fires at most one armed
 * trigger the position has reached, disarms it and defers its event. The rearm functions set the
 * armed flags again after loads, stops and moves.
 */
#include "player_triggers.h"

#include <algorithm>
#include <cstdint>

#include "dj_api.h"
#include "player_steps.h"
#include "player.h"
#include "position.h"
#include "position_query.h"
#include "trigger.h"

namespace velmor::engine {

namespace {

// Indexed by the time units below PositionUnit::Percent, from 0 to 3.
constexpr uint32_t kMsPerUnit[] = {1, 1000, 60000, 3600000};  // milliseconds, seconds, minutes, hours

bool reached(const CPlayer &player, const CTrigger &trigger) {
    // The comparison is >=, so a trigger exactly at the position is reached; ahead uses >, so the
    // same trigger is not ahead.
    if (trigger.isTimeTrigger()) return callerPositionMs(player) >= trigger.time;
    return currentPercentage(player) >= trigger.percentage;
}

bool ahead(const CPlayer &player, const CTrigger &trigger) {
    if (trigger.isTimeTrigger()) return trigger.time > callerPositionMs(player);
    return trigger.percentage > currentPercentage(player);
}

// Two triggers at one place: same percentage, or (both time triggers) same time.
bool samePlace(const CTrigger &a, const CTrigger &b) {
    // A time trigger and a percentage trigger are never at the same place.
    return a.isTimeTrigger() == b.isTimeTrigger() && (a.isTimeTrigger() ? a.time == b.time : a.percentage == b.percentage);
}

}  // namespace

int32_t addTrigger(CPlayer &player, int16_t id, int32_t position) {
    float percentage = CTrigger::kTimeTrigger;
    uint32_t time = 0;
    const int16_t unit = player.scaleUnits;
    if (unit == static_cast<int16_t>(PositionUnit::Percent)) {
        if (position < 0 || position > 100) return DJ_ERR_RANGE;
        percentage = static_cast<float>(position);
    } else if (unit >= 0 && unit < static_cast<int16_t>(PositionUnit::Percent)) {
        // A time before the start or beyond what 32 bits of milliseconds hold is refused
        // rather than wrapped onto some other time.
        const int64_t ms = static_cast<int64_t>(position) * kMsPerUnit[unit];
        // For example, in minutes 71583 gives 4,294,980,000 ms, which is above 0xFFFFFFFF and
        // refused; 71582 gives 4,294,920,000 and is kept.
        if (position < 0 || ms > INT64_C(0xFFFFFFFF)) return DJ_ERR_RANGE;
        time = static_cast<uint32_t>(ms);
    } else {
        // Units outside 0..Percent give DJ_ERR_OTHER.
        return DJ_ERR_OTHER;
    }
    // The trigger is built before the duplicate check so samePlace can compare it; on a duplicate
    // it is dropped.
    auto trigger = makeOwned<CTrigger>(id, percentage, time);
    for (const auto &existing : player.triggers)
        if (existing->id == id || samePlace(*existing, *trigger)) return DJ_ERR_TRIGGER_EXISTS;
    player.triggers.push_back(std::move(trigger));
    return DJ_OK;
}

int32_t removeTrigger(CPlayer &player, int16_t id) {
    // Unlike addTrigger, removal needs a loaded sound.
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    const auto it = std::find_if(player.triggers.begin(), player.triggers.end(),
                                 [&](const auto &trigger) { return trigger->id == id; });
    if (it == player.triggers.end()) return DJ_ERR_NO_TRIGGER;
    player.triggers.erase(it);
    return DJ_OK;
}

void checkTriggers(CPlayer &player, float /*percentage: read afresh for each trigger*/, DeferredEvents &events) {
    for (const auto &trigger : player.triggers) {
        if (!trigger->armed || !reached(player, *trigger)) continue;
        trigger->armed = false;
        events.add(player.index, DJ_EVENT_TRIGGER, trigger->id);
        // Only the first reached trigger fires in a call; the others fire on later rounds.
        return;
    }
}

void rearmTriggers(CPlayer &player) {
    for (const auto &trigger : player.triggers) trigger->armed = true;
}

void rearmTriggersAhead(CPlayer &player) {
    // Triggers at or behind the new position keep their armed state.
    for (const auto &trigger : player.triggers)
        if (ahead(player, *trigger)) trigger->armed = true;
}

}  // namespace velmor::engine
