// Names whose features are not built yet: they exist and fail with VP_ERROR_NOTAVAIL.
#include "exports/lookup.h"

using namespace velmor::platform;

extern "C" {

VP_EXPORT VpHandle BASS_StreamCreateURL(const char *, uint32_t, uint32_t, VpDownloadProc *, void *) {
    return fail<VpHandle>(VP_ERROR_NOTAVAIL, 0);
}

}  // extern "C"
