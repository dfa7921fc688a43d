// The G92 row and the offsets check word.
#include "offsets/offset_tables.h"

#include <cstring>

#include "executive/stored_tables.h"

int32_t g92_offset[work_offset_axis_count];

int16_t work_offset_row_of_code(int16_t code, int16_t g154_number) {
  if (code == 52) return 0;
  if (code == 154) return int16_t(g154_number + 6);
  if (code >= 110) return int16_t(code - 103);
  return int16_t(code - 53);
}

void renew_offset_check_word() { table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc()); }

void reset_offset_table_words() {
  std::memset(g92_offset, 0, sizeof g92_offset);
}
