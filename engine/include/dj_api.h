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
    DJ_ERR_EXPORT_RUNNING = -52,      /* extension: an export of the player's sound is already running */
    DJ_ERR_WRITE = -53,               /* extension: the file cannot be created or written */
    DJ_ERR_CANCELLED = -54,           /* extension: the operation was cancelled */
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
    DJ_EVENT_CD_STATUS = 27,          /* number: drive; data: 0 open, 1 no disc, 2 disc, 3 in use */
    DJ_EVENT_OVERVIEW_READY = 28,     /* extension, djGetSoundOverview: data 0 ready, or DJ_ERR_FILE */
    DJ_EVENT_EXPORT_PROGRESS = 29,    /* extension, djExportSound: data percent done, 0..100 */
    DJ_EVENT_EXPORT_FINISHED = 30     /* extension, djExportSound: data 0 written, or a result code */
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
/* Position units of djSetScaleUnits. */
enum DjPositionUnit {
    DJ_UNIT_MILLISECONDS = 0,
    DJ_UNIT_SECONDS = 1,
    DJ_UNIT_MINUTES = 2,
    DJ_UNIT_HOURS = 3,
    DJ_UNIT_PERCENT = 4               /* percent of the duration */
};
/* Position unit (DjPositionUnit). 1 stored, 0 refused. */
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
/* The English text of a result code (DjResult), for messages to a person; "unknown result code"
 * for another number. The text is static. Any time, also before djInit. */
DJ_API const char *djGetErrorText(int32_t code);

/* Memory windows: windows held in the engine's memory, usable wherever a function asks for a
 * window handle (the visual feedback displays draw into them as into an X11 window). A host
 * paints their picture itself; tests read it pixel by pixel. Any thread.
 * Window handles: a handle with the high bit set is a memory window; any other non-zero handle
 * is an X11 window id on the display named by DISPLAY. */
/* A new window cleared to black: its handle (high bit set, never reused), or 0 when a size is
 * below 1 or the picture would be too large. */
DJ_API uint32_t djCreateMemoryWindow(int32_t width, int32_t height);
/* 0, or DJ_ERR_RANGE for an unknown handle or a size below 1. The picture keeps its top-left
 * part, new pixels are black; displays keep their size until they are rebuilt
 * (djSetFeedbackHwnd or djSetConfigFeedback). Invalidates pointers of djGetMemoryWindowPixels. */
DJ_API int32_t djResizeMemoryWindow(uint32_t window, int32_t width, int32_t height);
/* The picture as it is at this call: width x height pixels 0x00RRGGBB, top row first. The
 * engine never draws into the returned buffer (each call copies the current picture into it, so
 * it never shows a half-drawn frame); valid until the next resize or destroy of the window.
 * width and height may be null. Null for an unknown handle. */
DJ_API const uint32_t *djGetMemoryWindowPixels(uint32_t window, int32_t *width, int32_t *height);
/* 0, or DJ_ERR_RANGE. Afterwards the handle is no longer a window: displays on it are skipped,
 * as for a closed window. */
DJ_API int32_t djDestroyMemoryWindow(uint32_t window);

/* ---- Players and loading ---- */

/* Creates a player on an output initialised by djInitOutputs; returns its number, or
 * DJ_ERR_DRIVER (-22) for an unknown or uninitialised output. Starts the engine poll thread. */
DJ_API int16_t djAddPlayer(int16_t output);
/* Loaders: 0 or a result code. Any sound loaded before is released first. A failed load leaves
 * the player empty. Settings made before (volume, balance, tempo, rate, pitch, effects,
 * triggers) apply to the new sound.
 *   djLoadSound           plain sound; refuses "http://", "https://" and "ftp://" addresses (-6); event 4
 *   djLoadSoundForMixing  decoded through a tempo stream: tempo, rate, pitch, BPM work; event 4
 *   djLoadSoundInMono     plain sound mixed down to mono; event 4
 * Relative paths get the player's sounds folder in front (djSetSoundsDir). A CD track path
 * (djGetCdTrackPathname) that names no file loads that track as djLoadTrackFromCd does
 * (djLoadSound: DJ_ERR_EXTENDED_OFF when djInit switched extended formats off). */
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

/* ---- Internet streams ---- */

/* Releases the player's sound and starts loading an "http://", "https://" or "ftp://" address
 * (any other scheme, or the letters in another case: -6, the old sound is gone all the same).
 * 0 when the loader started; the outcome arrives as events: 8 (data 0) when connecting begins,
 * 9 (1 connected, 0 failed), 13 (0, or the result code of the failure, e.g. -15, -16). A load
 * still connecting into the same player is cancelled by a newer load. */
DJ_API int32_t djLoadInternetStream(int16_t player, const char *address);
/* 1 when the sound came from the internet loader, else 0; -20 without a sound; -1. */
DJ_API int32_t djIsFromInternet(int16_t player);
/* 1 once djAnalyzeFile has found the radio headers of a connected stream, else 0; -20; -1. */
DJ_API int32_t djIsShoutcast(int16_t player);

/* ---- Position, duration, status and formatted time ---- */

/* Positions are given in the player's unit (djSetScaleUnits): 0 ms, 1 s, 2 min, 3 h, 4 percent
 * of the duration. With a tempo or rate change on a mixing sound, positions and durations are
 * caller time: the sound's own time divided by the speed ratio (at tempo +10 % a 100 s sound
 * lasts about 90909 ms). Texts go into a caller buffer of `size` bytes, which is cleared first
 * and never written beyond; 13 bytes hold every text. */
/* Values of djGetStatus. */
enum DjStatus {
    DJ_STATUS_NONE = 0,               /* unknown player, or no sound and an empty play list */
    DJ_STATUS_PLAYING = 1,
    DJ_STATUS_PAUSED = 2,             /* also when held by a move */
    DJ_STATUS_STOPPED = 3,
    DJ_STATUS_STALLED = 4,            /* internet stream waiting for data */
    DJ_STATUS_UNKNOWN = -1
};
DJ_API int32_t djGetStatus(int16_t player);
/* Duration in ms of caller time (the unit is not applied); -1 unknown player, -20 no sound.
 * The two are the same. */
DJ_API int32_t djGetSoundDuration(int16_t player);
DJ_API int32_t djGetSoundDurationForMix(int16_t player);
/* The duration as "HH:MM:SS:mmm" (hours shown only when there are any: "MM:SS:mmm").
 * 0, or -1 / -20 with an empty text. The two are the same. */
DJ_API int32_t djGetFormattedSoundDuration(int16_t player, char *buffer, int32_t size);
DJ_API int32_t djGetFormattedSoundDurationForMix(int16_t player, char *buffer, int32_t size);
/* Position in the player's unit (whole units); -1, -20, -100 for an unknown unit. */
DJ_API int32_t djGetCurrentPos(int16_t player);
/* Percent of the duration (streams with fraction, modules in whole steps); -1.0, -20.0. */
DJ_API float djGetCurrentPercentage(int16_t player);
/* One clock element of the position in the sound's own time (no tempo scaling): milliseconds
 * (a multiple of 10), seconds, minutes or hours, named as the units 0..3 (DJ_UNIT_*).
 * -1, -20, -3 for another element. */
DJ_API int32_t djGetCurrentPosElement(int16_t player, int16_t element);
/* The position as text: "HH:" when showHours, "MM:SS", ":mmm" when showMilliseconds
 * (minutes stay 0..59, so hidden hours are dropped). 0, -1 or -20. */
DJ_API int32_t djGetCurrentPosString(int16_t player, uint8_t showHours, uint8_t showMilliseconds, char *buffer,
                                     int32_t size);
/* Any millisecond count as text, as djGetCurrentPosString. The player is not used. A
 * negative count is returned unchanged and nothing is written; otherwise 0. */
DJ_API int32_t djGetFormattedTime(int16_t player, int32_t milliseconds, char *buffer, int32_t size,
                                  int16_t showHours, int16_t showMilliseconds);

/* Extension: the position and the duration in whole ms of the sound's own time (no tempo or rate
 * scaling, as play ranges are given), in one call so that the two belong together. Either pointer
 * may be null. 0, -1 unknown player, -20 no sound. */
DJ_API int32_t djGetSoundTimes(int16_t player, uint32_t *positionMs, uint32_t *durationMs);

/* Extension: the output delay of the player's device, in ms: a sound started now is heard that
 * much later (what the device holds unheard). 0 on virtual outputs, which have no delay. A
 * caller that wants a pause of a set length heard between an end and a new start (the end event
 * comes when the end is heard) starts that much earlier. 0 and the delay in `delayMs`, -1 unknown
 * player, -20 no sound, or the platform's error. */
DJ_API int32_t djGetOutputDelay(int16_t player, float *delayMs);
/* Extension: the player's next start (djPlaySound, djPlaySoundFromTo, djResumeSound) is heard
 * `gapMs` after the end of its sound or range was heard, to the frame, for a pause of an exact
 * length between the two: a caller starts somewhat before the moment, and the sound begins there.
 * A load into the player before that start keeps the gap, counted from the end of the sound it
 * replaces (the next song after a pause). At once when the moment has passed or the sound has
 * not ended. 0, -1 unknown player, -20 no
 * sound, or the platform's error (a negative gap). */
DJ_API int32_t djSetStartGap(int16_t player, float gapMs);

/* Extension: the overview of the loaded sound, for a picture of the whole song. The first call
 * for a sound starts its computation and answers -40: a worker thread opens the file once more
 * as a decoding stream of its own (never the playing channel), gathers the minimum and maximum
 * sample of every 10 ms and then raises DJ_EVENT_OVERVIEW_READY (data 0, or -6 when the file
 * cannot be decoded). From then on the call writes `points` pairs (minimum, maximum), -1..1 over
 * all channels, left to right over the whole sound, to minMax (2 * points floats); it does not
 * block on the worker. Loading the same file again keeps the overview.
 * 0 written; -3 points outside 1..1048576 or minMax null; -1, -20; -40 not ready yet, or no
 * overview for this sound (internet streams, modules, CD tracks, sounds from memory); -6 the
 * file could not be decoded. */
DJ_API int32_t djGetSoundOverview(int16_t player, int32_t points, float *minMax);

/* Extension: export of the loaded sound into a file, faster than real time. A worker thread
 * opens the player's file once more as a decoding tempo stream of its own (never the playing
 * channel), gives it the player's current tempo, rate, pitch and stretch quality (a sound not
 * loaded for mixing is exported at its own speed and pitch), applies the player's volume and
 * balance as the output mixer does, and writes 2-channel audio at the sound's own sample rate
 * through libsndfile in `format` (DjExportFormat). fromMs and toMs are the section in ms of the
 * sound's own time, as play ranges are given; toMs 0 or negative means to the end of the sound
 * (0, 0 is the whole sound), a toMs beyond the end stops at the end. The file is written under a
 * temporary name in the target's folder and renamed to `path` once complete (an older file of
 * that name is replaced then): a failed or cancelled export leaves no file under `path`.
 * Progress arrives as DJ_EVENT_EXPORT_PROGRESS (data: percent, raised as it grows) and the end
 * as DJ_EVENT_EXPORT_FINISHED (data 0 when the file is in place, DJ_ERR_CANCELLED after
 * djCancelExport, DJ_ERR_WRITE when writing failed, or another result code), both with the
 * player's number on the worker thread. Loading or closing the player's sound meanwhile does
 * not disturb the export; djExit ends it without an event.
 * 0 started; -1; -20 no sound; -40 the sound has no file (internet stream, module, CD track,
 * memory); -3 path null or empty, an unknown format, fromMs negative or not before the end, or
 * toMs positive and not after fromMs; -52 an export of this player is still running; -53 the
 * file cannot be created there (no such folder, a folder in its place, no right to write);
 * -21 the format cannot hold this sound (e.g. MP3 at a rate it has not); -6 the file cannot
 * be decoded again; -23 the tempo stream cannot be made. */
enum DjExportFormat {
    DJ_EXPORT_WAV = 0,                /* 16-bit PCM WAV */
    DJ_EXPORT_FLAC = 1,               /* 16-bit FLAC */
    DJ_EXPORT_OGG_VORBIS = 2,         /* Ogg Vorbis (libsndfile's default quality) */
    DJ_EXPORT_MP3 = 3                 /* MPEG Layer III (libsndfile's default bit rate) */
};
DJ_API int32_t djExportSound(int16_t player, const char *path, int32_t fromMs, int32_t toMs, int32_t format);
/* Extension: cancels the player's export and waits for its worker, which removes its temporary
 * file and raises DJ_EVENT_EXPORT_FINISHED with DJ_ERR_CANCELLED (unless it had finished
 * already). When called from the events callback on the export's own worker, it only asks the
 * worker to stop. 0 cancelled; -40 no export was running; -1. */
DJ_API int32_t djCancelExport(int16_t player);

/* ---- Playback control ---- */

/* Events (djSetEventsCallback): 1 on every start or resume, 2 on pause, 3 on djStopSound,
 * 0 from the poll thread when the sound or a play range ends. Functions on an empty player
 * reach the platform and return its error (-100). */
/* Plays from where the sound stands; a paused sound resumes (loop ignored). loop nonzero
 * repeats the sound, zero plays it once. */
DJ_API int32_t djPlaySound(int16_t player, int32_t loop);
/* Plays from `from` to `to` in the player's unit, in the sound's own time (a range marked at
 * normal speed plays the same stretch at any tempo); to = 0xFFFFFFFF plays to the end. Stops
 * at `to` and raises event 0. A paused sound resumes instead. -100 for an unknown unit. */
DJ_API int32_t djPlaySoundFromTo(int16_t player, uint32_t from, uint32_t to);
/* Extension: plays [from, to) round and round without a gap: from `from` in `unit`
 * (DjPositionUnit; sound time, as djPlaySoundFromTo; to = 0xFFFFFFFF is the end of the sound),
 * and at `to` on from `from` again, sample-accurate, the first 5 ms of each pass cross-faded with
 * what follows `to`. Event 1 at the start, event 0 (from the platform's notification thread) as
 * each pass ends, when the next one is heard; the sound goes on meanwhile. Tempo, rate and pitch
 * apply as ever; the position stays inside the range. Pause and resume keep the loop, and so does
 * djSeekSound (a position past `to` then plays on to the end); djStopSound, djPlaySound,
 * djPlaySoundFromTo or another load end it. A paused sound starts the range anew.
 * 0; -3 unknown unit or an empty range; -100 a module not loaded for mixing; -1, -20, or the
 * platform's error. */
DJ_API int32_t djPlaySoundFromToLooped(int16_t player, uint32_t from, uint32_t to, int16_t unit);
DJ_API int32_t djPauseSound(int16_t player);
/* Resumes a paused sound; one paused and then moved plays on from the new place. */
DJ_API int32_t djResumeSound(int16_t player);
/* Stops (fading out over the smoothing time, djSetSmoothingTimeLength, which this call waits
 * for); rewinds when rewind-on-stop is set; event 3. */
DJ_API int32_t djStopSound(int16_t player);
/* Moves to `position` in the player's unit (caller time). A playing sound plays on from there
 * (event 1, no event 3); a paused one stays paused. -100 for an unknown unit and while the
 * player takes part in automatic mixing. */
DJ_API int32_t djSeekSound(int16_t player, uint32_t position);
/* Move back / forward by the step of djSetRwForwGranularity(Type). Passing the end runs the
 * end of the sound (event 0). */
DJ_API int32_t djRewindSound(int16_t player);
DJ_API int32_t djForwardSound(int16_t player);

/* ---- Tempo, rate, pitch, volume and balance ---- */

/* Tempo, rate and pitch need a sound loaded for mixing (-24 otherwise); each value is kept
 * and applied again to every later sound. -3 out of range, -25 / -26 / -27 refused by the
 * platform (the stored value is then unchanged). */
/* Speed without pitch change, percent -90..90; event 17 with the new duration (whole
 * seconds, caller time). */
DJ_API int16_t djSetTempoPerc(int16_t player, float tempo);
/* Speed and pitch together, percent of the sound's own sample rate, -90..90; event 17. */
DJ_API int16_t djSetRatePerc(int16_t player, float rate);
/* Pitch in semitones -50..50, without speed change; no event. */
DJ_API int16_t djSetPitch(int16_t player, int16_t semitones);
/* Extension: how a tempo stream stretches, DJ_STRETCH_STANDARD (low latency, the default) or
 * DJ_STRETCH_HIGH (finer transients, for slowed-down practice, more latency and CPU). A player
 * setting: accepted with or without a sound, applied at once to a sound loaded for mixing and
 * to every later one. -1 unknown player, -3 neither value, -25 refused by the platform (the
 * stored value is then unchanged). */
enum DjStretchQuality {
    DJ_STRETCH_STANDARD = 0,
    DJ_STRETCH_HIGH = 1
};
DJ_API int16_t djSetStretchQuality(int16_t player, int16_t quality);
/* Volume in percent 0..100 (scale other than 1), or in the engine's decibel form (scale 1):
 * 20 * ln(percent / 100), natural logarithm, -100 for silence. Immediate, no slide. Kept for
 * later sounds. -1 unknown player, -20 no sound. */
DJ_API int16_t djSetPlayerVolume(int16_t player, float volume, int16_t scale);
/* The channel's volume in the same forms; -1.0, -20.0. */
DJ_API float djGetPlayerVolume(int16_t player, int16_t scale);
/* Balance -50 (left) .. 50 (right), kept for later sounds. -1, -20. */
DJ_API int16_t djSetPlayerBalance(int16_t player, int16_t balance);
/* The balance on a 0 (left) .. 100 (right) scale, 50 for the centre; -1, -20. */
DJ_API int16_t djGetPlayerBalance(int16_t player);

/* ---- File type, analysis, file information and tags ---- */

/* File kinds of djGetFileType. */
enum DjFileKind {
    DJ_FILE_UNKNOWN = -1,
    DJ_FILE_MP3 = 0,
    DJ_FILE_WAVE = 1,
    DJ_FILE_MP2 = 2,
    DJ_FILE_MP1 = 3,
    DJ_FILE_OGG = 4,
    DJ_FILE_WMA = 5,
    DJ_FILE_MOD = 6,
    DJ_FILE_MTM = 7,
    DJ_FILE_S3M = 8,
    DJ_FILE_XM = 9,
    DJ_FILE_IT = 10,
    DJ_FILE_MO3 = 11,
    DJ_FILE_CD_AUDIO = 12
};
/* Indexes of djGetFileNumericInfo (N) and djGetFileStringInfo (S); which ones a kind offers is
 * described at the two functions. */
enum DjFileInfo {
    DJ_INFO_CHANNELS = 0,             /* N */
    DJ_INFO_SAMPLE_RATE = 1,          /* N */
    DJ_INFO_MPEG_VERSION = 2,         /* N: 1, 2, 0 for 2.5; -1 varying */
    DJ_INFO_MPEG_LAYER = 3,           /* N */
    DJ_INFO_BITRATE = 4,              /* N: bit/s, the average when it varies */
    DJ_INFO_CHANNEL_MODE = 5,         /* N: 0 stereo, 1 joint, 2 dual, 3 mono */
    DJ_INFO_FRAME_COUNT = 6,          /* N */
    DJ_INFO_TAG_KIND = 7,             /* N: DjTagKind */
    DJ_INFO_TITLE = 8,                /* S */
    DJ_INFO_ARTIST = 9,               /* S */
    DJ_INFO_ALBUM = 10,               /* S */
    DJ_INFO_YEAR = 11,                /* S */
    DJ_INFO_COMMENT = 12,             /* S */
    DJ_INFO_TRACK = 13,               /* S */
    DJ_INFO_GENRE_NUMBER = 14,        /* S */
    DJ_INFO_GENRE_NAME = 15,          /* S */
    DJ_INFO_WAVE_FORMAT_TAG = 16,     /* N */
    DJ_INFO_WAVE_FORMAT = 17,         /* N: the format tag; S: the format's name and description */
    DJ_INFO_AVERAGE_BYTES_PER_SECOND = 18, /* N */
    DJ_INFO_BLOCK_ALIGN = 19,         /* N */
    DJ_INFO_BITS_PER_SAMPLE = 20      /* N */
};
/* Tags of an MPEG file (DJ_INFO_TAG_KIND). */
enum DjTagKind {
    DJ_TAG_NONE = 0,
    DJ_TAG_ID3V1 = 1,
    DJ_TAG_ID3V1_1 = 2,
    DJ_TAG_ID3V2 = 3,
    DJ_TAG_ID3V2_AND_ID3V1 = 4,
    DJ_TAG_ID3V2_AND_ID3V1_1 = 5
};
/* Tag sources of djIsTagAvailable and djGetTagString (the text lists are 2, 3 and 4). */
enum DjTagSource {
    DJ_TAGS_ID3V1 = 0,
    DJ_TAGS_ID3V2 = 1,
    DJ_TAGS_HTTP_HEADERS = 2,         /* the ICY header lines of an internet stream */
    DJ_TAGS_STREAM_METADATA = 3,
    DJ_TAGS_OGG_COMMENTS = 4
};
/* Every function here: -1 unknown player, -20 no sound loaded (texts: *result). */
/* The kind of the loaded sound (DjFileKind); a CD track read into memory is 12. */
DJ_API int32_t djGetFileType(int16_t player);
/* Gathers the file's information: an MPEG file is scanned frame by frame and its tag markers
 * read, a wave file is opened by the wave reader (which may ask the message handler about a
 * damaged file: without a handler the answer is No), then the platform's tags are collected.
 * 0, or -6 when an MPEG or wave file cannot be analysed. Reads the whole MPEG file on this
 * thread. */
DJ_API int32_t djAnalyzeFile(int16_t player);
/* A number by index. MPEG (after djAnalyzeFile, else -6): 0 channels, 1 sample rate, 2 MPEG
 * version (1, 2, 0 for 2.5; -1 varying), 3 layer, 4 bitrate in bit/s (average when it
 * varies), 5 channel mode (0 stereo, 1 joint, 2 dual, 3 mono), 6 frame count, 7 tag kind (0
 * none, 1 ID3v1, 2 ID3v1.1, 3 ID3v2, 4 ID3v2+ID3v1, 5 ID3v2+ID3v1.1). Wave (after djAnalyzeFile,
 * else -6): 0 channels, 1 samples per second, 16 and 17 format tag, 18 average bytes per
 * second, 19 block alignment, 20 bits per sample. Other kinds: 0 channels, 1 sample rate.
 * -3 for an index the kind does not offer, -21 for an unknown kind. */
DJ_API int32_t djGetFileNumericInfo(int16_t player, int32_t index);
/* A text by index, copied into `buffer` (cleared first, at most bufferSize - 1 characters) and
 * `buffer` returned. MPEG: 8 title, 9 artist, 10 album, 11 year, 12 comment, 13 track, 14 genre
 * number, 15 genre name (ID3v1); null before djAnalyzeFile (internet streams excepted); another
 * index sets *result to -3 and returns an empty text. Wave: 17 the format's name and
 * description ("PCM; 44.100 kHz, 16 Bit, Stereo", separators from the user's locale); null
 * before djAnalyzeFile or for another index. Other kinds: an empty text. *result may be null. */
DJ_API char *djGetFileStringInfo(int16_t player, int32_t index, char *buffer, int32_t bufferSize, int32_t *result);
/* Extension: the sound as the platform decodes it, also for the formats the file kinds cannot
 * name: sample rate in Hz, channel count and the platform's channel type (DJ_PLATFORM_TYPE_*
 * for the formats of its own; the file kinds' types otherwise). Any pointer may be null.
 * 0, -1, -20, or -21 when the platform cannot describe the sound. */
enum {
    DJ_PLATFORM_TYPE_AIFF = 0x10006,     /* AIFF, AIFF-C */
    DJ_PLATFORM_TYPE_FLAC = 0x10007,     /* FLAC */
    DJ_PLATFORM_TYPE_EXTENDED = 0x10400  /* another format of the extended formats (AAC, Opus...) */
};
DJ_API int32_t djGetSoundFormat(int16_t player, int32_t *rate, int32_t *channels, uint32_t *platformType);
/* The number of the MPEG frame at the playing position (0 before djAnalyzeFile); -21 for a
 * sound of another kind, -100 when the position cannot be read. */
DJ_API int32_t djGetMp3CurrentFrame(int16_t player);
/* kind 0: 1 when the file has an ID3v1 tag; 1: 1 when djAnalyzeFile found an ID3v2 block;
 * 2, 3, 4: the number of ICY header lines, stream metadata texts, Ogg comments. 0 for another
 * kind, an unknown player or no sound. */
DJ_API int32_t djIsTagAvailable(int16_t player, int16_t kind);
/* Reads the ID3v1 block found by djIsTagAvailable(player, 0) into the texts of
 * djGetFileStringInfo. */
DJ_API void djAnalizeId3v1Tag(int16_t player);
/* Text `index` of list `kind` (2 ICY headers, 3 stream metadata, 4 Ogg comments); empty when
 * out of range. *result: 0, -1, -20, or -3 for another kind. Valid until the next call on
 * this thread. */
DJ_API char *djGetTagString(int16_t player, int16_t kind, int16_t index, int32_t *result);
/* Size of the ID3v2 block including its 10-byte header; 0 when there is none; -1. */
DJ_API int32_t djGetMp3Tag2Size(int16_t player);
/* The ID3v2 block (djGetMp3Tag2Size bytes), valid while the sound stays loaded; null when
 * there is none. *result: 0, or -1 for an unknown player. */
DJ_API uint8_t *djGetMp3Tag2Data(int16_t player, int32_t *result);

/* ---- Play lists ---- */

/* Every player has one play list of local paths, CD track paths ("d:\\Track05.cda") and
 * addresses. Item and position numbers count from 0. -1 for an unknown player. */
/* Empties the list and reads an M3U or PLS file (by the last three characters of the path; a
 * "file://" address is accepted). extendedInfo nonzero opens every item to read its duration
 * and ID3v1 texts (slower); it also applies to later djPlayListAddItem calls. 0, or -7 when the
 * file cannot be read, its kind is unknown or the path has 260 characters or more (the list
 * stays empty). Relative M3U lines are joined to the list's folder. */
DJ_API int16_t djPlayListLoad(int16_t player, const char *path, int16_t extendedInfo);
/* format 0 M3U, 1 PLS (whatever the extension). 0, or -8. */
DJ_API int16_t djPlayListSave(int16_t player, const char *path, int16_t format);
/* Inserts before item `position`; a position not below the count appends. 0, or -2 for a
 * negative position (or a list that already holds 32767 items). */
DJ_API int16_t djPlayListAddItem(int16_t player, const char *path, int16_t position);
/* Removes an item; -1 removes all. 0, or -3 for an item not below the count. */
DJ_API int16_t djPlayListRemoveItem(int16_t player, int16_t item);
/* Moves item `from` so that it stands before the item now at `to` (taken out first). 0, -9 for
 * `from`, -10 for `to` outside the list. */
DJ_API int16_t djPlayListMoveItem(int16_t player, int16_t from, int16_t to);
DJ_API int16_t djPlayListGetCount(int16_t player);
/* Text kinds of djPlayListGetItemString (new form). */
enum DjListText {
    DJ_LIST_PATH = 0,
    DJ_LIST_FILE_TITLE = 1,
    DJ_LIST_DURATION = 2,             /* "MM:SS:mmm", hours in front when there are any */
    DJ_LIST_DURATION_SHORT = 3        /* "MM:SS", hours in front when there are any */
};
/* Text kinds of djPlayListGetItemStringOld; 2 and 4..9 are reserved ("-1"). */
enum DjListTextOld {
    DJ_LIST_OLD_PATH = 0,
    DJ_LIST_OLD_FILE_TITLE = 1,
    DJ_LIST_OLD_SECONDS = 3,          /* the duration in whole seconds */
    DJ_LIST_OLD_TITLE = 10,
    DJ_LIST_OLD_ARTIST = 11,
    DJ_LIST_OLD_ALBUM = 12,
    DJ_LIST_OLD_YEAR = 13,
    DJ_LIST_OLD_COMMENT = 14,
    DJ_LIST_OLD_TRACK = 15,
    DJ_LIST_OLD_GENRE_NUMBER = 16,
    DJ_LIST_OLD_GENRE_NAME = 17,
    DJ_LIST_OLD_DURATION = 18,        /* as DJ_LIST_DURATION */
    DJ_LIST_OLD_DURATION_SHORT = 19   /* as DJ_LIST_DURATION_SHORT */
};
/* Item texts (DjListText, DjListTextOld), valid until the next call of the same function on
 * this thread; empty for an item or kind out of range. *result: 0 or -1 (may be null). */
DJ_API const char *djPlayListGetItemString(int16_t player, int16_t item, int16_t kind, int32_t *result);
DJ_API const char *djPlayListGetItemStringOld(int16_t player, int16_t item, int16_t kind, int32_t *result);
/* Start again at the first item after the last one. 0. */
DJ_API int16_t djPlayListSetLoop(int16_t player, int16_t loop);
/* Play in a random order (every item moves); rebuilds the order. 0. */
DJ_API int16_t djPlayListSetShuffle(int16_t player, int16_t shuffle);
/* Load items as mixing sounds (tempo, pitch, BPM available). 0. */
DJ_API int16_t djPlayListSetForMixing(int16_t player, uint8_t forMixing);
/* Execution: loads and plays the next item (event 11, then 1); items that cannot be loaded are
 * passed over, each tried once; passing the end raises event 10 and, with loop on, starts
 * again at the first item. When an item ends by itself the next one follows.
 * These four return -100 while the player's sound comes from a fader's automatic mix. */
/* Starts executing; restart nonzero (or nothing played yet) begins at the start of the play
 * order. 0. */
DJ_API int16_t djPlayListExecute(int16_t player, int16_t restart);
/* Stops the player and plays the item at `position` of the play order. 0, or -3. */
DJ_API int16_t djPlayListExecAt(int16_t player, int16_t position);
/* Stops the player and plays the next item, after the last one the first (loop or not). 0, or
 * -13 while the player's internet stream is stalled. */
DJ_API int16_t djPlayListExecNext(int16_t player);
/* Stops the player and plays the previous item (the first one at the start). 0, or -13. */
DJ_API int16_t djPlayListExecPrev(int16_t player);

/* ---- CD drives and tracks ---- */

/* CD drives are listed by djInit: system drives, then the drives of VELMOR_CD_IMAGES (cue/bin
 * or toc images), numbered from 0 and named by the letters d, e, f ... in that order. A drive's
 * status (djGetCdStatus) is the one the engine's CD watcher last reported with DJ_EVENT_CD_STATUS:
 * -1 before its first round (about a second after djInit), 0 tray open, 1 no disc, 2 disc,
 * 3 disc being read by the engine. Functions marked "needs a disc" answer DJ_ERR_NO_DISC unless
 * the status is 2. An unknown drive is DJ_ERR_NO_CD_DRIVE. Texts stay valid until the next call
 * of the same function on this thread; *result may be null. */
DJ_API int32_t djGetCdDrivesCount(void);
DJ_API const char *djGetCdDriveDesc(int16_t drive, int32_t *result);
/* The drive letter as a one-letter lower-case text ("d"). */
DJ_API const char *djGetCdDriveLetter(int16_t drive, int32_t *result);
/* Action 0 opens the tray, 1 closes it: 0 whatever the drive does, or DJ_ERR_CD_ACTION. */
DJ_API int16_t djPerformActionOnCd(int16_t drive, int16_t action);
DJ_API int16_t djGetCdStatus(int16_t drive);
/* Needs a disc. Kind 0 CD-TEXT ("NAME=value" entries, each ended by a NUL, the list by a second
 * NUL: TITLE, PERFORMER, TITLE1 ...), 1 CDDB disc id (8 hex digits), 2 CDDB query text ("id
 * tracks offsets... seconds"), 3 UPC/EAN. *result 0, DJ_ERR_CD_ID_KIND, or the platform's error
 * when the disc has no such text; the text is empty on failure. */
DJ_API const char *djGetCdIdentification(int16_t drive, int16_t kind, int32_t *result);
/* Needs a disc. The number of tracks. */
DJ_API int16_t djGetCdNumTracks(int16_t drive);
/* Needs a disc. Track `track` (from 1) in whole seconds; DJ_ERR_NO_CD_TRACK out of range. */
DJ_API int32_t djGetCdTrackDuration(int16_t drive, int16_t track);
/* Needs a disc. The track path, "d:\Track05.cda" for track 5 of drive d: the loaders and play
 * lists read such a path (drive letter of a CD drive in either case, ':', '\' or '/', the track
 * number in the two characters before the last '.') as that track; no file of that name exists.
 * *result 0, DJ_ERR_NO_CD_TRACK; the text is empty on failure. */
DJ_API const char *djGetCdTrackPathname(int16_t drive, int16_t track, int32_t *result);
/* Loads a track (from 1) as a plain / mixing sound: a worker of the player copies it into a
 * wave image in memory and the sound is loaded from that image as soon as about a second of
 * it is there (a shorter track once all of it is), so it plays while the copy goes on. The drive
 * reports status 3 meanwhile; the copy ends with DJ_EVENT_LOADER_DONE (data 0) when the track is
 * in memory, when the tray is opened or when the player loads or closes another sound. The
 * sound's name is "memory file" and its kind DJ_FILE_CD_AUDIO. 0, or DJ_ERR_NO_PLAYER,
 * DJ_ERR_NO_CD_DRIVE, DJ_ERR_NO_DISC (also when the copy ended before the image was ready),
 * DJ_ERR_NO_CD_TRACK, DJ_ERR_NOT_AUDIO, DJ_ERR_DRIVE_IN_USE (another copy reads the drive),
 * DJ_ERR_MEMORY, or the memory loader's code. */
DJ_API int16_t djLoadTrackFromCd(int16_t player, int16_t drive, int16_t track);
DJ_API int16_t djLoadTrackFromCdForMixing(int16_t player, int16_t drive, int16_t track);
/* Appends one play-list item per track of the disc (its track path); nothing is removed first.
 * 0, DJ_ERR_NO_PLAYER, DJ_ERR_NO_CD_DRIVE, DJ_ERR_NO_DISC, or a track path's code (the items
 * added before it stay). */
DJ_API int16_t djPlayListLoadFromCd(int16_t player, int16_t drive);

/* ---- BPM ---- */

/* Detects the tempo of the player's sound (loaded for mixing) on a worker over a decoding stream
 * of its own: from the playing position (at least 10 s in) for 30 s, within the BPM range of the
 * player's fader if it has one. The result arrives as DJ_EVENT_BPM, translated to the player's
 * current rate. 0 started, -1 unknown player, -24 not loaded for mixing (or no sound), -100 a
 * detection runs already for the player. */
DJ_API int32_t djAnalyseSoundBPM(int16_t player);
/* Automatic detection after every mixing load and every tempo or rate change: on (non-zero, the
 * start value) or off. Returns the value given. */
DJ_API int32_t djSetAutomaticBPM(int32_t on);

/* ---- Faders ---- */

/* A fader cross-fades two players: the incoming one starts at the cue position and fades in,
 * the outgoing one fades out (or brakes to a standstill) and stops. In two-player mode (0) a mix
 * starts on request or when the incoming sound reaches its mix point (mixTime before its end);
 * in play-list mode (1) every mix loads the next item of the other player's play list, so the
 * lists play on without end. Events: 21 for the outgoing player at the mix start; 22, 1, a run
 * of 20 (volume) and 23 for the incoming one; 24, a run of 20 (or the brake), 25 and 0 for the
 * outgoing one. */
/* Appends a fader with the default FaderConfig; `playerBase` is added to the player arguments
 * of djFaderInit. Returns 0; the new fader's number is its position among the faders. */
DJ_API int16_t djAddFader(int16_t id, int16_t playerBase);
/* Attaches players base+a and base+b in `mode`: -1 a or b is no player number, -31 a = b,
 * -3 mode not 0 or 1, -100 no such fader or player; mode 1: -43 / -44 a play list is empty,
 * -45 a list has no item longer than the total mixing time plus the mix time (the mode stays
 * stored). Players held before are stopped. 0. */
DJ_API int16_t djFaderInit(int16_t fader, int16_t mode, int16_t a, int16_t b);
/* Detaches both players (their play lists advance by themselves again, list mode 1). 0, or -100
 * for no such fader or a fader without players. Sounds and armed fades are left alone. */
DJ_API int16_t djFaderExit(int16_t fader);
/* Starts a mix now: -100 no such fader (or a mix of this fader is being started at this very
 * moment), -32 not initialised or a player in no fit state, -43 / -44 empty play list, -46 both
 * players are playing (two-player mode). 0; DJ_EVENT_MIX_STARTED has been raised by then. */
DJ_API int16_t djStartManualFading(int16_t fader);
/* The fader's live configuration (written values act at their next use), or null. */
DJ_API FaderConfig *djGetFaderConfig(int16_t fader);
/* Copies 48 bytes over the fader's configuration (the graph is not redrawn). 0, -100 no such
 * fader, -3 null record. */
DJ_API int32_t djSetFaderConfig(int16_t fader, const FaderConfig *config);
/* The longer of fadeOutDelay + fadeOutLength and fadeInDelay + fadeInLength (a disabled fade
 * counts 1 ms) in ms: 6000 with the defaults; -100 for no such fader. */
DJ_API int32_t djGetTotalMixingTime(int16_t fader);

/* ---- Visual feedback ---- */

/* Live displays of a player's sound drawn by the engine into a caller's window (an X11 window
 * id, or a memory window of djCreateMemoryWindow); the fader graph belongs to a fader. A player
 * has at most one display of each kind 0 to 3, kept until the engine shuts down. Displays are
 * created hidden. While shown, the VU meter, spectrum and oscilloscope of every playing player
 * are redrawn every 50 ms (which also raises DJ_EVENT_LEVELS for each playing player), the
 * waveform on each round of the engine's poll thread. Stopping a player clears its displays to
 * their background; a paused player's displays keep their last picture. A display whose window
 * is null or gone is skipped. Colours are COLORREF values; a window's size is taken when its
 * display is built (created, given a window, or given a record). */
enum DjFeedbackKind {
    DJ_FEEDBACK_VU_METER = 0,      /* VuMeterConfig */
    DJ_FEEDBACK_SPECTRUM = 1,      /* SpectrumConfig: 64 bands of a 2048-point FFT */
    DJ_FEEDBACK_OSCILLOSCOPE = 2,  /* OscilloscopeConfig: at most 512 columns are drawn */
    DJ_FEEDBACK_WAVEFORM = 3,      /* WaveformConfig */
    DJ_FEEDBACK_FADER_GRAPH = 4    /* FaderGraphConfig; the owner is a fader number */
};
/* Creates a display (window may be 0 and given later). Kinds 0..3: -1 unknown player, -29 the
 * player has that kind already, else 0; the first call for a player starts the 50 ms refresh.
 * Another kind: 0, nothing created. Kind 4: -100 unknown fader or graph already there, else 0. */
DJ_API int32_t djCreateFeedback(int16_t owner, int16_t kind, uint32_t window);
/* Shows (show non-zero: cleared to the background at once) or hides (the picture stays) a
 * display. -1 unknown player (-100 unknown fader for kind 4); 0 otherwise, also when the display
 * does not exist. */
DJ_API int32_t djShowFeedback(int16_t owner, int16_t kind, uint8_t show);
/* Gives the player's display of that kind a new window and rebuilds it at the window's size
 * now; kind 4: the graph of the fader the player is attached to. -1 unknown player, else 0. */
DJ_API int32_t djSetFeedbackHwnd(int16_t player, int16_t kind, uint32_t window);
/* The display's live record (layouts above), or null when the owner or display does not exist.
 * Fields a refresh reads (VU mode, oscilloscope mode and pen width, waveform speed) act at once
 * when written through the pointer; colours, bar width and show-peak only at the next rebuild. */
DJ_API void *djGetConfigFeedback(int16_t owner, int16_t kind);
/* Copies a record of the display's layout over the display's own and rebuilds it; a display
 * without a window ignores the record. -1 unknown player (-100 unknown fader for kind 4),
 * -3 for a null record, else 0. */
DJ_API int32_t djSetConfigFeedback(int16_t owner, int16_t kind, const void *config);
/* The waveform's zoom (20..200): -1 unknown player, -30 no waveform display. */
DJ_API int16_t djGetWaveformZoom(int16_t player);
/* -1 unknown player, -3 zoom outside 20..200, else 0 (also without a waveform display). At zoom
 * 200 the trace fills the window's height. */
DJ_API int32_t djSetWaveformZoom(int16_t player, int16_t zoom);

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

/* ---- Triggers ---- */

/* A trigger `id` at `position` in the player's position unit (percent: 0..100): when playback
 * reaches it, event DJ_EVENT_TRIGGER with data = id, once until re-armed (by a load, a stop that
 * rewinds, or a move back before it). -3 position out of range, -33 the id, percentage or time
 * is already taken (two time triggers at different times may coexist), -100 unknown unit. May
 * be added while no sound is loaded. */
DJ_API int32_t djAddTrigger(int16_t player, int16_t id, int32_t position);
/* -20 no sound loaded, -34 no trigger with that id. */
DJ_API int32_t djRemoveTrigger(int16_t player, int16_t id);

/* ---- Effects and equalizer ---- */

/* Effect types: 0 chorus, 1 compressor, 2 distortion, 3 echo, 4 flanger, 5 gargle, 6 I3DL2
 * reverb, 7 parametric equalizer, 8 reverb. Parameter blocks (28, 24, 20, 20, 28, 8, 48, 12 and
 * 16 bytes) are the platform's and pass through unchanged. A type outside 0..8 is refused (-3)
 * before the player is looked at; -20 no sound loaded. */
DJ_API uint8_t djIsWmaAvailable(void);
/* 1 when the player's output supports EAX environments / the full effect set, else 0. */
DJ_API uint8_t djIsEaxAvailable(int16_t player);
DJ_API uint8_t djIsDX8Available(int16_t player);
/* 1 on, 0 off. */
DJ_API int16_t djGetDirectXEffect(int16_t player, int16_t type);
/* Switches an effect on (anew, with the parameters last set through the engine when it was
 * already on) or off. */
DJ_API int16_t djSetDirectXEffect(int16_t player, int16_t type, uint8_t enable);
/* The effect's parameters; an effect that is off gives the platform's defaults and stays off. */
DJ_API int16_t djGetDirectXEffectParameters(int16_t player, int16_t type, void *parameters);
/* Kept in the player and applied; -12 when the effect is off. */
DJ_API int16_t djSetDirectXEffectParameters(int16_t player, int16_t type, const void *parameters);
/* The output device's environment, 0..25, or -1 for none; it is heard on every player of the
 * device. -3 out of range. */
DJ_API int16_t djSetEAXEffect(int16_t player, int16_t preset);
/* Band 0..49 at 80..16000 Hz, 1..36 semitones wide, gain 0 dB (or -15..15 dB), on or off;
 * setting a band on again replaces it. -3 out of range. */
DJ_API int16_t djSetEqualizerBand(int16_t player, int16_t band, uint32_t frequency, int16_t bandwidth, uint8_t enable);
DJ_API int16_t djSetEqualizerBandAndGain(int16_t player, int16_t band, uint32_t frequency, int16_t bandwidth,
                                         int16_t gain, uint8_t enable);
/* The band's gain becomes -gain: +6 lowers it by 6 dB. -28 when the band is off. */
DJ_API int16_t djSetEqualizerBandGain(int16_t player, int16_t band, int16_t gain);

/* ---- Inputs and recorders ---- */

/* Input devices are listed by djInit (virtual inputs first, then the host's capture devices);
 * input, channel (line) and recorder numbers count from 0. Every input function answers -49 for
 * an input that djInitInputs has not initialised. */
/* Initialises every listed input device and lists its lines (once per djInit). */
DJ_API void djInitInputs(void);
DJ_API int16_t djGetInputsCount(void);
/* The input's description; *error (may be null) receives 0, or -49 with an empty text. */
DJ_API const char *djGetInputDesc(int16_t input, int32_t *error);
/* Number of the input's lines, or -49. */
DJ_API int16_t djGetInputChannelsCount(int16_t input);
/* The line's name; *error receives 0, -49, or -50 with an empty text for a line outside the list. */
DJ_API const char *djGetInputChannelDesc(int16_t input, int16_t channel, int32_t *error);
/* The first switched-on line, -100 when every line is off, or -49. */
DJ_API int16_t djGetInputChannelDefault(int16_t input);
/* Switches the line on (whether others go off is the device's affair): 0, -49 or -50. */
DJ_API int16_t djSetInputChannelDefault(int16_t input, int16_t channel);
/* The line's level 0..100, -49, -50, or the result code of a failed read. */
DJ_API int16_t djGetInputChannelLevel(int16_t input, int16_t channel);
/* Sets the line's level (0..100, passed to the device unchecked): 0, -49, -50, or the result
 * code of the refusal. */
DJ_API int16_t djSetInputChannelLevel(int16_t input, int16_t channel, int16_t level);
/* A recorder on the input: its number, -49, or -22 for an input that is not available. Starts
 * the poll thread, which raises DJ_EVENT_LEVELS with the recorder's number every round while it
 * records. */
DJ_API int16_t djAddRecorder(int16_t input);
/* The recorder's next recording uses `input`: 0, -51 no such recorder, -49, -22. */
DJ_API int16_t djRecorderChangeInput(int16_t recorder, int16_t input);
/* Records from the recorder's input at 44100 Hz in stereo (a recording in progress is stopped
 * first): 0, -51, or the result code of the failed start. */
DJ_API int16_t djRecorderStart(int16_t recorder);
/* Ends the recording (nothing when none runs): 0 or -51. No level event of it follows. */
DJ_API int16_t djRecorderStop(int16_t recorder);

/* ---- Output change and sound-card mixers ---- */

/* Moves the player's sound to another initialised output, keeping its position and state
 * (playing, paused or stopped); raises DJ_EVENT_OUTPUT_CHANGED. 0, 1 when the player already
 * plays there, -1 no such player, -22 no such output or not initialised, or the loader's result
 * code when the sound could not be loaded on the new output. */
DJ_API int16_t djChangeOutputDevice(int16_t player, int16_t output);
/* Rebuilds the mixer list (also done when the library is loaded): one mixer per sound card, and
 * the default device's when it is a sound server with a master volume. The number of mixers, or
 * -100 when one cannot be opened. */
DJ_API int16_t djEnumMixerDevices(void);
/* Mixers with a wave-out line; the mixer numbers below count these from 0. */
DJ_API int16_t djGetMixersCount(void);
/* The mixer's name, valid until the next djEnumMixerDevices; *error receives 0, or -3 with an
 * empty text. */
DJ_API const char *djGetMixerDesc(int16_t mixer, int32_t *error);
/* Volume in percent of line 0 (master) or 1 (wave): -11 no such mixer, -3 another line, -100
 * when the line cannot be reached. */
DJ_API int16_t djGetMixerVolume(int16_t mixer, int16_t line);
/* Sets a line's volume (percent 0..100): 0, -11, -3, or -100 when the line cannot be reached. */
DJ_API int16_t djSetMixerVolume(int16_t mixer, int16_t line, int16_t percent);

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
