// Exports: start-up, shutdown, the events callback, the message handler, the latency switch.
#include "api_guard.h"
#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "message_handler.h"

using namespace velmor::engine;

extern "C" {

DJ_API uint8_t djInit(int32_t extendedFormats) {
    // An exception from the start-up is traced and reported as 0, the same as a failed start-up.
    return guarded<uint8_t>(0, [&] { return static_cast<uint8_t>(startEngine(extendedFormats) ? 1 : 0); });
}

DJ_API void djExit(void) {
    // djExit has no result, so an exception is only traced.
    guardedVoid([] { stopEngine(); });
}

DJ_API DjEventsCallback djSetEventsCallback(DjEventsCallback callback) { return setEventsCallback(callback); }

DJ_API DjMessageHandler djSetMessageHandler(DjMessageHandler handler) { return setMessageHandler(handler); }

DJ_API uint8_t djSetCheckOutputDevicesLatency(uint8_t check) {
    Engine &state = engine();
    // Only the first call takes effect and returns 0; every later call changes nothing and returns
    // 1.
    if (state.checkLatencySet.exchange(true)) return 1;
    state.checkLatency = check != 0;
    return 0;
}

}  // extern "C"
