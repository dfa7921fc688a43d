// The walk of program memory by program lengths (CNC thread).
#include "transfer/memory_walk.h"

#include "program/block_store.h"
#include "program/program_memory.h"

int32_t walk_program_memory(int16_t* count) {
  int32_t sum = 0;
  int16_t programs = 0;
  while (sum < memory_used_end && sum < program_memory_size) {
    int32_t length = get_program_length(sum);
    ++programs;
    if (length < 0) break;
    sum += length;
    if (length == 2) break;
  }
  *count = programs;
  return sum == memory_used_end ? 0 : -sum;
}
