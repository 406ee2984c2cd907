// Writes test audio with FFmpeg's encoders and muxers (the ext formats libsndfile cannot write).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "fixtures.h"

namespace velmor::test {

// Encodes `audio` with the encoder `codec` (e.g. "aac", "wmav2") into the container `muxer`
// (e.g. "ipod", "asf"), with the container tags `metadata` ("title", "artist"...). False with
// `*why` set when the encoder or muxer is missing or fails.
bool encodeWithFfmpeg(const std::filesystem::path &path, const Audio &audio, const std::string &codec,
                      const std::string &muxer, std::string *why,
                      const std::map<std::string, std::string> &metadata = {});

}  // namespace velmor::test
