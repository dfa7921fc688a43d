// The walk of program memory by program lengths (CNC thread).
#include "transfer/memory_walk.h"

#include "config.h"
#include "program/block_store.h"
#include "program/program_memory.h"

int32_t walk_program_memory(int16_t* count) {
  int32_t sum = 0;
  int16_t programs = 0;
  if constexpr (is_lathe) {
    // The walk stops once it reaches or passes the used end: walking on past
    // it would count the empty slot behind the last program as a program.
    while (sum < memory_used_end && sum < program_memory_size) {
      const int32_t length = get_program_length(sum);
      if (length < 0) {
        *count = programs;
        return length;
      }
      // A length that does not advance the walk would hold it at this offset for ever.
      if (length == 0) {
        *count = programs;
        return sum > 0 ? -sum : -1;
      }
      ++programs;
      sum += length;
      if (sum > program_memory_size) {
        *count = programs;
        return -sum;
      }
      if (length == 2) break;
    }
    *count = programs;
    return sum == memory_used_end ? 0 : -sum;
  }
  while (sum < memory_used_end && sum < program_memory_size) {
    int32_t length = get_program_length(sum);
    ++programs;
    if (length < 0) break;
    if (length == 0) {
      // A length that does not advance the walk would hold it at this offset for ever.
      *count = programs;
      return sum > 0 ? -sum : -1;
    }
    sum += length;
    if (length == 2) break;
  }
  *count = programs;
  return sum == memory_used_end ? 0 : -sum;
}
