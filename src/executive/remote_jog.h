// The remote jog handle as the status bar sees it: whether the handle has
// control. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t remote_jog_active;  // non-zero while the remote jog handle has control

// Puts this area's RAM words back to their values at program start.
void reset_remote_jog_words();
