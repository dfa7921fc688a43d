// Modal state of the block parser that other subsystems read. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

extern int16_t rounding_mode_flag;  // non-zero: round_to_int rounds halves towards zero
