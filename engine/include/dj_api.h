/*
 * Velmor - the audio engine's public interface.
 *
 * Plain exported functions named dj<Verb><Object>, one events callback, result codes and the
 * configuration records exchanged by pointer. Usable from C and C++.
 *
 * General rules:
 *   - object numbers (players, outputs, faders, recorders, CD drives, mixers) are int16_t
 *     positions in their lists, counted from 0;
 *   - outcomes are DJ_* result codes: 0 success, negative failure;
 *   - functions that return text either copy it into a caller buffer (cleared first, never
 *     written beyond the given size) or return a pointer to text the engine owns, valid until
 *     the next call of the same function or while the owning object lives, as each says;
 *   - no exception crosses this interface.
 */
#ifndef VELMOR_DJ_API_H
#define VELMOR_DJ_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VELMOR_BUILDING_ENGINE)
#define DJ_API __attribute__((visibility("default")))
#else
#define DJ_API
#endif

/* ------------------------------------------------------------------------------------------
 * Result codes
 * ------------------------------------------------------------------------------------------ */
enum DjResult {
    DJ_OK = 0,
    DJ_ERR_NO_PLAYER = -1,            /* unknown player, or its output device could not be selected */
    DJ_ERR_MEMORY = -2,               /* out of memory, or a file could not be created */
    DJ_ERR_RANGE = -3,                /* argument out of range */
    DJ_ERR_DEVICE = -5,               /* invalid device; output device not initialised */
    DJ_ERR_FILE = -6,                 /* file cannot be opened / unsupported; address in a plain load */
    DJ_ERR_LIST_LOAD = -7,            /* the play list cannot be loaded */
    DJ_ERR_LIST_SAVE = -8,            /* the play list cannot be saved */
    DJ_ERR_LIST_ITEM = -9,            /* play-list item number out of range */
    DJ_ERR_LIST_DEST = -10,           /* play-list destination number out of range */
    DJ_ERR_NO_MIXER = -11,            /* no such sound-card mixer */
    DJ_ERR_FX_INACTIVE = -12,         /* the effect is not active on the player */
    DJ_ERR_STALLED = -13,             /* the player's internet stream is stalled */
    DJ_ERR_ALREADY = -14,             /* the output device is already initialised */
    DJ_ERR_NO_INTERNET = -15,         /* no internet connection */
    DJ_ERR_TIMEOUT = -16,             /* connection timed out */
    DJ_ERR_NO_EAX = -17,              /* the output has no EAX support */
    DJ_ERR_NO_FX = -18,               /* effects are not enabled on the channel */
    DJ_ERR_DX = -19,                  /* the required effects interface is not available */
    DJ_ERR_NO_SOUND = -20,            /* the player has no sound loaded */
    DJ_ERR_FORMAT = -21,              /* unsupported sample format */
    DJ_ERR_DRIVER = -22,              /* no usable output driver; output unknown or not initialised */
    DJ_ERR_TEMPO_STREAM = -23,        /* the tempo stream could not be created */
    DJ_ERR_NOT_MIXING = -24,          /* not loaded for mixing: no tempo, rate, pitch or BPM */
    DJ_ERR_TEMPO = -25,               /* the tempo could not be set */
    DJ_ERR_RATE = -26,                /* the rate could not be set */
    DJ_ERR_PITCH = -27,               /* the pitch could not be set */
    DJ_ERR_EQ_INACTIVE = -28,         /* the equalizer band is not active */
    DJ_ERR_FEEDBACK_EXISTS = -29,     /* a visual feedback of that kind already exists */
    DJ_ERR_NO_FEEDBACK = -30,         /* the visual feedback does not exist */
    DJ_ERR_SAME_PLAYER = -31,         /* both fader players are the same player */
    DJ_ERR_FADER_STATE = -32,         /* the fader cannot start in the present state */
    DJ_ERR_TRIGGER_EXISTS = -33,      /* a trigger with that number or position already exists */
    DJ_ERR_NO_TRIGGER = -34,          /* no such trigger */
    DJ_ERR_NO_CD_DRIVE = -35,         /* no such CD drive */
    DJ_ERR_NO_DISC = -36,             /* no disc in the CD drive */
    DJ_ERR_NO_CD_TRACK = -37,         /* no such CD track */
    DJ_ERR_CD_ACTION = -38,           /* unknown CD action */
    DJ_ERR_CD_ID_KIND = -39,          /* unknown kind of CD identification */
    DJ_ERR_NOT_AVAILABLE = -40,       /* the requested data is not available */
    DJ_ERR_NOT_AUDIO = -41,           /* the CD track is not an audio track */
    DJ_ERR_DRIVE_IN_USE = -42,        /* the CD drive is already in use */
    DJ_ERR_LIST1_EMPTY = -43,         /* the first fader player's play list is empty */
    DJ_ERR_LIST2_EMPTY = -44,         /* the second fader player's play list is empty */
    DJ_ERR_NO_LONG_ITEM = -45,        /* no item long enough for the mixing time */
    DJ_ERR_BOTH_PLAYING = -46,        /* both fader players are playing */
    DJ_ERR_TOO_SHORT = -47,           /* the sound is shorter than its fader's total mixing time */
    DJ_ERR_LATENCY_UNKNOWN = -48,     /* the output device's latency is unknown */
    DJ_ERR_NO_INPUT = -49,            /* no such input device */
    DJ_ERR_NO_INPUT_CHANNEL = -50,    /* no such input channel, or it cannot be selected */
    DJ_ERR_NO_RECORDER = -51,         /* no such recorder */
    DJ_ERR_EXTENDED_OFF = -98,        /* modules and CD tracks are switched off by djInit */
    DJ_ERR_OTHER = -100               /* any other failure */
};

/* ------------------------------------------------------------------------------------------
 * Events: callback(number, event, data), called synchronously from engine threads.
 * ------------------------------------------------------------------------------------------ */
enum DjEvent {
    DJ_EVENT_SOUND_FINISHED = 0,      /* end of the sound, of a play range or of a fade-out */
    DJ_EVENT_PLAYING = 1,             /* playback started or resumed */
    DJ_EVENT_PAUSED = 2,
    DJ_EVENT_STOPPED = 3,             /* stopped on request */
    DJ_EVENT_LOADED = 4,              /* sound loaded (single-sound mode) */
    DJ_EVENT_DEVICES_CHANGED = 5,     /* sound devices of the system changed */
    DJ_EVENT_NET_METADATA = 6,
    DJ_EVENT_NET_DOWNLOADED = 7,
    DJ_EVENT_NET_STALLED = 8,         /* data 0 stalled, 1 playing again */
    DJ_EVENT_NET_OPENED = 9,          /* data 1 success, 0 failure */
    DJ_EVENT_LIST_END = 10,
    DJ_EVENT_LIST_ITEM_LOADED = 11,   /* data: current play-list item */
    DJ_EVENT_NET_LIST_ITEM = 12,      /* data: item number, negated on failure */
    DJ_EVENT_LOADER_DONE = 13,        /* data: 0 or the result code of a failed load */
    DJ_EVENT_CLOSED = 14,
    DJ_EVENT_OUTPUT_CHANGED = 15,     /* data: the new output number */
    DJ_EVENT_NET_ENDED = 16,
    DJ_EVENT_DURATION_CHANGED = 17,   /* data: new duration in whole seconds (caller time) */
    DJ_EVENT_LEVELS = 18,             /* data: left + right * 65536, each 0..32767 */
    DJ_EVENT_BPM = 19,                /* data: whole BPM + hundredths * 65536; 0 none */
    DJ_EVENT_VOLUME = 20,             /* data: channel volume 0..1000 */
    DJ_EVENT_MIX_STARTED = 21,
    DJ_EVENT_FADE_IN_STARTED = 22,
    DJ_EVENT_FADE_IN_FINISHED = 23,
    DJ_EVENT_FADE_OUT_STARTED = 24,
    DJ_EVENT_FADE_OUT_FINISHED = 25,
    DJ_EVENT_TRIGGER = 26,            /* data: the trigger's number */
    DJ_EVENT_CD_STATUS = 27           /* number: drive; data: 0 open, 1 no disc, 2 disc, 3 in use */
};

/* number: player, recorder or CD drive number (0 for the device-change event). */
typedef void (*DjEventsCallback)(int16_t number, int32_t event, int32_t data);

/* ------------------------------------------------------------------------------------------
 * Configuration records (little-endian; layouts are part of the interface).
 * Colours are COLORREF values 0x00BBGGRR.
 * ------------------------------------------------------------------------------------------ */
typedef uint32_t DjColor;

typedef struct VuMeterConfig {
    int16_t mode;           /* 1 = one bar, otherwise two bars (left, right) */
    int16_t reserved;
    int16_t showPeak;       /* non-zero draws the falling peak markers */
    int16_t padding;
    DjColor barColor;
    DjColor peakColor;
    DjColor backgroundColor;
} VuMeterConfig;

typedef struct SpectrumConfig {
    int16_t barWidth;       /* pixels per band bar */
    int16_t showPeak;
    DjColor barColor;
    DjColor peakColor;
    DjColor backgroundColor;
} SpectrumConfig;

typedef struct OscilloscopeConfig {
    int16_t mode;           /* 1 = dots into the canvas, otherwise a line */
    int16_t padding;
    DjColor lineColor;
    DjColor backgroundColor;
    int16_t penWidth;       /* line mode only */
    int16_t padding2;
} OscilloscopeConfig;

typedef struct WaveformConfig {
    int16_t speed;          /* 0, 1 or 2: 0.25, 0.5 or 1 pixel per refresh */
    int16_t padding;
    DjColor lineColor;
    DjColor backgroundColor;
    int16_t zoom;           /* 20..200, larger is taller */
    int16_t padding2;
} WaveformConfig;

typedef struct FaderGraphConfig {
    DjColor fadeOutColor;
    DjColor fadeInColor;
    DjColor leftMarkerColor;
    DjColor rightMarkerColor;
    DjColor backgroundColor;
    int16_t curvePenWidth;
    int16_t markerPenWidth;
} FaderGraphConfig;

typedef struct FaderConfig {
    uint8_t fadeInEnabled;
    uint8_t fadeOutEnabled;
    int16_t padding;
    int32_t mixTime;        /* ms before the end of the incoming sound at which the next mix starts */
    int32_t fadeOutLength;  /* ms of the fade-out (and of the brake) */
    int32_t fadeInLength;   /* ms of the fade-in */
    int32_t cuePosition;    /* ms into the incoming sound at which it starts */
    int32_t fadeInDelay;    /* ms from the mix start to the fade-in start (0 means 10) */
    int32_t fadeOutDelay;   /* ms from the mix start to the fade-out start (0 means 10) */
    int16_t fadeOutType;    /* 0 volume fade-out, otherwise the brake */
    int16_t padding2;
    float bpmMin;
    float bpmMax;
    int32_t reserved;
    int16_t reserved2;
    int16_t padding3;
} FaderConfig;

#ifdef __cplusplus
#define DJ_STATIC_ASSERT static_assert
#else
#define DJ_STATIC_ASSERT _Static_assert
#endif
#include <stddef.h>
DJ_STATIC_ASSERT(sizeof(VuMeterConfig) == 20, "VuMeterConfig is 20 bytes");
DJ_STATIC_ASSERT(offsetof(VuMeterConfig, showPeak) == 4, "VuMeterConfig.showPeak at 4");
DJ_STATIC_ASSERT(offsetof(VuMeterConfig, barColor) == 8, "VuMeterConfig.barColor at 8");
DJ_STATIC_ASSERT(offsetof(VuMeterConfig, backgroundColor) == 16, "VuMeterConfig.backgroundColor at 16");
DJ_STATIC_ASSERT(sizeof(SpectrumConfig) == 16, "SpectrumConfig is 16 bytes");
DJ_STATIC_ASSERT(offsetof(SpectrumConfig, barColor) == 4, "SpectrumConfig.barColor at 4");
DJ_STATIC_ASSERT(offsetof(SpectrumConfig, backgroundColor) == 12, "SpectrumConfig.backgroundColor at 12");
DJ_STATIC_ASSERT(sizeof(OscilloscopeConfig) == 16, "OscilloscopeConfig is 16 bytes");
DJ_STATIC_ASSERT(offsetof(OscilloscopeConfig, lineColor) == 4, "OscilloscopeConfig.lineColor at 4");
DJ_STATIC_ASSERT(offsetof(OscilloscopeConfig, penWidth) == 12, "OscilloscopeConfig.penWidth at 12");
DJ_STATIC_ASSERT(sizeof(WaveformConfig) == 16, "WaveformConfig is 16 bytes");
DJ_STATIC_ASSERT(offsetof(WaveformConfig, zoom) == 12, "WaveformConfig.zoom at 12");
DJ_STATIC_ASSERT(sizeof(FaderGraphConfig) == 24, "FaderGraphConfig is 24 bytes");
DJ_STATIC_ASSERT(offsetof(FaderGraphConfig, curvePenWidth) == 20, "FaderGraphConfig.curvePenWidth at 20");
DJ_STATIC_ASSERT(offsetof(FaderGraphConfig, markerPenWidth) == 22, "FaderGraphConfig.markerPenWidth at 22");
DJ_STATIC_ASSERT(sizeof(FaderConfig) == 48, "FaderConfig is 48 bytes");
DJ_STATIC_ASSERT(offsetof(FaderConfig, mixTime) == 4, "FaderConfig.mixTime at 4");
DJ_STATIC_ASSERT(offsetof(FaderConfig, fadeOutDelay) == 24, "FaderConfig.fadeOutDelay at 24");
DJ_STATIC_ASSERT(offsetof(FaderConfig, fadeOutType) == 28, "FaderConfig.fadeOutType at 28");
DJ_STATIC_ASSERT(offsetof(FaderConfig, bpmMin) == 32, "FaderConfig.bpmMin at 32");
DJ_STATIC_ASSERT(offsetof(FaderConfig, bpmMax) == 36, "FaderConfig.bpmMax at 36");
DJ_STATIC_ASSERT(offsetof(FaderConfig, reserved2) == 44, "FaderConfig.reserved2 at 44");

/* ==========================================================================================
 * Functions, by family. Each family's declarations are added with its implementation.
 * ========================================================================================== */

/* ---- Start-up, shutdown and engine-wide settings ---- */

/* Starts the engine: unpacks and binds the audio platform, lists output and input devices and
 * CD drives, starts the CD and device watchers. extendedFormats 0 refuses module files and CD
 * tracks in the plain loaders (DJ_ERR_EXTENDED_OFF). Returns 1 on success, also when the engine
 * already runs (then nothing changes), 0 when the platform cannot be loaded. */
DJ_API uint8_t djInit(int32_t extendedFormats);
/* Shuts the engine down: ends every engine thread, frees every object and device, unloads the
 * platform and deletes its files. Safe without djInit. The events callback is kept. */
DJ_API void djExit(void);
/* Installs the events callback (null drops events); returns the pointer given. Any time. */
DJ_API DjEventsCallback djSetEventsCallback(DjEventsCallback callback);
/* Only the first call in the life of the library stores `check` (measure output latencies in
 * djInitOutputs) and returns 0; every later call changes nothing and returns 1. */
DJ_API uint8_t djSetCheckOutputDevicesLatency(uint8_t check);

/* Per-player settings. An unknown player is ignored (djSetScaleUnits returns 0). */
/* Position unit: 0 ms, 1 s, 2 min, 3 h, 4 percent of the duration. 1 stored, 0 refused. */
DJ_API uint8_t djSetScaleUnits(int16_t player, int16_t units);
/* Rewind/forward step, clamped to 1..20 (default 5). */
DJ_API void djSetRwForwGranularity(int16_t player, int16_t step);
/* 0: the step counts seconds; 1: percent of the duration (default). Clamped to 0..1. */
DJ_API void djSetRwForwGranularityType(int16_t player, int16_t type);
/* Volume fade on stop, clamped to 0..5000 ms (default 0). */
DJ_API void djSetSmoothingTimeLength(int16_t player, int32_t ms);
/* Folder put in front of relative paths by the loaders (a path is relative when it does not
 * start with '/' and is neither an address nor a CD track path). Ignored while the player has
 * no sound loaded; a '/' is appended unless the text is empty or ends with one. */
DJ_API void djSetSoundsDir(int16_t player, const char *dir);
/* Rewind to the start when the sound is stopped (default 1) / when it ends (default 1). */
DJ_API void djSetRewindOnStop(int16_t player, uint8_t rewind);
DJ_API void djSetRewindOnEOF(int16_t player, uint8_t rewind);

/* ---- Host extensions (message handler, memory windows) ---- */

/* Messages the engine shows to a person (for instance when the platform cannot be loaded) go
 * to this handler: caption, text and buttons (DJ_MESSAGE_OK or DJ_MESSAGE_YES_NO); it returns 1
 * for OK/Yes, 0 for No. It runs on the thread of the engine call that shows the message, with
 * no engine lock held. Without a handler the text is written to stderr as one line and the
 * answer is No (OK for a plain message). */
enum { DJ_MESSAGE_OK = 0, DJ_MESSAGE_YES_NO = 1 };
typedef int32_t (*DjMessageHandler)(const char *caption, const char *text, int32_t buttons);
/* Installs the handler (null removes it); returns the previous one. Any time, any thread. */
DJ_API DjMessageHandler djSetMessageHandler(DjMessageHandler handler);

/* ---- Players and loading ---- */

/* Creates a player on an output initialised by djInitOutputs; returns its number, or
 * DJ_ERR_DRIVER (-22) for an unknown or uninitialised output. Starts the engine poll thread. */
DJ_API int16_t djAddPlayer(int16_t output);
/* Loaders: 0 or a result code. Any sound loaded before is released first. A failed load leaves
 * the player empty. Settings made before (volume, balance, tempo, rate, pitch, effects,
 * triggers) apply to the new sound.
 *   djLoadSound           plain sound; refuses "http://" and "ftp://" addresses (-6); event 4
 *   djLoadSoundForMixing  decoded through a tempo stream: tempo, rate, pitch, BPM work; event 4
 *   djLoadSoundInMono     plain sound mixed down to mono; event 4
 * Relative paths get the player's sounds folder in front (djSetSoundsDir). */
DJ_API int32_t djLoadSound(int16_t player, const char *path);
DJ_API int32_t djLoadSoundForMixing(int16_t player, const char *path);
DJ_API int32_t djLoadSoundInMono(int16_t player, const char *path);
/* Load a complete file image held by the caller, which must keep it valid until the sound is
 * released (the engine does not copy it). The plain form analyses the file and raises no
 * event; the mixing form raises event 4. */
DJ_API int32_t djLoadSoundFromMemory(int16_t player, const void *buffer, int32_t length);
DJ_API int32_t djLoadSoundFromMemoryForMixing(int16_t player, const void *buffer, int32_t length);
/* Stops and unloads the sound, switches its effects off; event 14. -20 when none is loaded. */
DJ_API int32_t djCloseSound(int16_t player);

/* ---- Position, duration, status and formatted time ---- */

/* ---- Playback control ---- */

/* ---- Tempo, rate, pitch, volume and balance ---- */

/* ---- File type, analysis, file information and tags ---- */

/* ---- Play lists ---- */

/* ---- CD drives and tracks ---- */

/* ---- BPM ---- */

/* ---- Visual feedback ---- */

/* ---- Output devices and latency ---- */

/* Initialises every listed output device (once in the life of the engine; later calls do
 * nothing). window: a window handle for the platform (0 for none); bufferLength in ms. */
DJ_API void djInitOutputs(uint32_t window, int16_t bufferLength);
/* 1 when the output exists and is initialised, else 0. */
DJ_API uint8_t djCheckOutput(int16_t output);
/* Number of listed output devices (the platform's silent device 0 is never listed). */
DJ_API int16_t djGetOutputsCount(void);
/* The output's description, valid while the engine runs. *error (may be null) receives 0, or
 * DJ_ERR_RANGE with an empty text for an output number outside the list. */
DJ_API const char *djGetOutputDesc(int16_t output, int32_t *error);
/* Stores the playback buffer length in ms and gives it to the platform: 0, or DJ_ERR_OTHER
 * (value still stored) before djInit. */
DJ_API int32_t djSetBufferLength(int16_t bufferLength);
/* Latency in ms: -3 no such output, -5 not initialised, -48 unknown (latencies are measured
 * only with djSetCheckOutputDevicesLatency(1) before djInitOutputs). */
DJ_API int32_t djGetOutputDeviceLatency(int16_t output);

#ifdef __cplusplus
}

/* Smallest safe playback buffer of an output in ms (the platform's update period plus the
 * device's minimum buffer): -3 no such output, -5 not initialised, -48 unknown.
 * The one export with a decorated name: it has C++ linkage, so it is exported under its C++
 * mangled name (_Z32djGetOutputDeviceMinBufferLengths), not as a plain name, and it can be
 * called only from C++ (or looked up under that name). */
DJ_API int16_t djGetOutputDeviceMinBufferLength(int16_t output);
#endif

#endif /* VELMOR_DJ_API_H */
