// Names whose features are not built yet: they exist and fail with VP_ERROR_NOTAVAIL.
#include "exports/lookup.h"

using namespace velmor::platform;

extern "C" {

VP_EXPORT VpHandle BASS_StreamCreateURL(const char *, uint32_t, uint32_t, VpDownloadProc *, void *) {
    return fail<VpHandle>(VP_ERROR_NOTAVAIL, 0);
}

VP_EXPORT VpHandle BASS_ChannelSetFX(VpHandle, uint32_t, int32_t) { return fail<VpHandle>(VP_ERROR_NOTAVAIL, 0); }
VP_EXPORT VpBool BASS_ChannelRemoveFX(VpHandle, VpHandle) { return fail<VpBool>(VP_ERROR_NOTAVAIL, 0); }
VP_EXPORT VpBool BASS_FXSetParameters(VpHandle, const void *) { return fail<VpBool>(VP_ERROR_NOTAVAIL, 0); }
VP_EXPORT VpBool BASS_FXGetParameters(VpHandle, void *) { return fail<VpBool>(VP_ERROR_NOTAVAIL, 0); }
VP_EXPORT VpBool BASS_SetEAXParameters(int32_t, float, float, float) { return fail<VpBool>(VP_ERROR_NOTAVAIL, 0); }

}  // extern "C"
