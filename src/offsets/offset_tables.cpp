// The G92 row and the offsets check word.
#include "offsets/offset_tables.h"

#include <cstring>

#include "executive/stored_tables.h"

int32_t g92_offset[work_offset_axis_count];

void renew_offset_check_word() { table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc()); }

void reset_offset_table_words() {
  std::memset(g92_offset, 0, sizeof g92_offset);
}
