// The sound an export writes: the player's file opened once more as a decoding stream under a
// decoding tempo stream of its own (never the playing channel), with the player's tempo, rate,
// pitch and stretch quality, positioned at the section's start, and read out as 2-channel
// float frames with the player's volume and balance applied as the output mixer applies them.
//
// Thread contract: made on any thread, then used by one thread at a time (the export worker);
// no engine lock is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::engine {

// What an export takes from the player when it starts.
struct ExportSettings {
    std::string source;             // the sound's file
    bool stretched = false;         // the sound plays through a tempo stream: the values below apply
    float tempoPercent = -100.0f;   // as the player keeps them (-100 / -1 / -100 = none set)
    float ratePercent = -1.0f;
    float pitchSemitones = -100.0f;
    int16_t stretchQuality = 0;
    float volumePercent = 100.0f;   // values above 100 play at full volume
    int16_t balance = 0;            // -50 (left) .. 50 (right)
    int32_t fromMs = 0;             // the section, in ms of the sound's own time
    int32_t toMs = 0;               // 0 or negative: to the end
};

class ExportStream {
public:
    ExportStream() = default;
    ~ExportStream();
    ExportStream(const ExportStream &) = delete;
    ExportStream &operator=(const ExportStream &) = delete;

    // Opens the file and prepares the section: 0, DJ_ERR_FILE (cannot be decoded),
    // DJ_ERR_TEMPO_STREAM, DJ_ERR_TEMPO (the values are refused) or DJ_ERR_RANGE (the section
    // starts at or beyond the end).
    int32_t open(const ExportSettings &settings);

    uint32_t sampleRate() const { return rate_; }
    // The frames the section lasts at the export's speed.
    uint64_t totalFrames() const { return total_; }
    // Up to `frames` stereo frames into `out` (2 * frames floats); 0 at the section's end, -1
    // when the platform fails.
    int64_t read(float *out, uint32_t frames);

private:
    void applyGains(const ExportSettings &settings);

    uint32_t tempo_ = 0;            // the decoding tempo stream (it frees its source)
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    uint64_t total_ = 0;
    uint64_t done_ = 0;
    float gainLeft_ = 1.0f, gainRight_ = 1.0f;
    std::vector<int16_t> pcm_;
};

}  // namespace velmor::engine
