/* A host built from the installed header and library alone (through pkg-config): it starts the
 * engine, asks it for its outputs and shuts it down. Plain C, as many hosts are. */
#include <stdio.h>

#include "dj_api.h"

int main(void) {
    if (djInit(1) != 1) {
        fprintf(stderr, "djInit failed\n");
        return 1;
    }
    const int16_t outputs = djGetOutputsCount();
    printf("outputs %d\n", outputs);
    printf("text of -1: %s\n", djGetErrorText(-1));
    djExit();
    return outputs >= 1 ? 0 : 1;
}
