// Stand-ins for the remote jog handle's pages and jogging until they are built.
#include "executive/remote_jog.h"

// PENDING: the page table picks the page for the display and mode (the
// inactive page while inactive_reason is set on device 1), and one step of the
// page's step table sends at most one command per pass.
void run_pendant_page_machine(int16_t) {}
// PENDING: the page keys of the current page: jogging, offset, run and
// recovery pages take their bits out of the gathered buttons.
void handle_pendant_page_keys(int16_t) {}
// PENDING: 0 while device 1 has no link type or is disabled; else the shuttle
// step when non-zero, else the pendant's jog increment.
int16_t get_pendant_jog_step() { return 0; }
// PENDING: 0 while device 1 has no link type or is disabled; else the letter
// of the usable axis the selector points at, 0xFF when refused.
int16_t read_pendant_axis_selector() { return 0; }
