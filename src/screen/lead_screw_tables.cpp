// The linear fill of the lead-screw compensation tables (CNC thread).
#include "screen/lead_screw_tables.h"

namespace {

// Linear fill shared by the byte and the word tables: entries start+1 ..
// end-1 follow the straight line from entry start to entry end. The
// accumulator holds the value times 256; each entry takes its upper part.
template <typename T>
int16_t interpolate_table(T* table, int16_t start, int16_t end) {
  if (end <= 0 || start >= 255) return end;
  int32_t end_value = 0;
  if (end < 256) end_value = table[end];
  else end = 256;
  int32_t start_value = end_value;
  if (start > 0) start_value = table[start];
  else start = 0;
  if (end - start <= 1) return start;
  int32_t step = (end_value - start_value) * 256 / (end - start);
  int32_t acc = start_value * 256;
  for (int16_t i = int16_t(start + 1); i < end; ++i) {
    acc += step;
    table[i] = T(acc >> 8);
  }
  return end;
}

}  // namespace

int16_t interpolate_byte_table(int8_t* table, int16_t start, int16_t end) { return interpolate_table(table, start, end); }

// Mended: a 32-bit accumulator, so steep word tables do not overflow.
int16_t interpolate_short_table(int16_t* table, int16_t a, int16_t b) {
  return a <= b ? interpolate_table(table, a, b) : interpolate_table(table, b, a);
}
