// The pulse timing page of the position sub-pages (entry kind 14, debug
// display mode): its step word, which KZORIG sets to start a measurement.
#include "executive/pulse_timing.h"

int16_t pulse_timing_step;

// The emulated controller produces no pulse train to time (each move ends at
// once), so the measurement has nothing to draw; the page stays empty.
void draw_pulse_timing_page() { pulse_timing_step = 0; }

void reset_pulse_timing_words() {
  pulse_timing_step = 0;
}
