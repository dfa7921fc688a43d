// Stand-in for cutter radius compensation until it is built.
#include "interpreter/cutter_compensation.h"

int16_t comp_held_slot = -1;
int16_t comp_entry_slot = -1;
int32_t comp_radius;

// PENDING: offset the path of the record at the write index, holding it back for the look-ahead.
void start_cutter_compensation() {}

void reset_cutter_compensation_words() {
  comp_held_slot = -1;
  comp_entry_slot = -1;
  comp_radius = 0;
}
