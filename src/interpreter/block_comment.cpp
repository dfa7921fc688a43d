// The comment of a stored block, as the macro stop, the macro alarm and the
// input block show it (CNC thread). A comment item is '(' followed by its
// characters up to and with ')'.
#include "interpreter/dprnt.h"

#include "program/program_memory.h"
#include "transfer/remote_program.h"

namespace {

constexpr int16_t comment_scan_limit = 77;  // characters looked at for the ')'

int16_t copy_comment(const uint8_t* data, int32_t position, int32_t end, char* buffer) {
  buffer[0] = 0;
  // The items of the block up to its '(' or its ';'.
  int32_t at = position + 2;
  while (at < end && data[at] != '(' && data[at] != ';' && data[at] != 0) {
    const int32_t next = next_item(data, at);
    if (next <= at) return 0;
    at = next;
  }
  if (at >= end || data[at] != '(') return 0;
  int16_t length = 0;
  for (int16_t i = 1; i <= comment_scan_limit && at + i < end; ++i) {
    const char c = char(data[at + i]);
    if (c == ')') {
      buffer[length] = 0;
      return length;
    }
    if (length < block_comment_limit) buffer[length++] = c;
  }
  // No ')' within reach: not a comment that can be shown.
  buffer[0] = 0;
  return 0;
}

}  // namespace

int16_t read_block_comment(int32_t position, char* buffer) {
  if (position < 0) return copy_comment(file_block_buffer, 0, int32_t(sizeof file_block_buffer), buffer);
  if (position >= program_memory_size || program_memory[position] != '@') {
    buffer[0] = 0;
    return 0;
  }
  return copy_comment(program_memory, position, program_memory_size, buffer);
}
