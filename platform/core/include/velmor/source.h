// The core library's internal channel interface.
//
// Anything that makes sound - a file decoder, a module player, a tempo stretcher over a
// decoding channel, a CD reader, an extended-format decoder - is a `Source`. The core turns
// a Source into a channel (one handle space, one set of BASS_Channel* functions), runs it on a
// decoder thread into a ring buffer for playing channels, or lets callers pull it directly for
// decoding channels.
//
// Used by the core's own decoders and by the fx, cd and ext libraries, which link against
// the core. Not part of the engine's interface.
#pragma once

#include <cstdint>
#include <memory>

#include "velmor/platform.h"

#define VP_INTERNAL __attribute__((visibility("default")))

namespace velmor::platform {

// Thread contract: a Source is used by one thread at a time. The core calls read/seek either
// on its decoder thread (playing channels) or on the thread that pulls a decoding channel,
// always under that channel's source lock; never from the real-time audio callback.
// `positionOf`, `stalled` and `readAheadFrames` may be called from any thread and must be safe
// for that.
class Source {
public:
    virtual ~Source() = default;

    virtual uint32_t sampleRate() const = 0;
    virtual uint32_t channelCount() const = 0;
    virtual uint32_t channelType() const = 0;  // VP_CTYPE_*

    // Reads up to `frames` interleaved float frames (nominal range -1..1) into `out`.
    // Returns the frames read; 0 at the end; -1 on a read error (the channel ends).
    virtual int64_t read(float *out, int64_t frames) = 0;

    // Moves to `frame` of the source's own timeline. False when the position is invalid or
    // the source cannot seek.
    virtual bool seek(uint64_t frame) = 0;

    // Goes back to `frame` because what was read since is dropped unheard (a control of the
    // sound changed before it was heard): a source whose sound follows live controls makes it
    // again with the new ones. Called under the channel's source lock. Default: seek(frame).
    virtual bool rewind(uint64_t frame) { return seek(frame); }

    // Goes back to the frame that came out of read() `framesSinceSeek` frames after the last
    // seek to `seekTarget`, because what was read after it is made again (a control changed
    // while the sound is heard; the channel cross-fades into the new sound). The count of frames
    // since the seek goes on from there: positionOf stays right for the frames before it, which
    // are still being played. Called under the channel's source lock; false when the source
    // cannot go back (the channel then plays what it decoded ahead). Default: a seek, right for
    // sources whose positions are the seek target plus the frames read.
    virtual bool takeBack(uint64_t seekTarget, uint64_t framesSinceSeek) {
        return seek(positionOf(seekTarget, framesSinceSeek));
    }

    // Length in frames of the source's own timeline, -1 when unknown.
    virtual int64_t lengthFrames() const = 0;

    // Tag data for BASS_StreamGetTags (VP_TAG_*), or nullptr when the source has none.
    // The pointer stays valid while the source lives.
    virtual const char *tags(uint32_t /*type*/) const { return nullptr; }

    // Module sources accept module-form positions and report module lengths.
    virtual bool isModule() const { return false; }

    // The position, in frames of the source's own timeline, of the frame that came out of
    // read() `framesSinceSeek` frames after the last successful seek to `seekTarget` (or
    // after creation, with seekTarget 0). Plain decoders: seekTarget + framesSinceSeek.
    // Tempo streams report the source position that produced that output frame.
    virtual uint64_t positionOf(uint64_t seekTarget, uint64_t framesSinceSeek) const {
        return seekTarget + framesSinceSeek;
    }

    // Attributes of this kind of source (VP_ATTRIB_*, BASS_ChannelSetAttribute): VP_OK, or
    // VP_ERROR_ILLTYPE for one it does not have, VP_ERROR_ILLPARAM for a value out of range.
    // From any caller thread.
    virtual int32_t setAttribute(uint32_t /*attrib*/, float /*value*/) { return VP_ERROR_ILLTYPE; }
    virtual int32_t getAttribute(uint32_t /*attrib*/, float * /*value*/) const { return VP_ERROR_ILLTYPE; }

    // A network source waiting for data (the channel reports VP_ACTIVE_STALLED).
    virtual bool stalled() const { return false; }
    // A network source whose download has completed: a download sync set from now on is
    // called at once, as the moment it waits for has passed.
    virtual bool downloaded() const { return false; }

    // Called when the channel's flags change (loop flag, module flags) so the source can
    // follow them; optional.
    virtual void setFlags(uint32_t /*flags*/) {}

    // How far ahead of playback, in frames, the core may decode this source for a playing
    // channel; 0 = as far as the channel's buffer goes. Sources whose sound follows live
    // controls (tempo streams) keep it short, so that a change is heard at once.
    virtual uint64_t readAheadFrames() const { return 0; }

    // A source that plays another channel (a tempo stream plays a decoding channel) names it:
    // a loop region goes round there, in that channel's time. 0 for sources of their own.
    virtual VpHandle upstreamChannel() const { return 0; }
};

// Creates a channel over `source` on the current device (or, with VP_STREAM_DECODE in
// `flags`, a decoding channel on no device). Takes ownership of the source in every case.
// Returns the handle, or 0 with the thread's error code set.
VP_INTERNAL VpHandle createChannel(std::unique_ptr<Source> source, uint32_t flags);

// Pulls up to `frames` float frames from a decoding channel, advancing its position.
// Returns frames read, 0 at the end, -1 with the error code set for a handle that is not a
// decoding channel. Safe to call from any thread except the real-time callback.
VP_INTERNAL int64_t readDecodingChannel(VpHandle channel, float *out, int64_t frames);

// A control of the sound changed: what a playing channel decoded ahead is made again. Nothing
// of it heard yet (or nothing since a pause or stop): all of it, from the position heard, so the
// change is heard from the first frame. A channel being heard keeps what its device plays within
// about one period and cross-fades into the sound made again from there (see Source::takeBack).
// Decoding channels have no read-ahead. False for an unknown handle.
VP_INTERNAL bool dropUnheard(VpHandle channel);

// A decoding channel's reads go on from `frame` of the timeline they counted since its last
// move: across the seams of its loop region that timeline runs on (a stretcher over it sees one
// unbroken source), so the frame is folded back into the region where the source really goes.
// Without a loop region, a move to `frame`. False with the error code set when the channel
// cannot go there (not a decoding channel, the frame was not read since the move).
VP_INTERNAL bool takeBackDecodingChannel(VpHandle channel, uint64_t frame);

// True when `channel` is a live decoding channel.
VP_INTERNAL bool isDecodingChannel(VpHandle channel);

// Frees any channel (stream, module, or a channel made by createChannel). False for an
// unknown handle.
VP_INTERNAL bool freeChannel(VpHandle channel);

// The Source behind a channel, for the library that created it (for instance BASS_FX_* calls
// on a tempo stream). Null for an unknown handle. The pointer is valid until the channel is
// freed; the caller must not keep it beyond the call that looked it up.
VP_INTERNAL Source *channelSource(VpHandle channel);

// Sets the calling thread's error code (BASS_ErrorGetCode); the other libraries report
// through it too.
VP_INTERNAL void setError(int32_t code);

}  // namespace velmor::platform
