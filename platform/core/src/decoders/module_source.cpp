/*
 * Plays tracker modules through libopenmpt. load builds the module either straight from a memory
 * image or through callbacks that read the ByteSource. ModuleSource renders it as interleaved
 * stereo float at a fixed rate, and openModuleSource ties the two together. The reported channel
 * type comes from libopenmpt's type metadata, with the MO3 bit added when the module was packed
 * that way.
 */
#include "module_source.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <string>

namespace velmor::platform {

namespace {

size_t readBytes(void *stream, void *out, size_t bytes) {
    // A read error (-1) reaches libopenmpt as 0 bytes, the same as the end of the stream.
    const int64_t got = static_cast<ByteSource *>(stream)->read(out, bytes);
    return got < 0 ? 0 : static_cast<size_t>(got);
}
int seekBytes(void *stream, int64_t offset, int whence) {
    return static_cast<ByteSource *>(stream)->seek(offset, whence) < 0 ? -1 : 0;
}
int64_t tellBytes(void *stream) { return static_cast<ByteSource *>(stream)->tell(); }

struct ModuleDeleter {
    void operator()(openmpt_module *module) const { openmpt_module_destroy(module); }
};
using Module = std::unique_ptr<openmpt_module, ModuleDeleter>;

// libopenmpt's metadata string is copied, then freed; a missing value becomes an empty string.
std::string metadata(openmpt_module *module, const char *key) {
    const char *value = openmpt_module_get_metadata(module, key);
    std::string text = value ? value : "";
    openmpt_free_string(value);
    return text;
}

// Formats outside the five classic ones map to their nearest relative; anything else plays
// as a MOD.
uint32_t typeOfFormat(const std::string &format) {
    if (format == "mtm") return VP_CTYPE_MUSIC_MTM;
    if (format == "s3m" || format == "stm" || format == "stx") return VP_CTYPE_MUSIC_S3M;
    if (format == "xm") return VP_CTYPE_MUSIC_XM;
    if (format == "it" || format == "mptm") return VP_CTYPE_MUSIC_IT;
    return VP_CTYPE_MUSIC_MOD;
}

uint32_t channelTypeOf(openmpt_module *module) {
    const std::string type = metadata(module, "type");
    // An MO3 file is typed by the format it packs: an XM inside MO3 gives VP_CTYPE_MUSIC_XM with
    // VP_CTYPE_MUSIC_MO3 added.
    if (type == "mo3") return typeOfFormat(metadata(module, "originaltype")) | VP_CTYPE_MUSIC_MO3;
    const uint32_t base = typeOfFormat(type);
    return metadata(module, "container") == "mo3" ? base | VP_CTYPE_MUSIC_MO3 : base;
}

Module load(ByteSource &bytes) {
    // Ends at the song end instead of fading out, so the rendered length is the song's length.
    // A seek stops the notes that were sounding and starts the ones that sound at the new
    // position, as if the song had played up to there.
    const openmpt_module_initial_ctl ctls[] = {
        {"play.at_end", "stop"}, {"seek.sync_samples", "1"}, {nullptr, nullptr}};
    int error = 0;
    if (bytes.memory())
        return Module(openmpt_module_create_from_memory2(bytes.memory(), static_cast<size_t>(bytes.size()),
                                                         openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
                                                         nullptr, &error, nullptr, ctls));
    const openmpt_stream_callbacks callbacks{readBytes, seekBytes, tellBytes};
    return Module(openmpt_module_create2(callbacks, &bytes, openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, &error, nullptr, ctls));
}

class ModuleSource final : public Source {
public:
    // type_ is computed from module_ in the initializer list, which works only because module_ is
    // declared before type_.
    ModuleSource(Module module, uint32_t rate) : module_(std::move(module)), rate_(rate), type_(channelTypeOf(module_.get())) {
        // Repeat count 0 plays the song once, so the duration read next covers one pass. For
        // example, 90.5 seconds at 44100 Hz gives 3991050 frames, and a non-positive duration
        // gives a length of 0.
        openmpt_module_set_repeat_count(module_.get(), 0);
        const double seconds = openmpt_module_get_duration_seconds(module_.get());
        length_ = seconds > 0 ? std::llround(seconds * rate_) : 0;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return 2; }
    uint32_t channelType() const override { return type_; }
    int64_t lengthFrames() const override { return length_; }
    bool isModule() const override { return true; }

    int64_t read(float *out, int64_t frames) override {
        int64_t total = 0;
        // libopenmpt may return fewer frames than asked, so this loops; 0 frames means the song
        // has ended. Each frame is two floats, hence the offset total * 2.
        while (total < frames) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                module_.get(), static_cast<int32_t>(rate_), static_cast<size_t>(frames - total), out + total * 2);
            if (got == 0) break;
            total += static_cast<int64_t>(got);
        }
        return total;
    }

    bool seek(uint64_t frame) override {
        // The length itself is a valid target; with a length of 0, only frame 0 can be reached.
        // Frames become seconds at the render rate.
        if (static_cast<int64_t>(frame) > length_) return false;
        openmpt_module_set_position_seconds(module_.get(), static_cast<double>(frame) / rate_);
        return true;
    }

private:
    Module module_;
    uint32_t rate_;
    uint32_t type_;
    int64_t length_ = 0;
};

}  // namespace

std::unique_ptr<Source> openModuleSource(std::unique_ptr<ByteSource> bytes, uint32_t rate, int32_t *error) {
    // libopenmpt keeps its own copy of the module, so the bytes are not needed after loading.
    Module module = load(*bytes);
    if (!module) {
        *error = VP_ERROR_FILEFORM;
        return nullptr;
    }
    *error = VP_OK;
    return std::make_unique<ModuleSource>(std::move(module), rate);
}

}  // namespace velmor::platform
