// The MILL's macro variable number space: which numbers exist, and the read
// and write of each through the frame both configurations share
// (macro_variables.cpp).
#include <cstdint>

#include "interpreter/macro_variables.h"

namespace {
bool in(int32_t n, int32_t lo, int32_t hi) { return n >= lo && n <= hi; }
}  // namespace

int16_t validate_macro_variable(int32_t n) {
  struct range {
    int32_t lo, hi;
  };
  static constexpr range ranges[] = {
      {0, 33},       {100, 199},   {500, 751},   {800, 1068},  {1080, 1087}, {1090, 1098}, {1100, 1155},
      {1264, 1268},  {1601, 2800}, {3000, 3004}, {3006, 3006}, {3011, 3012}, {3020, 3028}, {3030, 3033},
      {3097, 3097},  {3099, 3099}, {3201, 3600}, {3901, 3902}, {4001, 4020}, {4101, 4126}, {5001, 5005},
      {5021, 5025},  {5027, 5029}, {5041, 5045}, {5061, 5065}, {5081, 5085}, {5401, 6200}, {6501, 6999},
      {7501, 7506},  {7601, 7606}, {7701, 7706}, {7801, 7806}, {8000, 8999},
  };
  if (n < 0 || n > INT16_MAX) return -1;
  for (const range& r : ranges)
    if (in(n, r.lo, r.hi)) return int16_t(n);
  // Work offsets: the first five numbers of each block of 20.
  int16_t axis;
  if (macro_work_offset_row(n, &axis) >= 0 && axis <= 4) return int16_t(n);
  return -1;
}

int16_t read_macro_variable(int32_t n, float* value) { return read_shared_macro_variable(n, value); }

int16_t write_macro_variable(int32_t n, float value) { return write_shared_macro_variable(n, value); }
