// The interpreter's five program slots, put back at power-up (CNC thread).
#include "interpreter/run_state.h"

int32_t interpreter_program_slots[interpreter_program_slot_count];
int16_t program_slot_counters[interpreter_program_slot_count];
int16_t program_slot_lengths[interpreter_program_slot_count];

void reset_interpreter_program_slots() { reset_program_slot_words(); }

void reset_program_slot_words() {
  for (int16_t i = 0; i < interpreter_program_slot_count; ++i) {
    interpreter_program_slots[i] = program_slot_free;
    program_slot_counters[i] = 0;
    program_slot_lengths[i] = program_slot_line_length;
  }
}
