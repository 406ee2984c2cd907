/* Compiles the engine header as C and checks a few record layouts at run time as well. */
#include <stdio.h>

#include "dj_api.h"

int main(void) {
    FaderConfig fader = {0};
    fader.mixTime = 15000;
    if (sizeof(VuMeterConfig) != 20 || sizeof(FaderConfig) != 48 || DJ_ERR_OTHER != -100 ||
        DJ_EVENT_CD_STATUS != 27 || fader.mixTime != 15000) {
        fprintf(stderr, "dj_api.h layout mismatch\n");
        return 1;
    }
    return 0;
}
