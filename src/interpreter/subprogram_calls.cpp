// The call stack words as the parser and the queue read them (CNC thread).
// The calls and returns themselves come with the subprogram calls.
#include "interpreter/subprogram_calls.h"

int16_t call_stack_depth;
int16_t macro_local_level;
int16_t run_source_flags;
int16_t call_file_marker;

void reset_subprogram_call_words() {
  call_stack_depth = 0;
  macro_local_level = 0;
  run_source_flags = 0;
  call_file_marker = 0;
}
