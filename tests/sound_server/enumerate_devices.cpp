// Prints the platform's output devices, then its capture devices, one per line; used to check
// what enumeration writes.
#include <cstdio>

#include "velmor/platform.h"

int main() {
    for (uint32_t device = 0; const char *name = BASS_GetDeviceDescription(device); ++device)
        std::printf("%u %s\n", device, name);
    for (int32_t device = 0; const char *name = BASS_RecordGetDeviceDescription(device); ++device)
        std::printf("in %d %s\n", device, name);
    return 0;
}
