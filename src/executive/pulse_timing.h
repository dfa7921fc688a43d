// The pulse timing page: the cycle, forward and reverse pulse timings that
// the controller measures, drawn in text cells in two drawing steps. Runs on
// the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

extern int16_t pulse_timing_step;  // 1 starts a new measurement; the page's drawing steps follow

void draw_pulse_timing_page();

// Puts this area's RAM words back to their values at program start.
void reset_pulse_timing_words();
