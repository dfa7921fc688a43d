// Stand-ins for the rotary brakes until they are built.
#include "executive/devices/rotary_brakes.h"

int16_t axis_clamp_word[5];

// PENDING: -1 when, with MAP 4TH AXIS, axis 3 or 4 has lock 1, or lock 2 outside JOG and CONV_JOG.
int16_t is_rotary_axis_locked(int16_t) { return 0; }
// PENDING: the rotary index request of the operator station.
void run_rotary_index_button() {}
// PENDING: the load station rotary index.
void run_load_station_rotary() {}

void reset_rotary_brake_words() {
  for (auto& w : axis_clamp_word) w = 0;
}
