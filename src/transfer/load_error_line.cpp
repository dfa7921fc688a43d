// The note of a rejected line of a program load or receive: the program's
// name, its line number and the line itself, kept in load_error_line for
// the operator. CNC thread.
#include <cstring>

#include "program/tokenizer.h"
#include "screen/format.h"
#include "transfer/disk_read.h"

char load_error_line[load_error_line_size];

void format_load_error_line(const char* name, int32_t line_number) {
  int16_t n = 0;
  for (int16_t i = 0; i < 7 && name[i] && name[i] != '\r' && name[i] != '\n'; ++i) load_error_line[n++] = name[i];
  if (line_number < 0)
    n = int16_t(n + format_string_n(load_error_line + n, size_t(load_error_line_size - n), "(?)"));
  else
    n = int16_t(n + format_string_n(load_error_line + n, size_t(load_error_line_size - n), "(%ld)", line_number));
  for (int16_t i = 0; i < 80 && n < load_error_line_size - 1; ++i) {
    const char c = token_text_buffer[i];
    if (c == 0) break;
    if (line_number >= 0 && (c == '\r' || c == '\n' || c == ';')) {
      load_error_line[n++] = '\r';
      break;
    }
    load_error_line[n++] = c;
  }
  load_error_line[n] = 0;
}

void reset_load_error_line_words() {
  std::memset(load_error_line, 0, sizeof load_error_line);
}
