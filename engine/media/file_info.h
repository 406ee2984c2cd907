// A player's file information: the MPEG analysis of its file and the ID3v1 tag texts.
//
// Thread contract: owned by its player and used under the player's guard only.
#pragma once

#include <cstdint>
#include <string>

#include "dj_api.h"
#include "mpeg_analysis.h"

namespace velmor::engine {

using media::MpegAnalysis;

class CFileInfo {
public:
    CFileInfo();
    virtual ~CFileInfo() = default;
    // The analysis record points into this object's buffers.
    CFileInfo(const CFileInfo &) = delete;
    CFileInfo &operator=(const CFileInfo &) = delete;

    // Parses a raw 128-byte ID3v1 block (starting at "TAG"; the marker is not checked).
    virtual void parseId3v1(const uint8_t *block);
    // Sets the tag kind, track text and genre texts from a 128-byte ID3v1 block.
    virtual void finishId3v1(const uint8_t *block);
    // Analyses an MPEG file: the frame scan, then the tag markers. False when the scan fails.
    virtual bool analyzeFile(const std::string &path);

    // Empties the object: frameCount and tagKind 0, the other numbers -1, every text empty.
    void reset();

    MpegAnalysis analysis;
    int32_t tagKind = DJ_TAG_NONE;
    std::string trackText;
    std::string genreNumberText;
    std::string genreName;
    char titleBuf[31] = {};
    char artistBuf[31] = {};
    char albumBuf[31] = {};
    char yearBuf[5] = {};
    char commentBuf[31] = {};

private:
    void copyId3v1Texts(const uint8_t *block);
    void readTagMarkers(const std::string &path);
};

}  // namespace velmor::engine
