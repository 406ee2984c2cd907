#include "channel.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "config.h"
#include "device.h"
#include "rate_converted.h"
#include "runtime.h"

namespace velmor::platform {

namespace {

constexpr uint32_t kChangeableFlags = VP_SAMPLE_LOOP | VP_MUSIC_POSRESET | VP_MUSIC_STOPBACK | VP_MUSIC_RAMP;
constexpr int64_t kReadChunk = 2048;  // frames per source read
// How long a cut waits for its fade-out: 20 ms of device time, plus one mixer block for the
// pass that was already running when the fade was asked for.
constexpr uint32_t kFadeWaitMs = 20;
// Marks of where a played channel stood: two per device period at most, so seconds of output
// delay at the shortest periods.
constexpr uint32_t kHeardMarks = 1024;

uint64_t ringFrames(uint32_t rate) {
    // Decoding runs ahead by the buffer length; room for twice that covers fast rates.
    const uint64_t ms = std::max<uint32_t>(config().bufferMs.load(), 100);
    return rate * ms / 1000 * 2;
}

}  // namespace

Channel::Channel(VpHandle handle, std::unique_ptr<Source> source, uint32_t flags, std::shared_ptr<Device> device)
    : handle_(handle),
      source_(std::move(source)),
      device_(std::move(device)),
      converted_(device_ ? convertedFor(*source_, device_->rate()) : nullptr),
      reader_(converted_ ? *converted_ : *source_),
      rate_(source_->sampleRate()),
      channels_(std::max<uint32_t>(1, source_->channelCount())),
      type_(source_->channelType()),
      ringRate_(converted_ ? device_->rate() : rate_),
      flags_(flags),
      scratch_(static_cast<size_t>(kReadChunk) * channels_),
      crossfade_(static_cast<size_t>(fadeFrames(ringRate_)) * channels_),
      a_(channels_),
      b_(channels_),
      out_(channels_),
      heardPositions_(device_ ? kHeardMarks : 0),
      attributes_(static_cast<float>(rate_)),
      history_(channels_) {
    if (device_) {
        ring_ = std::make_unique<FrameRing>(channels_, ringFrames(ringRate_));
        // The ring's frames plus those a replacement warms fresh effects up on.
        dryFrames_ = ring_->capacity() + ringRate_;
        dry_.assign(static_cast<size_t>(dryFrames_) * channels_, 0.0f);
    }
    mixValues_.freq = static_cast<float>(rate_);
}

Channel::~Channel() {
    if (device_) device_->mixer().detach(this);
}

uint64_t Channel::clock() const { return device_ ? device_->mixer().clock() : 0; }

PlayState Channel::takeOver(bool fade) {
    const bool faded = fade && fadeOut();
    const PlayState previous = state_.exchange(PlayState::Stopped);
    if (device_) device_->mixer().waitQuiescent();
    // The consumer side is ours now: a fade that was asked for is over either way.
    fadeOutRequested_.store(false);
    fadeOutDone_.store(false);
    fadingOut_ = false;
    fadeOutLeft_ = 0;
    heard_.store(false);
    endHeardAt_.store(0);  // what it does now is heard after the end anyway
    // Playing on from here comes in as the sound went out (a seek's reset replaces this).
    if (faded) fadeInLeft_ = fadeFrames(device_->rate());
    return previous;
}

bool Channel::fadeOut() {
    if (!device_ || state_.load() != PlayState::Playing || !heard_.load(std::memory_order_acquire)) return false;
    fadeOutRequested_.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(kFadeWaitMs + config().updatePeriodMs.load());
    // Bounded: a device that no longer renders (paused, gone) only delays the cut.
    while (!fadeOutDone_.load(std::memory_order_acquire) && state_.load() == PlayState::Playing &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

int32_t Channel::play(bool restart) {
    if (decoding()) return VP_ERROR_DECODE;
    // An output that failed opens again (its server is back), or the play fails.
    if (!device_->restore()) return VP_ERROR_START;
    std::lock_guard control(controlMutex_);
    if (restart || ended_.load()) {
        const bool wasPlaying = takeOver(true) == PlayState::Playing;
        std::lock_guard lock(sourceMutex_);
        if (!seekSource(0)) return VP_ERROR_POSITION;
        resetConsumer();
        if (wasPlaying) fadeInLeft_ = fadeFrames(device_->rate());
        publishMove(0);
    }
    {
        std::lock_guard lock(sourceMutex_);
        fillLocked();
    }
    ended_.store(false);
    // A gap after the last end: the mixer begins the sound at that clock, to the frame.
    const uint64_t endedAt = startAfter_ != 0 ? startAfter_ : endedAt_.load();
    startAt_.store(startGap_ != 0 && endedAt != 0 ? endedAt + startGap_ : 0);
    startGap_ = 0;
    startAfter_ = 0;
    state_.store(PlayState::Playing);
    runtime().wakeDecoder();
    return VP_OK;
}

int32_t Channel::stop() {
    if (decoding()) return VP_ERROR_DECODE;
    std::lock_guard control(controlMutex_);
    takeOver(true);
    return VP_OK;
}

int32_t Channel::pause() {
    if (decoding()) return VP_ERROR_DECODE;
    std::lock_guard control(controlMutex_);
    if (state_.load() != PlayState::Playing) {
        endHeardAt_.store(0);  // an end still being heard counts as reached: nothing plays on
        return VP_ERROR_NOPLAY;
    }
    takeOver(true);
    if (!ended_.load()) state_.store(PlayState::Paused);  // not when it ended meanwhile
    return VP_OK;
}

// A source waiting for data has stalled the listener only once what was decoded before has been
// played; until then the stream is still heard.
bool Channel::runDry() const {
    return source_->stalled() && (!ring_ || ring_->published() == ring_->readIndex());
}

uint32_t Channel::activity() const {
    if (decoding()) return ended_.load() ? VP_ACTIVE_STOPPED : VP_ACTIVE_PLAYING;
    switch (state_.load()) {
    case PlayState::Playing: return runDry() ? VP_ACTIVE_STALLED : VP_ACTIVE_PLAYING;
    case PlayState::Paused: return VP_ACTIVE_PAUSED;
    case PlayState::Stopped: break;
    }
    // Ended, and the output still holds the last of it: the listener hears it playing.
    return endUnheard() ? VP_ACTIVE_PLAYING : VP_ACTIVE_STOPPED;
}

bool Channel::endUnheard() const {
    const uint64_t end = endHeardAt_.load(std::memory_order_acquire);
    return end != 0 && device_ && end > device_->mixer().heardClock();
}

int32_t Channel::setPosition(uint64_t frame) {
    const int64_t length = lengthFrames();
    if (length >= 0 && frame > static_cast<uint64_t>(length)) return VP_ERROR_POSITION;
    std::lock_guard control(controlMutex_);
    // A channel being heard plays on up to a cut about one device period ahead and cross-fades
    // into the sound from the new position there; otherwise it fades out, moves and goes on.
    if (!decoding()) {
        const Move move = moveWhileHeard(frame);
        if (move == Move::Made) return VP_OK;
        if (move == Move::Failed) return VP_ERROR_POSITION;
    }
    const PlayState previous = decoding() ? PlayState::Stopped : takeOver(true);
    std::lock_guard lock(sourceMutex_);
    if (!seekSource(frame)) {
        state_.store(previous);
        return VP_ERROR_POSITION;
    }
    resetConsumer();
    publishMove(frame);
    ended_.store(false);
    if (!decoding()) {
        // The new sound comes in with a short fade where it replaces sound being heard.
        if (previous == PlayState::Playing) fadeInLeft_ = fadeFrames(device_->rate());
        fillLocked();
        state_.store(previous);  // ended_ is clear: the channel goes on from its new position
        runtime().wakeDecoder();
    }
    return VP_OK;
}

void Channel::dropUnheard() {
    if (!ring_) return;
    std::unique_lock control(controlMutex_);
    if (ended_.load()) return;
    if (state_.load() == PlayState::Playing && heard_.load()) {
        control.unlock();
        replaceSoon(true);
        return;
    }
    const PlayState previous = state_.exchange(PlayState::Stopped);
    if (device_) device_->mixer().waitQuiescent();
    std::unique_lock lock(sourceMutex_);
    if (previous == PlayState::Playing && heard_.load()) {
        state_.store(previous);  // its first frames went out meanwhile: replaced from ahead of them
        lock.unlock();
        control.unlock();
        replaceSoon(true);
        return;
    }
    restartAt(publishedFrame());
    state_.store(previous);
    runtime().wakeDecoder();
}

bool Channel::restartAt(uint64_t frame) {
    const uint32_t fadeIn = fadeInLeft_;  // a resume after a pause still fades in
    if (!rewindSource(frame)) return false;
    resetConsumer();
    fadeInLeft_ = fadeIn;
    publishMove(frame);
    fillLocked();
    return true;
}

void Channel::resetConsumer() {
    // Caller holds sourceMutex_ and owns the consumer side.
    if (ring_) ring_->reset();
    seams_.clear();
    passMarks_.clear();
    sourceEnded_.store(false);
    decodedEnd_ = false;
    haveA_ = haveB_ = bIsEnd_ = false;
    indexA_ = readLocal_ = 0;
    phase_ = 0;
    seekLocal_ = playedLocal_ = 0;
    outputUntil_ = 0;
    fadeInLeft_ = 0;
    gate_.store(0);
    limit_ = 0;
    cuts_.clear();
    moveAt_ = UINT64_MAX;
    moveHeld_ = releaseHeld_ = 0;
    held_.store(0);
    pendingReplace_.store(0);  // everything ahead is made from here with the settings in force
    ringAtMove_ = replayFrom_ = replayEnd_ = 0;
    crossfadeLength_ = crossfadeAt_ = 0;
}

void Channel::setFlags(uint32_t flags) {
    std::lock_guard control(controlMutex_);
    const uint32_t before = flags_.load();
    const uint32_t merged = (before & ~kChangeableFlags) | (flags & kChangeableFlags);
    flags_.store(merged);
    const bool loopEnds = (before & VP_SAMPLE_LOOP) && !(merged & VP_SAMPLE_LOOP);
    const PlayState previous = loopEnds && ring_ ? takeOver() : state_.load();
    std::lock_guard lock(sourceMutex_);
    source_->setFlags(merged);
    if (loopEnds && ring_) {
        endAfterCurrentPass();
        if (!ended_.load()) state_.store(previous);
    }
}

void Channel::endAfterCurrentPass() {
    // Caller holds sourceMutex_ and owns the consumer side. Passes decoded ahead beyond the one
    // being heard are dropped: the next seam becomes the end. Frames made again from a cut not
    // reached yet (a seek) are decoded again from the position reported, as they will end now.
    if (cuts_.front()) {
        const uint32_t fadeIn = fadeInLeft_;
        if (restartAt(publishedFrame())) fadeInLeft_ = std::max(fadeIn, fadeFrames(device_->rate()));
        return;
    }
    uint64_t seams[64];
    size_t count = 0;
    while (const uint64_t *seam = seams_.front()) {
        seams[count++] = *seam;
        seams_.pop();
    }
    for (size_t i = 0; i < count; ++i) {
        seams_.push(seams[i]);
        if (seams[i] >= readLocal_) {
            ring_->truncate(seams[i]);
            sourceEnded_.store(true);
            break;
        }
    }
}

uint64_t Channel::positionFrames() const { return publishedFrame(); }

uint64_t Channel::publishedFrame() const {
    if (const uint64_t held = held_.load(std::memory_order_acquire)) {
        const uint64_t target = held & ((uint64_t{1} << 48) - 1);
        return folded(target, target);
    }
    uint64_t target, played;
    for (;;) {
        const uint32_t before = positionSeq_.load(std::memory_order_acquire);
        target = seekTarget_.load(std::memory_order_acquire);
        played = played_.load(std::memory_order_acquire);
        if ((before & 1) == 0 && positionSeq_.load(std::memory_order_acquire) == before) break;
    }
    return folded(reader_.positionOf(target, played), target);
}

uint64_t Channel::heardPositionFrames() const {
    // A virtual output has nothing in between: its listener hears the mixer's position. Paused
    // or stopped, the position is where the sound was cut, whatever the output plays out.
    if (!device_ || !device_->mixer().delayed() || !(playing() || endUnheard())) return positionFrames();
    const HeardPositions::Position heard = heardPositions_.at(device_->mixer().heardClock());
    return folded(reader_.positionOf(heard.target, heard.played), heard.target);
}

void Channel::publishMove(uint64_t frame) {
    seekLocal_ = frame;
    playedLocal_ = 0;
    positionSeq_.fetch_add(1);
    seekTarget_.store(frame);
    played_.store(0);
    positionSeq_.fetch_add(1);
    heardPositions_.adopt(heardPositions_.requestMove(frame));
}

int64_t Channel::lengthFrames() const {
    const int64_t end = knownEnd_.load(std::memory_order_acquire);
    return end >= 0 ? end : source_->lengthFrames();
}

bool Channel::seekSource(uint64_t frame) {
    if (!reader_.seek(frame)) return false;
    sourceAt(frame);
    return true;
}

bool Channel::rewindSource(uint64_t frame) {
    if (!reader_.rewind(frame)) return false;
    sourceAt(frame);
    return true;
}

void Channel::sourceAt(uint64_t frame) {
    decodeFrom_ = frame;
    decodedSinceMove_ = 0;
    ringAtMove_ = ring_ ? ring_->writeIndex() : 0;
    sourceMoved(frame);
}

void Channel::sourceEndedHere() {
    knownEnd_.store(static_cast<int64_t>(reader_.positionOf(decodeFrom_, decodedSinceMove_)), std::memory_order_release);
}

AttributeValues Channel::attributes() { return attributes_.valuesAt(clock()); }

void Channel::setAttributes(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan) {
    attributes_.set(freq, volume, pan);
}

void Channel::slideAttributes(std::optional<float> freq, std::optional<float> volume, std::optional<float> pan,
                              uint32_t milliseconds) {
    if (!device_ || milliseconds == 0) {
        // Nothing plays a decoding channel, so its slide ends at once.
        attributes_.set(freq, volume, pan);
        runtime().post({handle_, VP_SYNC_SLIDE, 0});
        return;
    }
    const uint64_t frames = static_cast<uint64_t>(milliseconds) * device_->rate() / 1000;
    attributes_.slide(freq, volume, pan, clock(), frames);
}

uint32_t Channel::sliding() { return attributes_.slidingAt(clock()); }

VpHandle Channel::addSync(uint32_t type, bool once, VpSyncProc *proc, void *user) {
    static std::atomic<uint32_t> lastSync{0};
    VpHandle sync = lastSync.fetch_add(1) + 1;
    if (sync == 0) sync = lastSync.fetch_add(1) + 1;
    {
        std::lock_guard lock(syncMutex_);
        syncs_.push_back({sync, type, once, proc, user});
    }
    if (type == VP_SYNC_DOWNLOAD && source_->downloaded()) runtime().post({handle_, type, 0});
    return sync;
}

bool Channel::removeSync(VpHandle sync) {
    std::lock_guard lock(syncMutex_);
    const auto it = std::find_if(syncs_.begin(), syncs_.end(), [sync](const Sync &s) { return s.handle == sync; });
    if (it == syncs_.end()) return false;
    syncs_.erase(it);
    return true;
}

std::vector<Sync> Channel::takeSyncs(uint32_t type) {
    std::lock_guard lock(syncMutex_);
    std::vector<Sync> due;
    for (const auto &sync : syncs_)
        if (sync.type == type) due.push_back(sync);
    std::erase_if(syncs_, [type](const Sync &s) { return s.type == type && s.once; });
    return due;
}

}  // namespace velmor::platform
