/*
 * Provides the shared folder, streams and output device for the effect tests. A global gtest
 * environment creates one temporary folder and points VELMOR_VIRTUAL_OUTPUTS at a WAV output in it
 * plus a null output. decodingStream writes audio there as float WAV and opens a decoding stream
 * on it. pullAll reads a decoding channel to its end. WavSession opens the WAV device, and its
 * finish call frees the device and reads back the file it wrote.
 */
#include "fx_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "velmor/source.h"

namespace velmor::platform::fx::test {

namespace {

class Folder : public ::testing::Environment {
public:
    Folder() {
        const std::string value = "wav:" + (dir_.path() / "out.wav").string() + ";null";
        // Runs before the core reads VELMOR_VIRTUAL_OUTPUTS; the final argument 1 overwrites any
        // value already set.
        setenv("VELMOR_VIRTUAL_OUTPUTS", value.c_str(), 1);
    }
    static Folder &instance() {
        static Folder *folder = new Folder;
        return *folder;
    }
    const std::filesystem::path &path() const { return dir_.path(); }

private:
    velmor::test::TempDir dir_;
};

// Registered before any test runs so that the variable is set before the core reads it.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(&Folder::instance());

}  // namespace

std::filesystem::path virtualWavPath() { return Folder::instance().path() / "out.wav"; }

VpHandle decodingStream(const velmor::test::Audio &audio, const std::string &name) {
    const auto path = Folder::instance().path() / name;
    if (!velmor::test::writeAudio(path, audio, velmor::test::FileFormat::WavFloat)) return 0;
    return BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
}

velmor::test::Audio pullAll(VpHandle channel) {
    velmor::test::Audio out;
    VpChannelInfo info{};
    // A handle that gives no info yields an empty Audio.
    if (!BASS_ChannelGetInfo(channel, &info)) return out;
    out.rate = static_cast<int>(info.freq);
    out.channels = static_cast<int>(info.chans);
    std::vector<float> block(4096 * info.chans);
    for (;;) {
        const int64_t got = readDecodingChannel(channel, block.data(), 4096);
        if (got <= 0) break;
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + got * info.chans);
    }
    return out;
}

// ok_ records whether the WAV device opened, so the destructor frees only a device that was
// opened.
WavSession::WavSession() { ok_ = BASS_Init(kWavDevice, 44100, 0, nullptr, nullptr) != 0; }

WavSession::~WavSession() {
    if (ok_) BASS_Free();
}

velmor::test::Audio WavSession::finish() {
    if (ok_) BASS_Free();
    // Cleared so the destructor does not free the device a second time.
    ok_ = false;
    return velmor::test::readAudio(virtualWavPath());
}

}  // namespace velmor::platform::fx::test
