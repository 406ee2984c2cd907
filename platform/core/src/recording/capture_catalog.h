// The list of capture devices: the virtual inputs of VELMOR_VIRTUAL_INPUTS, then the real
// capture devices (the default one first). Recording devices count from 0. Built once, on
// first use.
#pragma once

#include <string>
#include <vector>

namespace velmor::platform {

enum class CaptureKind { Virtual, Alsa };

struct CaptureEntry {
    CaptureKind kind = CaptureKind::Virtual;
    std::string description;
    std::string path;       // WAV file of a virtual input, PCM name of a real one
    std::string mixerName;  // ALSA control device whose capture elements are the input lines
};

const std::vector<CaptureEntry> &captureCatalog();

// Parses a VELMOR_VIRTUAL_INPUTS value (WAV paths separated by ';').
std::vector<CaptureEntry> parseVirtualInputs(const char *value);

// The ALSA control device of a listed device name: "hw:N" for a card's device
// ("... (hw:N,M)"), the name itself otherwise ("default", "pulse").
std::string mixerNameOf(const std::string &deviceName);

}  // namespace velmor::platform
