// The LATHE parameter file: the common head (twelve axes, 552 per-axis and
// 277 common slots, no rotary tables), then the six lead-screw blocks X, Y, Z
// (int8) and A, B, C (int16) numbered N1001..N6256, and nothing after the C
// block; and its reader. CNC thread.
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/derived_values.h"
#include "executive/parameters.h"
#include "executive/power_up.h"
#include "executive/stored_tables.h"
#include "program/tokenizer.h"
#include "screen/screen_pass.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

constexpr int16_t lead_screw_entries = 256;
constexpr int16_t lead_screw_tables = 6;  // X Y Z A B C, blocks 1000..6000

// Table k (0..5): X, Y, Z hold int8 entries, A, B, C int16 entries.
int8_t* lead_screw_bytes(int16_t k) { return bbu_array<int8_t>(bbu::lead_screw_x + uint32_t(k) * 256); }
int16_t* lead_screw_words(int16_t k) {
  return k == 5 ? bbu_array<int16_t>(bbu::lead_screw_c) : bbu_array<int16_t>(bbu::lead_screw_a + uint32_t(k - 3) * 512);
}

}  // namespace

int16_t write_parameter_file(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  if (write_parameter_file_head(put, 0) != 0) return -1;
  static constexpr char letters[lead_screw_tables] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
  for (int16_t k = 0; k < lead_screw_tables; ++k) {
    const bool bytes = k < 3;
    if (write_lead_screw_block(put, letters[k], 1000 * (k + 1), bytes ? lead_screw_bytes(k) : nullptr,
                               bytes ? nullptr : lead_screw_words(k)) != 0)
      return -1;
  }
  return 0;
}

int16_t read_parameter_file(int16_t dest) {
  int32_t lead_screw_lines = 0, c_lines = 0;
  parameter_file_read r;
  // N0 and N1000 replace the stored check words; a text without them keeps the old ones.
  r.check_parameters = table_check_words[CHECK_PARAMETERS];
  r.check_lead_screw = table_check_words[CHECK_LEAD_SCREW];
  receive_text_line(dest, 0, 0);
  while (next_own_parameter_line(dest, r)) {
    if (r.number == 7000) {
      // The common format's rotary word: kept, never checked (the lathe has no rotary tables).
      table_check_words[CHECK_ROTARY] = int16_t(r.value);
    } else if (r.number >= 1001 && r.number <= 6256) {
      const int16_t table = int16_t(r.number / 1000 - 1), entry = int16_t(r.number % 1000 - 1);
      if (entry < 0 || entry >= lead_screw_entries) continue;
      if (table < 3) lead_screw_bytes(table)[entry] = int8_t(r.value);
      else lead_screw_words(table)[entry] = int16_t(r.value);
      (table == 5 ? c_lines : lead_screw_lines) += 1;
    }
    // Any other number (the common format's rotary section from N7001 among them) is skipped.
  }
  const bool sections_whole = lead_screw_lines == 5 * lead_screw_entries && c_lines == lead_screw_entries;
  if (finish_parameter_file_read(dest, r, sections_whole) != 0) return -1;
  mark_page_for_redraw(-1);
  return 0;
}
