// Shared pieces of the fx library tests over the real core: a virtual WAV output for the
// process, decoding streams over written fixtures, and pulling a decoding channel dry.
#pragma once

#include <filesystem>
#include <string>

#include "fixtures.h"
#include "velmor/platform.h"

namespace velmor::platform::fx::test {

constexpr int kWavDevice = 1;  // the first virtual output writes what it plays to a WAV file

std::filesystem::path virtualWavPath();

// A decoding stream over `audio`, written as a float WAV into the test's private folder.
VpHandle decodingStream(const velmor::test::Audio &audio, const std::string &name);

// Everything a decoding channel still delivers, as float audio.
velmor::test::Audio pullAll(VpHandle channel);

// BASS_Init of the WAV output on construction, BASS_Free at the latest on destruction.
class WavSession {
public:
    WavSession();
    ~WavSession();
    WavSession(const WavSession &) = delete;
    WavSession &operator=(const WavSession &) = delete;
    bool ok() const { return ok_; }
    // Frees the device (closing its file) and returns what it played.
    velmor::test::Audio finish();

private:
    bool ok_ = false;
};

}  // namespace velmor::platform::fx::test
