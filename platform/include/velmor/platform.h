/*
 * The audio platform's public interface: the names the engine binds at start-up.
 *
 * Four shared libraries export these names with C linkage:
 *   core  (libvelmor_platform_core.so) - devices, channels, mixer, decoders, syncs, data, recording
 *   fx    (libvelmor_platform_fx.so)   - tempo streams and BPM detection
 *   cd    (libvelmor_platform_cd.so)   - CD drives and CD-audio streams
 *   ext   (libvelmor_platform_ext.so)  - extended formats (WMA/ASF, AAC/M4A, ALAC, AC3, WavPack, Opus)
 *
 * Conventions every function follows:
 *   - a failing call sets the calling thread's error code (BASS_ErrorGetCode) and returns
 *     0 / FALSE / a null pointer / all ones, as stated per function; a successful call sets 0;
 *   - handles are 32-bit; 0 is never a valid handle;
 *   - positions and lengths are bytes of 16-bit PCM at the channel's rate and channel count
 *     (frames x channels x 2), or the "module form" (high 16 bits all ones, low 16 bits seconds)
 *     on module channels.
 *
 * This header is written for C and C++ callers alike.
 */
#ifndef VELMOR_PLATFORM_H
#define VELMOR_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VP_BUILDING_PLATFORM)
#define VP_EXPORT __attribute__((visibility("default")))
#else
#define VP_EXPORT
#endif

typedef int32_t VpBool;      /* 1 true, 0 false */
typedef uint32_t VpHandle;   /* channel, sync, effect or recording handle; 0 = none */

/* ---- error codes (BASS_ErrorGetCode) ---- */
enum {
    VP_OK = 0,
    VP_ERROR_MEM = 1,          /* out of memory */
    VP_ERROR_FILEOPEN = 2,     /* the file could not be opened */
    VP_ERROR_DRIVER = 3,       /* no usable output driver */
    VP_ERROR_HANDLE = 5,       /* unknown or freed handle */
    VP_ERROR_FORMAT = 6,       /* unsupported sample format */
    VP_ERROR_POSITION = 7,     /* invalid position */
    VP_ERROR_INIT = 8,         /* the device was not initialised */
    VP_ERROR_START = 9,        /* the device is paused / could not be started */
    VP_ERROR_NOCD = 12,        /* no disc in the drive */
    VP_ERROR_CDTRACK = 13,     /* invalid track number */
    VP_ERROR_ALREADY = 14,     /* already initialised / already in use */
    VP_ERROR_NOPAUSE = 16,     /* not paused */
    VP_ERROR_NOTAUDIO = 17,    /* not an audio track */
    VP_ERROR_NOCHAN = 18,      /* no free channel */
    VP_ERROR_ILLTYPE = 19,     /* illegal type */
    VP_ERROR_ILLPARAM = 20,    /* illegal parameter */
    VP_ERROR_NO3D = 21,        /* no 3D support */
    VP_ERROR_NOEAX = 22,       /* no EAX support */
    VP_ERROR_DEVICE = 23,      /* invalid device number */
    VP_ERROR_NOPLAY = 24,      /* not playing */
    VP_ERROR_FREQ = 25,        /* illegal sample rate */
    VP_ERROR_NOTFILE = 27,     /* the stream is not a file stream */
    VP_ERROR_NOHW = 29,        /* no hardware voices */
    VP_ERROR_EMPTY = 31,       /* the file holds no sample data */
    VP_ERROR_NONET = 32,       /* no internet connection */
    VP_ERROR_CREATE = 33,      /* a file or stream could not be created */
    VP_ERROR_NOFX = 34,        /* effects are not enabled */
    VP_ERROR_PLAYING = 35,     /* the channel is playing */
    VP_ERROR_NOTAVAIL = 37,    /* the requested data or feature is not available */
    VP_ERROR_DECODE = 38,      /* the channel is (or is not) a decoding channel */
    VP_ERROR_DX = 39,          /* required DirectX-class feature missing */
    VP_ERROR_TIMEOUT = 40,     /* connection timed out */
    VP_ERROR_FILEFORM = 41,    /* unsupported file format */
    VP_ERROR_UNKNOWN = -1      /* any other failure */
};

/* ---- values that leave an attribute as it is, and the all-ones failure values ---- */
enum {
    VP_KEEP = -1,              /* frequency or volume of BASS_ChannelSetAttributes / SlideAttributes */
    VP_KEEP_PAN = -101         /* pan of the same two */
};
/* tempo %, rate Hz and pitch semitones of BASS_FX_TempoSet */
#define VP_KEEP_TEMPO (-100.0f)
#define VP_KEEP_RATE (-1.0f)
#define VP_KEEP_PITCH (-100.0f)
/* what a 32-bit or 64-bit answer is on failure ("all ones on failure" below) */
#define VP_FAILED_32 ((uint32_t)0xFFFFFFFFu)
#define VP_FAILED_64 ((uint64_t)0xFFFFFFFFFFFFFFFFull)

/* ---- BASS_Init flags ---- */
enum {
    VP_DEVICE_3D = 4,          /* accepted and ignored */
    VP_DEVICE_LATENCY = 256    /* measure the device's latency for BASS_GetInfo */
};

/* ---- BASS_SetConfig / BASS_GetConfig options ---- */
enum {
    VP_CONFIG_BUFFER = 0,      /* playback buffer length in ms */
    VP_CONFIG_UPDATEPERIOD = 1,/* mixer update period in ms */
    VP_CONFIG_MAXVOL = 3,      /* the value that means full volume (default 100) */
    VP_CONFIG_NET_TIMEOUT = 11,     /* URL streams: ms to reach the server (default 5000) */
    VP_CONFIG_NET_BUFFER = 12,      /* URL streams: ms of a live stream kept ahead (default 5000) */
    VP_CONFIG_NET_READTIMEOUT = 13, /* URL streams: ms to wait for more data once connected (default 5000) */
    VP_CONFIG_NET_PREBUF = 15       /* URL streams: ms buffered before playing and after a stall (default 300) */
};

/* ---- stream / music creation and channel flags ---- */
enum {
    VP_SAMPLE_MONO = 0x2,
    VP_SAMPLE_LOOP = 0x4,
    VP_SAMPLE_3D = 0x8,                /* accepted and ignored */
    VP_MUSIC_RAMP = 0x200,
    VP_MUSIC_CALCLEN = 0x8000,         /* modules: compute the length while loading */
    VP_STREAM_ACCURATE = 0x20000,      /* streams: sample-accurate seeking */
    VP_MUSIC_POSRESET = 0x20000,       /* modules: stop all notes when the position moves */
    VP_MUSIC_STOPBACK = 0x80000,       /* stop on a backward jump (modules) */
    VP_STREAM_DECODE = 0x200000,       /* decoding channel: pulled by the caller, never played */
    VP_STREAM_META = 0x400000,         /* URL streams: ask the server for metadata */
    VP_UNICODE = 0x80000000u
};
/* 0x20000 means accurate seeking on streams and "stop notes on moves" on modules. */

/* ---- channel types (VpChannelInfo.ctype) ----
 * Types of our own (AIFF, FLAC, the ext library's formats) stay clear of bit 0x100, which the
 * engine reads as the MO3 mark of a module type. */
enum {
    VP_CTYPE_SAMPLE = 1,
    VP_CTYPE_RECORD = 2,
    VP_CTYPE_STREAM = 0x10000,
    VP_CTYPE_STREAM_WAV = 0x10001,
    VP_CTYPE_STREAM_OGG = 0x10002,
    VP_CTYPE_STREAM_MP1 = 0x10003,
    VP_CTYPE_STREAM_MP2 = 0x10004,
    VP_CTYPE_STREAM_MP3 = 0x10005,
    VP_CTYPE_STREAM_AIFF = 0x10006,    /* AIFF / AIFF-C (our own type) */
    VP_CTYPE_STREAM_FLAC = 0x10007,    /* FLAC (our own type) */
    VP_CTYPE_STREAM_CD = 0x10200,
    VP_CTYPE_STREAM_WMA = 0x10300,
    VP_CTYPE_STREAM_EXT = 0x10400,     /* other formats of the ext library */
    VP_CTYPE_STREAM_TEMPO = 0x1F200,
    VP_CTYPE_MUSIC_MOD = 0x20000,
    VP_CTYPE_MUSIC_MTM = 0x20001,
    VP_CTYPE_MUSIC_S3M = 0x20002,
    VP_CTYPE_MUSIC_XM = 0x20003,
    VP_CTYPE_MUSIC_IT = 0x20004,
    VP_CTYPE_MUSIC_MO3 = 0x00100       /* bit added to the module type */
};

/* ---- BASS_ChannelIsActive results ---- */
enum { VP_ACTIVE_STOPPED = 0, VP_ACTIVE_PLAYING = 1, VP_ACTIVE_STALLED = 2, VP_ACTIVE_PAUSED = 3 };

/* ---- sync types ---- */
enum {
    VP_SYNC_END = 2,
    VP_SYNC_META = 4,
    VP_SYNC_SLIDE = 5,
    VP_SYNC_DOWNLOAD = 7,
    VP_SYNC_DEV_FAIL = 14, /* the channel's output failed (its server went away): the channel is
                              paused where it stood; a play opens the output again */
    VP_SYNC_LOOP = 16      /* extension: a pass of the channel's loop region (VP_ChannelSetLoop)
                              ended; raised when the first frame of the next pass is heard */
};

/* ---- BASS_StreamGetTags types ---- */
enum { VP_TAG_ID3 = 0, VP_TAG_ID3V2 = 1, VP_TAG_OGG = 2, VP_TAG_HTTP = 3, VP_TAG_ICY = 4, VP_TAG_META = 5 };

/* ---- BASS_ChannelGetData length flags ---- */
enum {
    VP_DATA_FFT512 = 0x80000000u,
    VP_DATA_FFT1024 = 0x80000001u,
    VP_DATA_FFT2048 = 0x80000002u      /* 1024 float magnitudes of a windowed 2048-point FFT */
};

/* ---- effect types (BASS_ChannelSetFX) ---- */
enum {
    VP_FX_CHORUS = 0, VP_FX_COMPRESSOR = 1, VP_FX_DISTORTION = 2, VP_FX_ECHO = 3, VP_FX_FLANGER = 4,
    VP_FX_GARGLE = 5, VP_FX_I3DL2REVERB = 6, VP_FX_PARAMEQ = 7, VP_FX_REVERB = 8
};

/* ---- recording input settings ---- */
enum { VP_INPUT_OFF = 0x10000, VP_INPUT_ON = 0x20000, VP_INPUT_LEVEL = 0x40000 };

/* ---- BPM translation kinds (BASS_FX_BPM_Translate) ---- */
enum { VP_FX_BPM_TRAN_PERCENT2 = 4 };  /* percent of the original speed -> BPM */

/* ---- BASS_CD_GetID kinds ---- */
enum { VP_CDID_UPC = 1, VP_CDID_CDDB = 2, VP_CDID_CDDB2 = 3, VP_CDID_TEXT = 4 };

/* Device record filled by BASS_GetInfo. The caller sets `size`; the fields keep this order. */
typedef struct VpDeviceInfo {
    uint32_t size;       /* size of the record, set by the caller */
    uint32_t flags;      /* device capabilities */
    uint32_t hwsize;     /* hardware memory */
    uint32_t hwfree;     /* free hardware memory */
    uint32_t freesam;    /* free sample slots */
    uint32_t free3d;     /* free 3D sample slots */
    uint32_t minrate;    /* minimum sample rate */
    uint32_t maxrate;    /* maximum sample rate */
    int32_t eax;         /* EAX support */
    uint32_t minbuf;     /* minimum buffer length in ms */
    uint32_t dsver;      /* effects interface version (8 = full effects) */
    uint32_t latency;    /* latency in ms (measured with VP_DEVICE_LATENCY), else 0 */
    uint32_t initflags;  /* flags given to BASS_Init */
    uint32_t speakers;   /* number of speakers */
    uint32_t driver;     /* driver identifier (0: none) */
} VpDeviceInfo;

/* Channel record filled by BASS_ChannelGetInfo. */
typedef struct VpChannelInfo {
    uint32_t freq;       /* sample rate in Hz */
    uint32_t chans;      /* channel count */
    uint32_t flags;      /* VP_SAMPLE_*, VP_STREAM_*, VP_MUSIC_* flags in force */
    uint32_t ctype;      /* VP_CTYPE_* */
} VpChannelInfo;

/* Sync callback: runs on the platform's notification thread, never in the audio callback. */
typedef void VpSyncProc(VpHandle sync, VpHandle channel, uint32_t data, void *user);
/* Download callback of URL streams (may be null). */
typedef void VpDownloadProc(const void *buffer, uint32_t length, void *user);
/* Recording callback (may be null: the recorded data is then only measured). */
typedef VpBool VpRecordProc(VpHandle handle, const void *buffer, uint32_t length, void *user);
/* BPM progress callback: percent done, 0..100. */
typedef void VpBpmProgressProc(VpHandle channel, float percent);

/* ======================= core ======================= */
VP_EXPORT uint32_t BASS_ErrorGetCode(void);
VP_EXPORT const char *BASS_GetDeviceDescription(uint32_t device);
VP_EXPORT VpBool BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void *window, void *clsid);
VP_EXPORT VpBool BASS_Free(void);
VP_EXPORT VpBool BASS_SetDevice(uint32_t device);
VP_EXPORT uint32_t BASS_GetDevice(void);
VP_EXPORT VpBool BASS_GetInfo(VpDeviceInfo *info);
VP_EXPORT uint32_t BASS_SetConfig(uint32_t option, uint32_t value);
VP_EXPORT uint32_t BASS_GetConfig(uint32_t option);
VP_EXPORT VpBool BASS_SetVolume(uint32_t volume);
VP_EXPORT float BASS_GetCPU(void);
VP_EXPORT VpBool BASS_Pause(void);
VP_EXPORT VpBool BASS_Start(void);

/* mem: nonzero = `file` points to a memory image of `length` bytes, read in place;
 * zero = `file` is a path (offset/length 0 = whole file). */
VP_EXPORT VpHandle BASS_StreamCreateFile(VpBool mem, const void *file, uint64_t offset, uint64_t length, uint32_t flags);
VP_EXPORT VpHandle BASS_StreamCreateURL(const char *url, uint32_t offset, uint32_t flags, VpDownloadProc *proc, void *user);
VP_EXPORT VpBool BASS_StreamFree(VpHandle handle);
VP_EXPORT uint64_t BASS_StreamGetLength(VpHandle handle);          /* all ones on failure */
VP_EXPORT const char *BASS_StreamGetTags(VpHandle handle, uint32_t tags);
/* freq 0 = 44100 */
VP_EXPORT VpHandle BASS_MusicLoad(VpBool mem, const void *file, uint64_t offset, uint32_t length, uint32_t flags, uint32_t freq);
VP_EXPORT VpBool BASS_MusicFree(VpHandle handle);
VP_EXPORT uint64_t BASS_MusicGetLength(VpHandle handle, VpBool playlen); /* all ones on failure */

VP_EXPORT VpBool BASS_ChannelGetInfo(VpHandle handle, VpChannelInfo *info);
VP_EXPORT VpBool BASS_ChannelSetFlags(VpHandle handle, uint32_t flags);
VP_EXPORT uint32_t BASS_ChannelGetDevice(VpHandle handle);          /* all ones on failure */
VP_EXPORT VpBool BASS_ChannelPlay(VpHandle handle, VpBool restart);
VP_EXPORT VpBool BASS_ChannelStop(VpHandle handle);
VP_EXPORT VpBool BASS_ChannelPause(VpHandle handle);
VP_EXPORT uint32_t BASS_ChannelIsActive(VpHandle handle);
VP_EXPORT uint64_t BASS_ChannelGetPosition(VpHandle handle);       /* all ones on failure */
VP_EXPORT VpBool BASS_ChannelSetPosition(VpHandle handle, uint64_t pos);
VP_EXPORT float BASS_ChannelBytes2Seconds(VpHandle handle, uint64_t pos); /* negative on failure */
VP_EXPORT uint64_t BASS_ChannelSeconds2Bytes(VpHandle handle, float seconds); /* all ones on failure */
/* freq in Hz, volume 0..max volume (VP_KEEP keeps either), pan -100..100 (VP_KEEP_PAN keeps) */
VP_EXPORT VpBool BASS_ChannelSetAttributes(VpHandle handle, int32_t freq, int32_t volume, int32_t pan);
VP_EXPORT VpBool BASS_ChannelGetAttributes(VpHandle handle, uint32_t *freq, uint32_t *volume, int32_t *pan);
/* Attributes a kind of channel has beyond these (VP_ATTRIB_*); VP_ERROR_ILLTYPE for an attribute
   the channel does not have, VP_ERROR_ILLPARAM for a value out of its range */
enum {
    VP_ATTRIB_TEMPO_QUALITY = 0x10000  /* tempo streams: 0 standard stretcher (low latency), 1 high quality */
};
VP_EXPORT VpBool BASS_ChannelSetAttribute(VpHandle handle, uint32_t attrib, float value);
VP_EXPORT VpBool BASS_ChannelGetAttribute(VpHandle handle, uint32_t attrib, float *value);
VP_EXPORT VpBool BASS_ChannelSlideAttributes(VpHandle handle, int32_t freq, int32_t volume, int32_t pan, uint32_t timeMs);
VP_EXPORT uint32_t BASS_ChannelIsSliding(VpHandle handle);         /* bit 1 freq, 2 volume, 4 pan */
VP_EXPORT VpHandle BASS_ChannelSetSync(VpHandle handle, uint32_t type, uint64_t param, VpSyncProc *proc, void *user);
VP_EXPORT VpBool BASS_ChannelRemoveSync(VpHandle handle, VpHandle sync);
/* left peak in the low 16 bits, right in the high 16 bits, 0..32768; all ones on failure */
VP_EXPORT uint32_t BASS_ChannelGetLevel(VpHandle handle);
/* length: bytes of 16-bit sample data, or a VP_DATA_FFT* value; returns bytes written, all ones on failure */
VP_EXPORT uint32_t BASS_ChannelGetData(VpHandle handle, void *buffer, uint32_t length);

VP_EXPORT VpHandle BASS_ChannelSetFX(VpHandle handle, uint32_t type, int32_t priority);
VP_EXPORT VpBool BASS_ChannelRemoveFX(VpHandle handle, VpHandle fx);
VP_EXPORT VpBool BASS_FXSetParameters(VpHandle fx, const void *params);
VP_EXPORT VpBool BASS_FXGetParameters(VpHandle fx, void *params);
VP_EXPORT VpBool BASS_SetEAXParameters(int32_t environment, float volume, float decay, float damping);

VP_EXPORT const char *BASS_RecordGetDeviceDescription(uint32_t device);
VP_EXPORT VpBool BASS_RecordInit(int32_t device);
VP_EXPORT VpBool BASS_RecordSetDevice(uint32_t device);
VP_EXPORT VpBool BASS_RecordFree(void);
VP_EXPORT const char *BASS_RecordGetInputName(int32_t input);
VP_EXPORT uint32_t BASS_RecordGetInput(int32_t input);             /* all ones on failure */
VP_EXPORT VpBool BASS_RecordSetInput(int32_t input, uint32_t setting);
VP_EXPORT VpHandle BASS_RecordStart(uint32_t freq, uint32_t chans, uint32_t flags, VpRecordProc *proc, void *user);

/* ---- extensions of this platform (not part of the engine's bound names) ---- */
/* Number of live channels of every kind (streams, modules, decoding and tempo channels);
 * for tests and leak checks. */
VP_EXPORT uint32_t VP_GetChannelCount(void);
/* Ends every BASS_StreamCreateURL still connecting or buffering whose user value is `user`
 * (null: every one); each returns 0 with VP_ERROR_UNKNOWN. Returns how many were ended. Lets a
 * caller give up on a connection without waiting for the server's time limits. */
VP_EXPORT uint32_t VP_CancelStreamURL(void *user);
/* Plays the region [from, to) of a channel's source (bytes of its own timeline, as
 * BASS_ChannelSetPosition takes) round and round: at `to` the source goes back to `from`, the
 * first 5 ms of the new pass cross-faded with what follows `to`, decoded on the decoder thread
 * so that nothing is missing at the seam. A tempo stream goes round in its source's time, before
 * the stretcher. The position moves to `from` (as BASS_ChannelSetPosition); positions reported
 * stay inside the region; a later BASS_ChannelSetPosition keeps the region (a position past
 * `to` plays on to the end). Each pass heard raises VP_SYNC_LOOP. `to` <= `from` ends the loop:
 * the position stays where it is heard. 1, or 0 with VP_ERROR_HANDLE, VP_ERROR_POSITION, or
 * VP_ERROR_NOTAVAIL for a channel converted to its device's rate (only tempo streams loop then). */
VP_EXPORT VpBool VP_ChannelSetLoop(VpHandle channel, uint64_t from, uint64_t to);
/* Ends a channel's sound at `end` (bytes of its source's timeline, as BASS_ChannelSetPosition
 * takes): the last frame played is the one before it, the last 5 ms fading out, cut where the
 * sound is decoded (a tempo stream in its source's time, the stretcher playing out what came
 * before the mark), so nothing beyond it is heard whatever the device holds. The channel then
 * stops as at the end of its sound and VP_SYNC_END comes when that end is heard. The mark
 * applies from the next BASS_ChannelSetPosition (or play from the start) and stays until it is
 * moved; while it is set the channel does not loop. `end` 0 takes it away; a channel that
 * stopped at its mark then stands there (a play goes on from it). 1, or 0 with VP_ERROR_HANDLE,
 * or VP_ERROR_NOTAVAIL for a channel converted to its device's rate. */
VP_EXPORT VpBool VP_ChannelSetEnd(VpHandle channel, uint64_t end);
/* The channel's next BASS_ChannelPlay is heard `seconds` after its last end was heard (the end
 * of its sound or at its VP_ChannelSetEnd mark), to the frame: the channel plays from the call on
 * but its sound begins at that moment. At once when the moment has passed or the channel never
 * ended. 1, or 0 with VP_ERROR_HANDLE, VP_ERROR_ILLPARAM (negative), VP_ERROR_DECODE (a
 * decoding channel). */
VP_EXPORT VpBool VP_ChannelSetStartGap(VpHandle channel, float seconds);
/* As VP_ChannelSetStartGap, counted from the last end heard of `previous`, another channel on the
 * same output (the sound played before this one, which may be freed once this returns): the
 * channel's next BASS_ChannelPlay is heard `seconds` after that end, to the frame; at once when
 * the moment has passed or `previous` never ended. 1, or 0 with VP_ERROR_HANDLE,
 * VP_ERROR_ILLPARAM, VP_ERROR_DECODE, or VP_ERROR_NOTAVAIL (`previous` plays on another output). */
VP_EXPORT VpBool VP_ChannelSetStartGapAfter(VpHandle channel, VpHandle previous, float seconds);
/* Seconds from now until a sound started now on the channel's output is heard: what the
 * output holds unheard (0 on virtual outputs, which have no delay, and for decoding channels);
 * negative on failure (VP_ERROR_HANDLE). */
VP_EXPORT float VP_ChannelGetOutputDelay(VpHandle channel);

/* ======================= fx ======================= */
/* flag 0x10000: free the source together with the tempo stream */
enum { VP_FX_FREESOURCE = 0x10000 };
VP_EXPORT VpHandle BASS_FX_TempoCreate(VpHandle channel, uint32_t flags);
/* tempo %, rate Hz, pitch semitones; VP_KEEP_TEMPO, VP_KEEP_RATE, VP_KEEP_PITCH keep one */
VP_EXPORT VpBool BASS_FX_TempoSet(VpHandle channel, float tempo, float rate, float pitch);
VP_EXPORT VpBool BASS_FX_TempoGet(VpHandle channel, float *tempo, float *rate, float *pitch);
VP_EXPORT float BASS_FX_TempoGetRateRatio(VpHandle channel);       /* 0 on failure */
VP_EXPORT VpHandle BASS_FX_TempoGetSource(VpHandle channel);
/* range: low 16 bits minimum BPM, high 16 bits maximum, 0 = default; returns BPM, 0 = none / failure */
VP_EXPORT float BASS_FX_BPM_DecodeGet(VpHandle channel, float startSec, float endSec, uint32_t range, uint32_t flags, VpBpmProgressProc *progress);
VP_EXPORT float BASS_FX_BPM_Translate(VpHandle channel, float value, uint32_t kind);
VP_EXPORT VpBool BASS_FX_BPM_Free(VpHandle channel);

/* ======================= cd ======================= */
VP_EXPORT const char *BASS_CD_GetDriveDescription(uint32_t drive);
VP_EXPORT uint32_t BASS_CD_GetDriveLetter(uint32_t drive);         /* offset from 'A'; all ones on failure */
VP_EXPORT VpBool BASS_CD_IsReady(uint32_t drive);
VP_EXPORT int32_t BASS_CD_GetTracks(uint32_t drive);               /* -1 without a disc */
VP_EXPORT uint32_t BASS_CD_GetTrackLength(uint32_t drive, uint32_t track); /* all ones on failure */
VP_EXPORT VpBool BASS_CD_Door(uint32_t drive, uint32_t action);    /* 0 close, 1 open */
VP_EXPORT VpBool BASS_CD_DoorIsOpen(uint32_t drive);
VP_EXPORT const char *BASS_CD_GetID(uint32_t drive, uint32_t id);
VP_EXPORT VpBool BASS_CD_Release(uint32_t drive);
VP_EXPORT VpHandle BASS_CD_StreamCreate(uint32_t drive, uint32_t track, uint32_t flags);

/* ======================= ext ======================= */
VP_EXPORT VpHandle BASS_WMA_StreamCreateFile(VpBool mem, const void *file, uint64_t offset, uint64_t length, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* VELMOR_PLATFORM_H */
