// The remote jog handle as the status bar sees it: whether the handle has
// control. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t remote_jog_active;  // non-zero while the remote jog handle has control
