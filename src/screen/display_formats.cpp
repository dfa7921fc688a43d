// Display services for numbers (CNC thread).
#include "screen/display_formats.h"

#include <cstring>

#include "executive/input_line.h"
#include "screen/format.h"

int16_t get_input_line_number() {
  int16_t n = input_line_length;
  if (n > 5) return -1;
  int32_t value = 0;
  for (int16_t i = 0; i < n; ++i) {
    char c = input_line[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Mended: a number that does not fit 16 bits is refused instead of wrapping.
  return value > 32767 ? -1 : int16_t(value);
}

void format_duration_hms(int32_t ticks, char* out) {
  uint32_t seconds = uint32_t(ticks) / 50;
  char text[32];
  format_string(text, "%1u:%2u:%2u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  for (int i = 0; i < 7 && text[i]; ++i)
    if (text[i] == ' ') text[i] = '0';
  std::memcpy(out, text, std::strlen(text) + 1);
}
