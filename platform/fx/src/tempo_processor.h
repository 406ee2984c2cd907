// The stretcher of a tempo stream: pulls source frames from an upstream reader, changes tempo,
// rate and pitch, and knows which source frame every output frame plays.
//
// Tempo t, rate r and pitch p give a speed of t x r source frames per output frame and a pitch
// factor of r x p. At normal speed (tempo 0, pitch 0, the source's own rate) the source passes
// straight through, untouched. Otherwise a stretch back end makes the sound, the standard one
// or the high-quality one as the controls choose. Moving from one
// route to another (straight through, or a back end that cannot take the change live) starts
// the new route again from the source frame being heard and crossfades into it, so the move
// neither clicks nor skips.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame_reader.h"
#include "position_map.h"
#include "rewindable_reader.h"
#include "stretch_backend.h"
#include "tempo_settings.h"

namespace velmor::platform::fx {

// Thread contract: `read` and `restart` on one thread at a time (the render thread);
// `sourceFrameAt` on any thread; the controls are changed through `TempoControls` from any
// thread and read once per block, so a change reaches the output within one block plus what
// the stretcher holds.
class TempoProcessor {
public:
    TempoProcessor(FrameReader &upstream, uint32_t sampleRate, uint32_t channels, const TempoControls &controls);
    ~TempoProcessor();
    // Whether the stretcher takes sound of this many channels.
    static bool canStretch(uint32_t channels);
    TempoProcessor(const TempoProcessor &) = delete;
    TempoProcessor &operator=(const TempoProcessor &) = delete;

    // Fills up to `frames` output frames; returns the frames written, 0 at the end (after the
    // last source frame has been played out), -1 when the upstream failed before any output.
    int64_t read(float *out, int64_t frames);

    // The upstream now stands at `sourceFrame` (after a seek): drops what the stretcher holds
    // and starts over from there, with the current controls. With `fade`, the new sound fades
    // in, so that a jump in what was already output does not click.
    void restart(uint64_t sourceFrame, bool fade = true);

    // The output from `outputFrame` on (counted since the last restart, at most what was
    // delivered) is dropped and made again with the current controls from the source frame it
    // played; the count of output frames and the positions before it stay. False when that
    // source frame is no longer kept: the caller moves the upstream there and calls takeBackTo.
    bool takeBack(uint64_t outputFrame);
    // As takeBack, the upstream now standing at `sourceFrame`, the frame output frame
    // `outputFrame` played.
    void takeBackTo(uint64_t outputFrame, uint64_t sourceFrame);

    // Source frame heard at output frame `outputFrame`, counted since the last restart.
    uint64_t sourceFrameAt(uint64_t outputFrame) const { return positions_.sourceFrameAt(outputFrame); }

private:
    struct Route {
        bool direct = true;      // the source passes straight through
        uint32_t quality = 0;    // which back end, when not direct
        StretchRatios ratios;
    };

    Route routeOfControls(bool *standstill) const;
    void applyControls();
    void startRoute(const Route &route, bool changing);
    void rebuild(const Route &route, bool crossfade, bool changing);
    // Goes on from output frame `outputFrame`, which plays `sourceFrame` (the next frame read).
    void resumeAt(uint64_t outputFrame, uint64_t sourceFrame);
    StretchBackend &backend(uint32_t quality);
    int64_t produce(float *out, int64_t frames);
    int64_t produceDirect(float *out, int64_t frames);
    int64_t produceStretched(float *out, int64_t frames);
    int64_t produceStandstill(float *out, int64_t frames);
    void feed();
    void readEnded(int64_t got);
    int64_t remainingAtEnd() const;
    void crossfade(float *out, int64_t frames);
    void fadeIn(float *out, int64_t frames);

    const uint32_t sampleRate_;
    const uint32_t channels_;
    const TempoControls &controls_;
    RewindableReader source_;
    std::unique_ptr<StretchBackend> backends_[2];  // standard, high quality; made when first needed
    StretchBackend *active_ = nullptr;
    Route route_;
    PositionMap positions_;
    std::vector<float> block_;        // source frames on their way into the back end

    uint32_t appliedGeneration_ = 0;
    bool standstill_ = false;         // rate too low to be heard: silence, the source waits
    double idealOutput_ = 0.0;        // output frames the fed source frames are worth
    uint64_t emitted_ = 0;            // output frames delivered since the restart
    bool sourceEnded_ = false;        // upstream ended (or failed): padding goes in from now on
    bool failed_ = false;             // upstream reported an error
    int64_t fadeInLeft_ = 0;
    const int64_t fadeInLength_;
    std::vector<float> crossfade_;    // the old route's sound, faded out under the new one
    std::vector<float> crossfadeScratch_;
    int64_t crossfadeAt_ = 0, crossfadeLength_ = 0;
};

}  // namespace velmor::platform::fx
