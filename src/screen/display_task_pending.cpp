// Stand-in for the display task until the page framework is built.
#include "screen/display_task.h"

// PENDING: run the screen pass over the screen windows whose masks match.
void run_display_task() {}
