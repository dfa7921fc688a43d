// Stand-in for the pulse timing page until the machine services are built.
#include "executive/pulse_timing.h"

int16_t pulse_timing_step;

// PENDING: measure and draw the cycle, forward and reverse pulse timings in two steps.
void draw_pulse_timing_page() {}

void reset_pulse_timing_words() {
  pulse_timing_step = 0;
}
