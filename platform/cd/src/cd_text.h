// CD-TEXT as the library hands it out: "KEY=value" texts, each ended by a NUL. Disc texts carry
// plain keys (TITLE), track texts the track's position from 1 (TITLE1).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmor::platform::cd {

// texts[0] holds the disc's texts, texts[n] those of track n; keys are the names below.
using CdTexts = std::vector<std::map<std::string, std::string>>;

// The keys in the order they are listed: TITLE, PERFORMER, SONGWRITER, COMPOSER, ARRANGER,
// MESSAGE, GENRE, UPC_EAN, ISRC.
const std::vector<std::string> &cdTextKeys();

// Disc texts first, then track by track, each in key order; empty values are left out.
std::string formatCdText(const CdTexts &texts);

}  // namespace velmor::platform::cd
