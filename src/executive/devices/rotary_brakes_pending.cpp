// Stand-ins for the rotary brakes until they are built.
#include "executive/devices/rotary_brakes.h"

int16_t axis_clamp_word[5];

// PENDING: the rotary index request of the operator station.
void run_rotary_index_button() {}
// PENDING: the load station rotary index.
void run_load_station_rotary() {}

void reset_rotary_brake_words() {
  for (auto& w : axis_clamp_word) w = 0;
}
