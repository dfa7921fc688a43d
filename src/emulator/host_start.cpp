// Process start-up (work in progress).
#include "emulator/host.h"

int host_main(int, char**) { return 0; }
