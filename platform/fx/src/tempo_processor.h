// The stretcher of a tempo stream: pulls source frames from an upstream reader, changes tempo,
// rate and pitch, and knows which source frame every output frame plays.
//
// Two stages in a fixed order: SoundTouch changes the duration only (its own rate stays at 1,
// so its internal order never switches, which would click), then libsamplerate resamples by
// rate x pitch, gliding between ratios when they change. Tempo t, rate r and pitch p give a
// stretch of t / p and a resampling of r x p: speed t x r, pitch r x p.
#pragma once

#include <cstdint>
#include <vector>

#include <SoundTouch.h>
#include <samplerate.h>

#include "position_map.h"
#include "tempo_settings.h"

namespace velmor::platform::fx {

// Where the source frames come from (a decoding channel, or a generated signal in tests).
class FrameReader {
public:
    virtual ~FrameReader() = default;
    // Interleaved float frames; returns frames read, 0 at the end, -1 on an error.
    virtual int64_t read(float *out, int64_t frames) = 0;
};

// Thread contract: `read` and `restart` on one thread at a time (the render thread);
// `sourceFrameAt` on any thread; the controls are changed through `TempoControls` from any
// thread and read once per block, so a change reaches the output within one block plus what
// the stretcher holds.
class TempoProcessor {
public:
    TempoProcessor(FrameReader &upstream, uint32_t sampleRate, uint32_t channels, const TempoControls &controls);

    // Fills up to `frames` output frames; returns the frames written, 0 at the end (after the
    // last source frame has been played out), -1 when the upstream failed before any output.
    int64_t read(float *out, int64_t frames);

    // The upstream now stands at `sourceFrame` (after a seek): drops what the stretcher holds
    // and starts over from there, fading in so that the jump does not click.
    void restart(uint64_t sourceFrame);

    // Source frame heard at output frame `outputFrame`, counted since the last restart.
    uint64_t sourceFrameAt(uint64_t outputFrame) const { return positions_.sourceFrameAt(outputFrame); }

    ~TempoProcessor();
    TempoProcessor(const TempoProcessor &) = delete;
    TempoProcessor &operator=(const TempoProcessor &) = delete;

private:
    void applyControls();
    void feedStretcher();             // one source block in; past the source's end, the padding
    void feedPadding();
    void keepTail(const float *frames, int64_t count);
    void refillStretched();            // stretcher output into the resampler's input, or feed it
    int64_t resample(float *out, int64_t frames);  // frames made, -1 when the resampler failed
    int64_t remainingAtEnd() const;
    void fadeIn(float *out, int64_t frames);

    FrameReader &upstream_;
    const uint32_t channels_;
    const TempoControls &controls_;
    soundtouch::SoundTouch stretcher_;
    SRC_STATE *resampler_ = nullptr;
    PositionMap positions_;
    std::vector<float> block_;        // source frames on their way into the stretcher
    std::vector<float> stretched_;    // stretcher output on its way into the resampler
    int64_t stretchedBegin_ = 0, stretchedEnd_ = 0;

    // The last source frames, played back and forth past the end of the source: the
    // stretcher needs input beyond the last frame to finish it, and silence there would
    // leave holes in the last few windows.
    std::vector<float> tail_;
    int64_t tailNext_ = 0, tailFill_ = 0;  // ring write index and frames held
    int64_t paddingStep_ = 0;

    uint32_t appliedGeneration_ = 0;
    double ratio_ = 1.0;              // source frames per output frame
    double resampleRatio_ = 1.0;      // resampler output frames per input frame
    bool standstill_ = false;         // rate too low to be heard: silence, the source waits
    uint64_t sourceFrame_ = 0;        // next source frame to feed
    double idealOutput_ = 0.0;        // output frames the fed source frames are worth
    uint64_t emitted_ = 0;            // output frames delivered since the restart
    bool sourceEnded_ = false;        // upstream ended (or failed): padding goes in from now on
    bool failed_ = false;             // upstream reported an error
    int64_t fadeInLeft_ = 0;
    int64_t fadeInLength_ = 0;
};

}  // namespace velmor::platform::fx
