/*
 * Binds each platform table by looking up every entry name in a loaded library, all or nothing: a
 * table with any name missing is cleared, so callers see either a complete table or one of null
 * entries. It also maps platform error codes to the engine's result codes.
 */
#include "platform_api.h"

#include "dj_api.h"
#include "platform_library.h"

namespace velmor::engine {

namespace {

template <typename Entry>
bool bindEntry(void *library, const char *name, Entry &entry) {
    entry = reinterpret_cast<Entry>(librarySymbol(library, name));
    return entry != nullptr;
}

// bindEntry runs before the && so every name is still looked up after a miss, while found stays
// false once any name was not found.
#define VELMOR_PLATFORM_BIND_ENTRY(name) found = bindEntry(library, #name, table.name) && found;

template <typename Table>
bool finishBinding(bool found, Table &table) {
    // Also clears the entries that were bound before or after the miss.
    if (!found) table = Table{};
    return found;
}

}  // namespace

bool bindPlatformCore(void *library, PlatformCore &table) {
    // A null handle binds nothing and leaves the table cleared.
    bool found = library != nullptr;
    if (found) { VELMOR_PLATFORM_CORE_FUNCTIONS(VELMOR_PLATFORM_BIND_ENTRY) }
    return finishBinding(found, table);
}

bool bindPlatformFx(void *library, PlatformFx &table) {
    bool found = library != nullptr;
    if (found) { VELMOR_PLATFORM_FX_FUNCTIONS(VELMOR_PLATFORM_BIND_ENTRY) }
    return finishBinding(found, table);
}

bool bindPlatformCd(void *library, PlatformCd &table) {
    bool found = library != nullptr;
    if (found) { VELMOR_PLATFORM_CD_FUNCTIONS(VELMOR_PLATFORM_BIND_ENTRY) }
    return finishBinding(found, table);
}

bool bindPlatformExt(void *library, PlatformExt &table) {
    bool found = library != nullptr;
    if (found) { VELMOR_PLATFORM_EXT_FUNCTIONS(VELMOR_PLATFORM_BIND_ENTRY) }
    return finishBinding(found, table);
}

#undef VELMOR_PLATFORM_BIND_ENTRY

Platform &platform() {
    static Platform tables;
    return tables;
}

int32_t translatePlatformError(uint32_t platformCode) {
    // Several platform codes share one result code; for instance the four file errors all become
    // DJ_ERR_FILE, and any unlisted code becomes DJ_ERR_OTHER.
    switch (platformCode) {
    case VP_OK: return DJ_OK;
    case VP_ERROR_MEM:
    case VP_ERROR_CREATE: return DJ_ERR_MEMORY;
    case VP_ERROR_FILEOPEN:
    case VP_ERROR_NOTFILE:
    case VP_ERROR_EMPTY:
    case VP_ERROR_FILEFORM: return DJ_ERR_FILE;
    case VP_ERROR_DRIVER: return DJ_ERR_DRIVER;
    case VP_ERROR_FORMAT: return DJ_ERR_FORMAT;
    case VP_ERROR_POSITION: return DJ_ERR_RANGE;
    case VP_ERROR_NOCD: return DJ_ERR_NO_DISC;
    case VP_ERROR_ALREADY: return DJ_ERR_ALREADY;
    case VP_ERROR_NOTAUDIO: return DJ_ERR_NOT_AUDIO;
    case VP_ERROR_NOEAX: return DJ_ERR_NO_EAX;
    case VP_ERROR_DEVICE: return DJ_ERR_DEVICE;
    case VP_ERROR_NONET: return DJ_ERR_NO_INTERNET;
    case VP_ERROR_NOFX: return DJ_ERR_NO_FX;
    case VP_ERROR_NOTAVAIL: return DJ_ERR_NOT_AVAILABLE;
    case VP_ERROR_DX: return DJ_ERR_DX;
    case VP_ERROR_TIMEOUT: return DJ_ERR_TIMEOUT;
    default: return DJ_ERR_OTHER;
    }
}

int32_t lastPlatformError() {
    const auto errorGetCode = platform().core.BASS_ErrorGetCode;
    const int32_t code = errorGetCode ? translatePlatformError(errorGetCode()) : DJ_ERR_OTHER;
    // A failed call whose platform code reads as VP_OK is reported as DJ_ERR_OTHER, as is any
    // failure while the core table is cleared.
    return code == DJ_OK ? DJ_ERR_OTHER : code;
}

}  // namespace velmor::engine
