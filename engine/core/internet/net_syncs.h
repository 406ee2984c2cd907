// The platform notifications of a connected internet stream: new metadata (event 6), download
// finished (event 7) and the end of the stream (the end handling of playback).
//
// Thread contract: attach with the player's lock held. The handlers run on the platform's
// notification thread; the end handler only posts the end, which the poll round handles.
#pragma once

namespace velmor::engine {

class CPlayer;

// Registers the three notifications on the player's new stream, with the player's number.
void attachNetNotifications(CPlayer &player);

}  // namespace velmor::engine
