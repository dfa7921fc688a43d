// The call stack words as the parser and the queue read them (CNC thread).
// The calls and returns themselves come with the subprogram calls.
#include "interpreter/subprogram_calls.h"

#include "executive/block_builders.h"
#include "interpreter/read_ahead.h"
#include "program/program_memory.h"

int16_t call_stack_depth;
int16_t macro_local_level;
int16_t run_source_flags;
int16_t call_file_marker;

int32_t find_sequence_from_start(int32_t label) {
  // Device-file programs are searched by the device run, which keeps its own positions.
  if ((run_source_flags & source_from_device_mask) == source_from_device) return -1;
  if (run_program_index < 0 || run_program_index >= directory_entries) return -1;
  const int32_t start = program_offsets[run_program_index];
  if (start < 0) return -1;
  return find_block_target('N', label, start, start);
}

void reset_subprogram_call_words() {
  call_stack_depth = 0;
  macro_local_level = 0;
  run_source_flags = 0;
  call_file_marker = 0;
}
