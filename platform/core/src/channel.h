// A channel: one Source played on a device (through a ring filled by the decoder thread) or
// pulled by a caller (a decoding channel).
//
// Thread contract:
//  - `sourceMutex_` guards the Source, the ring's producer side and the decode position of
//    decoding channels. The decoder thread (fill), pulling callers (readDecoded) and control
//    operations (setPosition) take it; the mixer never does.
//  - `controlMutex_` serialises control operations (play, stop, pause, setPosition, flags).
//  - The consumer side (ring read index, interpolator, position counters, history writes) is
//    owned by the device's mixer while the channel plays; a control operation takes it over by
//    leaving the playing state and waiting for the mixer to be quiescent.
//  - A cut (stop, pause, seek) of a playing channel first asks the mixer for a short fade-out
//    (`fadeOutRequested_`), waits a bounded time for `fadeOutDone_`, then takes over as above.
//  - Attributes and syncs have their own short locks.
//  - A change of the sound while the channel is heard replaces the ring's frames from a cut
//    point on; the mixer and the producer agree that point through `gate_` (see
//    channel_replace.cpp), so neither ever waits for the other. A seek while heard is made the
//    same way (channel_move.cpp).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "attributes.h"
#include "dsp/effect_chain.h"
#include "heard_positions.h"
#include "history.h"
#include "spsc.h"
#include "sync_event.h"
#include "velmor/source.h"

namespace velmor::platform {

class Device;

// What a render pass tells each channel.
struct MixContext {
    uint32_t rate;         // device rate
    uint64_t clockStart;   // device clock at the first frame of the block
    uint64_t clockEnd;     // ... after the last
    SpscQueue<SyncEvent, 1024> *events;
};

enum class PlayState : uint8_t { Stopped, Playing, Paused };

struct Sync {
    VpHandle handle;
    uint32_t type;
    bool once;
    VpSyncProc *proc;
    void *user;
};

class Channel {
public:
    Channel(VpHandle handle, std::unique_ptr<Source> source, uint32_t flags, std::shared_ptr<Device> device);
    ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    VpHandle handle() const { return handle_; }
    bool decoding() const { return !device_; }
    const std::shared_ptr<Device> &device() const { return device_; }
    Source *source() const { return source_.get(); }
    uint32_t rate() const { return rate_; }
    // Frames per second of what the producer makes, the effects process and the ring holds: the
    // device's when the source is converted to it, else the source's own.
    uint32_t ringRate() const { return ringRate_; }
    uint32_t channels() const { return channels_; }
    uint32_t type() const { return type_; }
    uint32_t flags() const { return flags_.load(); }
    uint32_t bytesPerFrame() const { return channels_ * 2; }
    // Length of the fade-out that ends a cut sound and of the fade-in where sound goes on after
    // a cut (a seek while playing, a resume).
    static constexpr uint32_t fadeFrames(uint32_t deviceRate) { return std::max<uint32_t>(1, deviceRate * 5 / 1000); }

    // Control (caller threads). Failures return a VP_ERROR_* code, success VP_OK.
    int32_t play(bool restart);
    int32_t stop();
    int32_t pause();
    int32_t setPosition(uint64_t frame);
    void setFlags(uint32_t flags);
    // See dropUnheard in velmor/source.h: the source's sound changed.
    void dropUnheard();
    // A decoding channel goes on from `frame` of the timeline its reads counted since its last
    // move (see takeBackDecodingChannel in velmor/source.h). VP_OK or VP_ERROR_*.
    int32_t takeBackDecoded(uint64_t frame);
    uint32_t activity() const;  // VP_ACTIVE_*
    bool runDry() const;        // stalled: the source waits for data and nothing decoded is left
    bool playing() const { return state_.load() == PlayState::Playing; }

    // Where the mixer stands: what it has sent to the device.
    uint64_t positionFrames() const;
    // Where the listener stands: on an output that holds what it was given for a while, the
    // position of the frame being heard while the channel plays (or its end is still to be
    // heard); the mixer's position otherwise.
    uint64_t heardPositionFrames() const;
    int64_t lengthFrames() const;

    // The loop region, in frames of the source's timeline (see VP_ChannelSetLoop); to <= from
    // ends it. VP_OK or VP_ERROR_*.
    int32_t setLoop(uint64_t from, uint64_t to);
    // The end mark, in frames of the source's timeline (see VP_ChannelSetEnd); 0 takes it away.
    // It applies from the next move of the position. VP_OK or VP_ERROR_*.
    int32_t setEnd(uint64_t frame);
    // The next play is heard `frames` device frames after the channel's last end was (see
    // VP_ChannelSetStartGap), or after the device clock `after` when that is not 0 (another
    // channel's last end, VP_ChannelSetStartGapAfter); at once when that moment has passed or
    // there was no end.
    void setStartGap(uint64_t frames, uint64_t after = 0);
    // The device clock at which the channel's last end was heard; 0 when it never ended.
    uint64_t endedAt() const { return endedAt_.load(std::memory_order_acquire); }
    // Whether the latest setEnd left frames already read on the wrong side of the mark.
    bool markMovedAcrossReads() {
        std::lock_guard lock(sourceMutex_);
        return movedAcross_;
    }

    // Attributes: freq in Hz, volume 0..1, pan -1..1.
    AttributeValues attributes();
    void setAttributes(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan);
    void slideAttributes(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan,
                         uint32_t milliseconds);
    uint32_t sliding();

    // Syncs.
    VpHandle addSync(uint32_t type, bool once, VpSyncProc *proc, void *user);
    bool removeSync(VpHandle sync);
    // The syncs to call for `type`; one-time syncs are removed.
    std::vector<Sync> takeSyncs(uint32_t type);

    // The effects run on what is decoded, before the ring (or the caller pulling a decoding
    // channel) gets it.
    dsp::EffectChain &effects() { return effects_; }
    // Called after the effects changed.
    void effectsChanged();

    // Decoder thread: tops the ring up from the source.
    void fill();

    // Decoding channels: pulls up to `frames` frames, advancing the position.
    int64_t readDecoded(float *out, int64_t frames);

    // The most recent frames played, oldest first.
    void latestPlayed(float *out, uint32_t frames) const { history_.latest(out, frames); }

    // Ring frames consumed per device frame at the rate attribute `freq`.
    double ringStep(float freq, uint32_t deviceRate) const {
        const float hz = std::max(0.0f, freq);
        if (ringRate_ == rate_) return hz / deviceRate;
        return static_cast<double>(hz) / rate_ * ringRate_ / deviceRate;  // 1 at the source's own rate
    }

    // Whether a render of `deviceFrames` frames at `deviceRate` would find enough decoded data
    // (or the end). Called by the mixer's owner between render passes, never concurrently.
    bool readyFor(uint32_t deviceFrames, uint32_t deviceRate);

    // Mixer (real-time): adds this channel's block to `mix`.
    void render(float *mix, uint32_t frames, const MixContext &context) noexcept;

private:
    enum class Fetch { Ok, Underrun, End };
    Fetch fetch(float *frame) noexcept;
    // The channel reached its end at device clock `clock`.
    void finish(const MixContext &context, uint64_t clock) noexcept;
    void publishPosition() noexcept;
    // Mixer: marks where the channel stands at device clock `clock`, for heardPositionFrames.
    void notePosition(uint64_t clock) noexcept { heardPositions_.mark(clock, {seekLocal_, playedLocal_}); }
    // Caller owning the consumer side: the channel moved to `frame` (nothing of it played yet).
    void publishMove(uint64_t frame);
    // Whether sound output before the channel reached its end is still to be heard.
    bool endUnheard() const;
    void resetConsumer();
    void endAfterCurrentPass();
    // Tops the ring up, to ring index `upTo` at most.
    void fillLocked(uint64_t upTo = UINT64_MAX);
    // The position reported: a move's target until the mixer reaches the moved sound, else what
    // the mixer published.
    uint64_t publishedFrame() const;
    // Caller owning the consumer side, under sourceMutex_: decodes again from `frame`, dropping
    // what is in the ring; false (nothing changed) when the source cannot go there.
    bool restartAt(uint64_t frame);

    // Replacing what is decoded ahead while the channel is heard (channel_replace.cpp).
    // Caller holds both locks. With `sourceChanged` the source makes its sound again from the
    // cut; without, only the effects changed and the source's frames kept in `dry_` go
    // through them again. False when nothing was replaced.
    bool replaceAhead(bool sourceChanged);
    // Asks the decoder thread for a replacement (caller holds neither lock): made there, at its
    // raised priority, the work the mixer may be waiting for at the fence is not held up by a
    // caller's thread that a busy machine does not schedule.
    void replaceSoon(bool sourceChanged);
    uint64_t agreeCut(uint64_t earliest);
    // Tells the mixer that the ring's frames from `index` on were made again, and with `moved`
    // that the frame there is source frame `target` (`held`: the word held_ had for it). False
    // when too many cuts are queued.
    bool pushCut(uint64_t index, bool moved = false, uint64_t target = 0, uint64_t held = 0);
    // Mixer: at the frame of a cut, drops what was queued for the frames it replaced.
    void applyCut() noexcept;
    // Producer: the count of frames since the source's move goes on from `since` (a cut), the
    // source having gone back there; the next pass of the loop region is marked anew.
    void passesFrom(uint64_t since);
    // Producer, for a loop region read here: the source goes to unrolled frame `frame`.
    bool readFromUnrolled(uint64_t frame);
    void openGate(uint64_t at) { gate_.store(at, std::memory_order_release); }
    uint64_t framesAhead(double milliseconds);
    // How far ahead of what was played a replacement cuts, in milliseconds beyond what the
    // output renders in one go; the time the latest one took is kept for the next.
    double replaceLeadMs(bool sourceChanged) const;
    void tookReplace(bool sourceChanged, std::chrono::steady_clock::time_point began);
    // Writes the first frames from the cut `at` (the cross-fade and a little more) before the
    // gate opens; the decoder thread's rounds take over from there.
    void writeFirstFrames(uint64_t at);
    void keepCrossfade(uint64_t cut);
    void warmEffects(uint64_t cut);
    void keepDry(const float *frames, int64_t count);
    void copyDry(uint64_t from, uint64_t count, float *out) const;
    // Writes the dry frames still to go through the effects again, up to `upTo`; false while
    // some are left.
    bool replayDry(uint64_t upTo);
    // Runs new frames through the effects and the cross-fade into the ring.
    void writeFrames(int64_t frames);
    // Mixer: the ring index it may read up to in this pass, claiming `want`.
    uint64_t claimUpTo(uint64_t want) noexcept;
    // A seek while heard (channel_move.cpp): the caller holds controlMutex_ and waits while the
    // decoder thread makes it (moveAhead, under sourceMutex_) as a replacement at the cut.
    enum class Move : uint8_t { Made, Failed, Refused };
    Move moveWhileHeard(uint64_t frame);
    Move moveAhead(uint64_t frame);
    void takeMoveRequest();
    // Producer side (caller holds sourceMutex_). The source is moved only through these two, so
    // the count of what it gave since restarts with every move and the end recorded by
    // sourceEndedHere is where the decoder really ended.
    bool seekSource(uint64_t frame);
    bool rewindSource(uint64_t frame);
    void sourceAt(uint64_t frame);
    void sourceGave(int64_t frames) { decodedSinceMove_ += static_cast<uint64_t>(frames); }
    void sourceEndedHere();
    // Loop region (channel_loop.cpp). The producer reads the source through it (sourceMutex_):
    // the source goes round, while the frames given keep counting on as if it did not (the
    // unrolled timeline); reported positions fold back into the region.
    int64_t readSource(float *out, int64_t frames);
    bool startPass();
    void crossfadeSeam(float *out, int64_t frames);
    void sourceMoved(uint64_t frame);
    // Marks the ring index of every frame among `frames` just read that begins a pass.
    void markPasses(uint64_t firstIndex, int64_t frames);
    uint64_t folded(uint64_t frame, uint64_t base) const;
    // End mark (channel_end.cpp), under sourceMutex_: how many of `frames` the producer may read
    // before the mark, and the fade-out of the frames just read (before readAt_ moves on).
    int64_t beforeEnd(int64_t frames) const;
    bool decodedAcross(uint64_t before, uint64_t after);
    void fadeToEnd(float *out, int64_t frames) const;
    // The source ended here (not at the mark): its end is learned and a looping channel goes round.
    bool endIsTheSources() const { return !endMarked_.load(); }
    uint64_t clock() const;
    // Leaves the playing state and waits until the mixer no longer runs this channel. With
    // `fade`, a playing channel first fades out (see fadeOut).
    PlayState takeOver(bool fade = false);
    // Asks the mixer to end the sound with a short fade-out and waits (bounded) until it has.
    // False when there was nothing to fade (not playing, or nothing output yet).
    bool fadeOut();
    // The fade gain of the next frame; false once a fade-out has ended (nothing more is heard).
    bool nextFadeGain(uint32_t rampFrames, float *gain) noexcept;

    const VpHandle handle_;
    const std::unique_ptr<Source> source_;
    const std::shared_ptr<Device> device_;
    // What the producer reads: the source converted to the device's rate when the two differ
    // (`converted_`), else the source itself. Positions and lengths are asked of it, so they
    // stay in the source's own frames.
    const std::unique_ptr<Source> converted_;
    Source &reader_;
    const uint32_t rate_, channels_, type_;
    const uint32_t ringRate_;
    std::atomic<uint32_t> flags_;
    std::atomic<PlayState> state_{PlayState::Stopped};
    std::atomic<bool> ended_{false};  // stopped by reaching the end

    std::mutex controlMutex_;
    std::mutex sourceMutex_;
    std::vector<float> scratch_;  // decode buffer, under sourceMutex_
    dsp::EffectChain effects_;
    std::atomic<bool> sourceEnded_{false};
    bool decodedEnd_ = false;  // decoding channels, under sourceMutex_
    // Where the producer is on the source's timeline (under sourceMutex_), and where the source
    // really ended once it has (-1 before): the end of stream is the end, whatever length the
    // source announced, and the channel's length follows it.
    uint64_t decodeFrom_ = 0, decodedSinceMove_ = 0;
    std::atomic<int64_t> knownEnd_{-1};

    // Loop region of the timeline (positions fold back into it); set under controlMutex_.
    std::atomic<uint64_t> loopFrom_{0}, loopTo_{0};
    // Under sourceMutex_: whether the source itself goes round here (not in an upstream
    // channel), the source frame of the next read, the unrolled frame where the next pass
    // begins (0: none), and the seam's cross-fade (what followed the region's end).
    bool readsLoop_ = false;
    uint64_t readAt_ = 0, nextPass_ = 0;
    std::vector<float> seamTail_;
    int64_t seamTailFrames_ = 0, seamFadeAt_ = 0;
    // End mark: set here or on the upstream channel (set under both locks); the frame where
    // this channel's own reads end (0: none; under sourceMutex_).
    std::atomic<bool> endMarked_{false};
    uint64_t endAt_ = 0;
    bool movedAcross_ = false;

    // Ring between the decoder thread and the mixer. A seam marks where the source ended: what
    // follows it (if anything) is the source again from its start.
    std::unique_ptr<FrameRing> ring_;
    SpscQueue<uint64_t, 64> seams_;
    // The mixer's claim (how far into the ring it may read) or, with kFenced, the producer's
    // cut: the mixer reads no further until the producer has rewritten the ring from there.
    static constexpr uint64_t kFenced = uint64_t{1} << 63;
    std::atomic<uint64_t> gate_{0};
    uint64_t limit_ = 0;  // mixer: where this pass must stop reading

    // Producer side of replacements (under sourceMutex_): the source's frames as they went into
    // the effects, by ring index, for a replay or to warm fresh effects up; the ring index where
    // the source last moved (its frames since the move count from there); dry frames to go
    // through the effects again; the old sound faded out under the new one.
    std::vector<float> dry_;
    uint64_t dryFrames_ = 0;
    uint64_t ringAtMove_ = 0;
    uint64_t replayFrom_ = 0, replayEnd_ = 0;
    std::vector<float> crossfade_;
    uint64_t crossfadeLength_ = 0, crossfadeAt_ = 0;
    // Changes waiting for the decoder thread to make them (replaceSoon); those that come quicker
    // than kReplaceGap after a replacement wait for a later round (a ramp of many small steps,
    // such as a brake, is not made again at every step): bit 1 effects, bit 2 the source.
    // `lastReplace_` under sourceMutex_.
    std::atomic<uint32_t> pendingReplace_{0};
    std::chrono::steady_clock::time_point lastReplace_{};
    void replacePending();
    // Milliseconds the latest replacement took to write its first frames, of the effects only
    // and of the source: the first of a source is given the time a slow stretcher takes to
    // start again.
    double replaceMs_[2] = {0.0, 10.0};
    SpscQueue<uint64_t, 64> passMarks_;  // ring indices where a pass of the loop region begins
    // Where the ring's frames were made again (a change of the source's sound or a seek while
    // heard), in ring order: the seams and pass marks queued before it (counted by
    // SpscQueue::pushed) that the mixer has not taken by then belong to the frames replaced.
    struct Cut {
        uint64_t index, seams, marks;
        bool moved;
        uint64_t target, held, move;  // move: its number in heardPositions_
    };
    SpscQueue<Cut, 16> cuts_;
    // A seek while heard: asked by the caller (moveTo_ set before moveState_), taken and
    // answered by the decoder thread.
    static constexpr uint32_t kMoveNone = 0, kMoveAsked = 1, kMoveTaken = 2, kMoveAnswered = 3;
    std::atomic<uint32_t> moveState_{kMoveNone};
    uint64_t moveTo_ = 0;
    Move moveAnswer_ = Move::Refused;
    // The target reported from a move until the mixer reaches its cut: its tag (bits 48 and up,
    // never 0) and frame; 0 when none. Set by the caller, cleared by the mixer (or a caller
    // owning the consumer side).
    std::atomic<uint64_t> held_{0};
    uint16_t moveTag_ = 0;  // under controlMutex_

    // Consumer state (mixer while playing).
    std::vector<float> a_, b_, out_;
    bool haveA_ = false, haveB_ = false, bIsEnd_ = false;
    uint64_t indexA_ = 0;  // ring index of frame a
    uint64_t readLocal_ = 0;
    double phase_ = 0;
    float gainL_ = 0, gainR_ = 0;
    bool gainsPrimed_ = false;
    AttributeValues mixValues_;
    uint64_t seekLocal_ = 0, playedLocal_ = 0;
    // Mixer: the ring index where the moved sound begins (UINT64_MAX: none), its source frame,
    // and the held_ word it releases once the position from there is published.
    uint64_t moveAt_ = UINT64_MAX, moveTarget_ = 0, moveHeld_ = 0, releaseHeld_ = 0, moveNumber_ = 0;
    // Fades (device frames left). fadeInLeft_ is set by the caller while it owns the consumer side.
    uint32_t fadeInLeft_ = 0, fadeOutLeft_ = 0;
    bool fadingOut_ = false;
    std::atomic<bool> fadeOutRequested_{false};  // caller -> mixer
    std::atomic<bool> fadeOutDone_{false};       // mixer -> caller: the fade-out has been rendered
    std::atomic<bool> heard_{false};  // mixer -> caller: frames were output since the channel last started
    // The device clock where the channel last ended (mixer; 0: never), the gap asked for the next
    // play (caller, under controlMutex_; 0: none) and the clock the playing sound begins at.
    std::atomic<uint64_t> endedAt_{0};
    uint64_t outputUntil_ = 0;  // mixer: the clock after the last frame it output
    uint64_t startGap_ = 0;
    uint64_t startAfter_ = 0;
    std::atomic<uint64_t> startAt_{0};

    // Published position: source frame of the last seek and frames played since; guarded by a
    // sequence counter (odd while the mixer writes).
    std::atomic<uint32_t> positionSeq_{0};
    std::atomic<uint64_t> seekTarget_{0};
    std::atomic<uint64_t> played_{0};
    // Where the channel stood at each device clock of its recent output (heardPositionFrames),
    // and the clock where its end is heard (0: none pending; cleared by any control operation).
    HeardPositions heardPositions_;
    std::atomic<uint64_t> endHeardAt_{0};

    Attributes attributes_;
    History history_;

    std::mutex syncMutex_;
    std::vector<Sync> syncs_;
};

}  // namespace velmor::platform
