/*
 * Maps a wave format tag to a display name by a linear search of a fixed table. A tag missing from
 * the table is formatted with its number instead.
 */
#include "wave_format_names.h"

#include <cstdio>

namespace velmor::media {

namespace {

struct Name {
    uint16_t tag;
    const char *name;
};

// Tags in the table are unique, though some names repeat across tags. The search stops at the one
// matching entry, so the order only keeps the table readable.
constexpr Name kNames[] = {
    {0, "** RESERVED INVALID TAG **"}, {1, "PCM"}, {2, "Microsoft ADPCM"}, {3, "MV's *UNREGISTERED* ADPCM"},
    {5, "IBM CVSD"}, {6, "A-Law"}, {7, "u-Law"}, {16, "OKI ADPCM"}, {17, "IMA/DVI ADPCM"},
    {18, "Media Space ADPCM"}, {19, "Sierra ADPCM"}, {20, "CCITT G.723 ADPCM"}, {21, "DIGI STD"},
    {22, "DIGI FIX"}, {23, "Dialogic Corporation ADPCM"}, {24, "Media Vision, Inc. ADPCM"},
    {32, "Yamaha ADPCM"}, {33, "Sonarc"}, {34, "DSP Group TrueSpeech"}, {35, "Echo SC1"},
    {36, "Audiofile AF36"}, {37, "APTX"}, {38, "Audiofile AF10"}, {48, "Dolby AC2"}, {49, "GSM 6.10"},
    {50, "MSN AUDIO"}, {51, "Antex Electronics Corporation"}, {52, "Control Resources Limited"},
    {53, "DSP Solutions, Inc."}, {54, "DSP Solutions, Inc."}, {55, "Control Resources Limited"},
    {56, "Natural MicroSystems"}, {57, "Crystal Semiconductor IMA ADPCM"}, {58, "Echo Speech Corporation"},
    {59, "Rockwell International"}, {60, "Rockwell International"}, {61, "Xebec Multimedia Solutions Limited"},
    {64, "CCITT G.721 ADPCM"}, {65, "Antex Electronics Corporation"}, {80, "MPEG"},
    {85, "ISO/MPEG Layer3 Format Tag"}, {96, "Cirrus Logic"}, {97, "ESS Technology"}, {98, "Voxware Inc"},
    {100, "APICOM"}, {101, "APICOM"}, {103, "DSAT DISPLAY"}, {128, "Softsound, Ltd."}, {256, "Rhetorex Inc"},
    {512, "Creative Labs ADPCM"}, {514, "Creative Labs FASTSPEECH8"}, {515, "Creative Labs FASTSPEECH10"},
    {544, "Quarterdeck Corporation"}, {768, "Fujitsu Corp."}, {1024, "Brooktree Corporation"},
    {4096, "Ing C. Olivetti & C., S.p.A."}, {4097, "Ing C. Olivetti & C., S.p.A."},
    {4098, "Ing C. Olivetti & C., S.p.A."}, {4099, "Ing C. Olivetti & C., S.p.A."},
    {4100, "Ing C. Olivetti & C., S.p.A."}, {4352, "Lernout & Hauspie"}, {5120, "Norris Communications, Inc."},
    {65535, "** RESERVED DEVELOPMENT ONLY TAG **"},
};

}  // namespace

std::string waveFormatName(uint16_t tag) {
    for (const auto &n : kNames)
        if (n.tag == tag) return n.name;
    char unknown[32];
    // For example tag 4 is not in the table and gives "[4] (unknown)". Five digits need 17
    // characters plus the NUL, which fits in 32.
    std::snprintf(unknown, sizeof unknown, "[%u] (unknown)", static_cast<unsigned>(tag));
    return unknown;
}

}  // namespace velmor::media
