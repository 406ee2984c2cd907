// The platform's entry points, bound by name from the loaded platform libraries.
//
// One table per library; each member carries the exported name and the type declared in
// velmor/platform.h. The tables are filled by djInit before any other engine thread starts and
// cleared by djExit after every engine thread has ended, so reading them needs no lock.
#pragma once

#include <cstdint>

#include "velmor/platform.h"

namespace velmor::engine {

#define VELMOR_PLATFORM_CORE_FUNCTIONS(X)                                                           \
    X(BASS_ErrorGetCode) X(BASS_Init) X(BASS_Free) X(BASS_GetCPU) X(BASS_SetConfig) X(BASS_SetVolume)  \
    X(BASS_StreamCreateFile) X(BASS_StreamCreateURL) X(BASS_ChannelPlay) X(BASS_ChannelIsActive)      \
    X(BASS_ChannelSlideAttributes) X(BASS_ChannelIsSliding) X(BASS_ChannelGetPosition)                \
    X(BASS_ChannelGetLevel) X(BASS_ChannelSetSync) X(BASS_GetDeviceDescription) X(BASS_SetDevice)     \
    X(BASS_GetDevice) X(BASS_StreamFree) X(BASS_StreamGetLength) X(BASS_ChannelBytes2Seconds)        \
    X(BASS_ChannelSetPosition) X(BASS_ChannelSeconds2Bytes) X(BASS_ChannelPause) X(BASS_Pause)        \
    X(BASS_Start) X(BASS_ChannelStop) X(BASS_ChannelGetInfo) X(BASS_ChannelSetAttributes)             \
    X(BASS_ChannelGetAttributes) X(BASS_GetInfo) X(BASS_StreamGetTags) X(BASS_MusicLoad)              \
    X(BASS_MusicGetLength) X(BASS_MusicFree) X(BASS_ChannelSetFX) X(BASS_ChannelRemoveFX)             \
    X(BASS_SetEAXParameters) X(BASS_FXGetParameters) X(BASS_FXSetParameters) X(BASS_ChannelGetData)   \
    X(BASS_ChannelRemoveSync) X(BASS_ChannelSetFlags) X(BASS_ChannelGetDevice) X(BASS_GetConfig)      \
    X(BASS_RecordGetDeviceDescription) X(BASS_RecordInit) X(BASS_RecordSetDevice) X(BASS_RecordFree)  \
    X(BASS_RecordGetInputName) X(BASS_RecordGetInput) X(BASS_RecordSetInput) X(BASS_RecordStart)     \
    X(BASS_ChannelSetAttribute) X(BASS_ChannelGetAttribute) X(VP_CancelStreamURL)  \
    X(VP_ChannelSetLoop) X(VP_ChannelSetEnd) X(VP_ChannelGetOutputDelay) \
    X(VP_ChannelSetStartGap) X(VP_ChannelSetStartGapAfter)

#define VELMOR_PLATFORM_FX_FUNCTIONS(X)                                                             \
    X(BASS_FX_TempoCreate) X(BASS_FX_TempoSet) X(BASS_FX_TempoGet) X(BASS_FX_TempoGetRateRatio)       \
    X(BASS_FX_TempoGetSource) X(BASS_FX_BPM_DecodeGet) X(BASS_FX_BPM_Translate) X(BASS_FX_BPM_Free)

#define VELMOR_PLATFORM_CD_FUNCTIONS(X)                                                             \
    X(BASS_CD_StreamCreate) X(BASS_CD_GetDriveDescription) X(BASS_CD_GetDriveLetter) X(BASS_CD_IsReady) \
    X(BASS_CD_GetTracks) X(BASS_CD_Door) X(BASS_CD_DoorIsOpen) X(BASS_CD_GetID)                       \
    X(BASS_CD_GetTrackLength) X(BASS_CD_Release)

#define VELMOR_PLATFORM_EXT_FUNCTIONS(X) X(BASS_WMA_StreamCreateFile)

#define VELMOR_PLATFORM_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;

struct PlatformCore {
    VELMOR_PLATFORM_CORE_FUNCTIONS(VELMOR_PLATFORM_DECLARE_ENTRY)
};
struct PlatformFx {
    VELMOR_PLATFORM_FX_FUNCTIONS(VELMOR_PLATFORM_DECLARE_ENTRY)
};
struct PlatformCd {
    VELMOR_PLATFORM_CD_FUNCTIONS(VELMOR_PLATFORM_DECLARE_ENTRY)
};
struct PlatformExt {
    VELMOR_PLATFORM_EXT_FUNCTIONS(VELMOR_PLATFORM_DECLARE_ENTRY)
};

#undef VELMOR_PLATFORM_DECLARE_ENTRY

// Fill a table from a library handle of dlopen. Every name must be found; a library that lacks
// one counts as unusable (false), and the table is left cleared.
bool bindPlatformCore(void *library, PlatformCore &table);
bool bindPlatformFx(void *library, PlatformFx &table);
bool bindPlatformCd(void *library, PlatformCd &table);
bool bindPlatformExt(void *library, PlatformExt &table);

// All bound entry points. `wmaAvailable` is the extended-formats library's flag: false while
// it is not loaded, and then every attempt through `ext` is skipped.
struct Platform {
    PlatformCore core;
    PlatformFx fx;
    PlatformCd cd;
    PlatformExt ext;
    bool wmaAvailable = false;
};

// The engine's tables (see the thread contract above).
Platform &platform();

// The engine result code for a platform error code.
int32_t translatePlatformError(uint32_t platformCode);

// The result code of a platform call that has just failed on this thread: its error,
// translated. Never 0: a failure the platform did not describe is -100, so a failed call is
// never reported as success.
int32_t lastPlatformError();

}  // namespace velmor::engine
