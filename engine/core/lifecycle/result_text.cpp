// Export: the text of a result code (an extension for callers' messages).
#include <algorithm>
#include <array>
#include <utility>

#include "dj_api.h"

namespace {

// The declared size, 56, matches the entries listed, so a new code needs a larger size. Each text
// is a string literal, so the returned pointer stays valid for the program's life.
constexpr std::array<std::pair<int32_t, const char *>, 56> kResultTexts{{
    {DJ_OK, "success"},
    {DJ_ERR_NO_PLAYER, "unknown player, or its output device could not be selected"},
    {DJ_ERR_MEMORY, "out of memory, or a file could not be created"},
    {DJ_ERR_RANGE, "argument out of range"},
    {DJ_ERR_DEVICE, "invalid or uninitialised output device"},
    {DJ_ERR_FILE, "the file cannot be opened or is not supported"},
    {DJ_ERR_LIST_LOAD, "the play list cannot be loaded"},
    {DJ_ERR_LIST_SAVE, "the play list cannot be saved"},
    {DJ_ERR_LIST_ITEM, "play-list item number out of range"},
    {DJ_ERR_LIST_DEST, "play-list destination number out of range"},
    {DJ_ERR_NO_MIXER, "no such sound-card mixer"},
    {DJ_ERR_FX_INACTIVE, "the effect is not active on the player"},
    {DJ_ERR_STALLED, "the player's internet stream is stalled"},
    {DJ_ERR_ALREADY, "the output device is already initialised"},
    {DJ_ERR_NO_INTERNET, "no internet connection"},
    {DJ_ERR_TIMEOUT, "connection timed out"},
    {DJ_ERR_NO_EAX, "the output has no EAX support"},
    {DJ_ERR_NO_FX, "effects are not enabled on the channel"},
    {DJ_ERR_DX, "the required effects interface is not available"},
    {DJ_ERR_NO_SOUND, "no sound loaded"},
    {DJ_ERR_FORMAT, "unsupported sample format"},
    {DJ_ERR_DRIVER, "no such output, or it could not be initialised"},
    {DJ_ERR_TEMPO_STREAM, "the tempo stream could not be created"},
    {DJ_ERR_NOT_MIXING, "the sound is not loaded for mixing"},
    {DJ_ERR_TEMPO, "the tempo could not be set"},
    {DJ_ERR_RATE, "the rate could not be set"},
    {DJ_ERR_PITCH, "the pitch could not be set"},
    {DJ_ERR_EQ_INACTIVE, "the equalizer band is not active"},
    {DJ_ERR_FEEDBACK_EXISTS, "a visual feedback of that kind already exists"},
    {DJ_ERR_NO_FEEDBACK, "the visual feedback does not exist"},
    {DJ_ERR_SAME_PLAYER, "both fader players are the same player"},
    {DJ_ERR_FADER_STATE, "the fader cannot start in the present state"},
    {DJ_ERR_TRIGGER_EXISTS, "a trigger with that number or position already exists"},
    {DJ_ERR_NO_TRIGGER, "no such trigger"},
    {DJ_ERR_NO_CD_DRIVE, "no such CD drive"},
    {DJ_ERR_NO_DISC, "no disc in the CD drive"},
    {DJ_ERR_NO_CD_TRACK, "no such CD track"},
    {DJ_ERR_CD_ACTION, "unknown CD action"},
    {DJ_ERR_CD_ID_KIND, "unknown kind of CD identification"},
    {DJ_ERR_NOT_AVAILABLE, "the requested data is not available"},
    {DJ_ERR_NOT_AUDIO, "the CD track is not an audio track"},
    {DJ_ERR_DRIVE_IN_USE, "the CD drive is already in use"},
    {DJ_ERR_LIST1_EMPTY, "the first fader player's play list is empty"},
    {DJ_ERR_LIST2_EMPTY, "the second fader player's play list is empty"},
    {DJ_ERR_NO_LONG_ITEM, "no item long enough for the mixing time"},
    {DJ_ERR_BOTH_PLAYING, "both fader players are playing"},
    {DJ_ERR_TOO_SHORT, "the sound is shorter than its fader's total mixing time"},
    {DJ_ERR_LATENCY_UNKNOWN, "the output device's latency is unknown"},
    {DJ_ERR_NO_INPUT, "no such input device"},
    {DJ_ERR_NO_INPUT_CHANNEL, "no such input channel, or it cannot be selected"},
    {DJ_ERR_NO_RECORDER, "no such recorder"},
    {DJ_ERR_EXPORT_RUNNING, "an export of the player's sound is already running"},
    {DJ_ERR_WRITE, "the file cannot be created or written"},
    {DJ_ERR_CANCELLED, "cancelled"},
    {DJ_ERR_EXTENDED_OFF, "modules and CD tracks are switched off"},
    {DJ_ERR_OTHER, "the audio platform refused the request"},
}};

}  // namespace

// A lookup in a constant table: nothing can throw, so no guard is needed.
DJ_API const char *djGetErrorText(int32_t code) {
    // A linear scan of the unsorted table: when a code is listed twice, the first entry wins.
    const auto *found = std::find_if(kResultTexts.begin(), kResultTexts.end(),
                                     [code](const auto &entry) { return entry.first == code; });
    // A code not in the table gets a fixed text instead of null, so callers can print the answer
    // without a check.
    return found != kResultTexts.end() ? found->second : "unknown result code";
}
