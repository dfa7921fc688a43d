// The cancel of a canned cycle (CNC thread). The cycles themselves come with
// the drilling cycles.
#include "interpreter/canned_cycles.h"

#include "interpreter/modal_state.h"

int32_t dwell_p;
int16_t cycle_z_distance_mode = 90;

void cancel_canned_cycle() {
  modal_codes[GROUP_CANNED_CYCLE] = 80;
  modal_codes_kept[GROUP_CANNED_CYCLE] = 80;
  dwell_p = 0;
}

void reset_canned_cycle_words() {
  dwell_p = 0;
  cycle_z_distance_mode = 90;
}
