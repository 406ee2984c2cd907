/*
 * Turns an Input into a Source. ByteSource::open opens the window; openStream then lets the
 * sniffed container pick a decoder, while openModule hands the bytes straight to the module
 * loader. Either one wraps the result for mono when the flags ask for it. Every path runs inside
 * guarded, so exceptions become VP_ERROR codes, and a failure leaves `*error` set by whichever
 * step failed.
 */
#include "decoders.h"

#include <new>

#include "byte_source.h"
#include "container_sniffer.h"
#include "module_source.h"
#include "mono_downmix.h"
#include "mpeg_source.h"
#include "sndfile_source.h"
#include "vorbis_source.h"

namespace velmor::platform {

namespace {

constexpr uint32_t kDefaultModuleRate = 44100;
constexpr uint32_t kMinModuleRate = 8000;  // libopenmpt's range
constexpr uint32_t kMaxModuleRate = 192000;

// For a container with no decoder here, the ByteSource is dropped as this returns, which closes
// its file. On a match, ownership moves into the decoder, which sets `*error` itself.
std::unique_ptr<Source> openByContainer(std::unique_ptr<ByteSource> bytes, int32_t *error) {
    const Container container = sniffContainer(*bytes);
    switch (container) {
    case Container::RiffWave:
    case Container::Aiff:
    case Container::Flac: return openSndfile(std::move(bytes), container, error);
    case Container::OggVorbis: return openVorbis(std::move(bytes), error);
    case Container::MpegAudio: return openMpeg(std::move(bytes), error);
    case Container::OtherOgg:
    case Container::Module:
    case Container::Foreign:
    case Container::Unknown: break;
    }
    // Not ours: the module loader or the extended formats may take it.
    *error = VP_ERROR_FILEFORM;
    return nullptr;
}

// Runs `open`, keeping every exception on this side of the C interface.
template <typename Open>
std::unique_ptr<Source> guarded(int32_t *error, Open open) {
    // A normal return keeps whatever code the opener wrote; only a thrown exception overwrites it
    // here.
    try {
        return open();
    } catch (const std::bad_alloc &) {
        *error = VP_ERROR_MEM;
    } catch (...) {
        *error = VP_ERROR_UNKNOWN;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Source> openStream(const Input &input, uint32_t flags, int32_t *error) {
    return guarded(error, [&]() -> std::unique_ptr<Source> {
        auto bytes = ByteSource::open(input, error);
        if (!bytes) return nullptr;
        auto source = openByContainer(std::move(bytes), error);
        return source ? applyMonoFlag(std::move(source), flags) : nullptr;
    });
}

std::unique_ptr<Source> openModule(const Input &input, uint32_t flags, uint32_t rate, int32_t *error) {
    return guarded(error, [&]() -> std::unique_ptr<Source> {
        // 0 becomes the default before the range check, so 0 always passes. A rate of 4000 fails
        // with VP_ERROR_FREQ before any file is opened.
        if (rate == 0) rate = kDefaultModuleRate;
        if (rate < kMinModuleRate || rate > kMaxModuleRate) {
            *error = VP_ERROR_FREQ;
            return nullptr;
        }
        auto bytes = ByteSource::open(input, error);
        if (!bytes) return nullptr;
        auto source = openModuleSource(std::move(bytes), rate, error);
        return source ? applyMonoFlag(std::move(source), flags) : nullptr;
    });
}

}  // namespace velmor::platform
