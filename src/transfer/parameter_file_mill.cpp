// The MILL parameter file: the common head (ten axes), the five lead-screw
// blocks X, Y, Z (int8) and A, B (int16), and the 23 rotary tables after
// their check word N7000; and its reader. CNC thread.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/derived_values.h"
#include "executive/bbu_layout.h"
#include "executive/parameters.h"
#include "executive/power_up.h"
#include "executive/stored_tables.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/transfer_frame.h"
#include "transfer/table_texts.h"

namespace {

constexpr int16_t label_first_rotary_model = 414;  // rotary model 1; models 1..21 follow
constexpr int16_t file_rotaries = 23;
// 23 tables of 46 values. The reader compares its count of rotary lines with this to tell whether
// the section was whole.
constexpr int16_t rotary_value_count = rotary_table_models * rotary_table_values;  // 1058
constexpr int16_t lead_screw_entries = 256;

// k counts from 0 within each group. X, Y and Z lie 256 bytes apart; the 16-bit tables A and B
// take 512 bytes each, so B is k = 1 at offset 512.
int8_t* lead_screw_bytes(int16_t k) { return bbu_array<int8_t>(bbu::lead_screw_x + uint32_t(k) * 256); }
int16_t* lead_screw_words(int16_t k) { return bbu_array<int16_t>(bbu::lead_screw_a + uint32_t(k) * 512); }

// A line formatted and written; -1 when the writer refused it.
template <typename... A>
int16_t format_line_to(text_line_writer put, const char* format, const A&... args) {
  char line[160];
  format_string(line, format, args...);
  return put(line);
}

const char* skip_blanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// The name of rotary table t (0..22) without its leading blanks.
void rotary_table_name(int16_t t, char* out, size_t size) {
  char name[12] = {};
  if (t <= 20) {
    format_string(name, "%.11s", get_label_text(int16_t(label_first_rotary_model + t)));
  } else {
    // The user names sit in slots of 10 bytes, of which 8 are copied. The copy brings no
    // terminator of its own, so one is set behind it before the text is used.
    std::memcpy(name, bbu_array<char>(bbu::rotary_user_names + uint32_t(t - 21) * 10), 8);
    name[8] = 0;
  }
  format_string_n(out, size, "%s", skip_blanks(name));
}


}  // namespace

int16_t write_parameter_file(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  if (write_parameter_file_head(put, file_rotaries) != 0) return -1;
  static constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  for (int16_t k = 0; k < 3; ++k)
    if (write_lead_screw_block(put, letters[k], 1000 * (k + 1), lead_screw_bytes(k), nullptr) != 0) return -1;
  // The block base continues from the three byte tables: A is written from N4001 and B up to
  // N5256. Passing no byte table makes write_lead_screw_block read the words.
  for (int16_t k = 0; k < 2; ++k)
    if (write_lead_screw_block(put, letters[3 + k], 1000 * (k + 4), nullptr, lead_screw_words(k)) != 0) return -1;
  show_message(get_message_text(MESSAGE_SENDING_ROTARYS), 1);
  if (format_line_to(put, "N%04ld V%d", int32_t(7000), table_check_words[CHECK_ROTARY]) != 0) return -1;
  char text[48];
  for (int16_t t = 0; t < rotary_table_models; ++t) {
    rotary_table_name(t, text, sizeof text);
    if (format_line_to(put, "(ROTARY %s)", text) != 0) return -1;
    for (int16_t j = 0; j < rotary_table_values; ++j)
      if (format_line_to(put, "N%04d V%ld", 7001 + 100 * t + j, rotary_tables[t * rotary_table_values + j]) != 0)
        return -1;
  }
  return 0;
}

int16_t read_parameter_file(int16_t dest) {
  int32_t lead_screw_lines = 0, rotary_lines = 0;
  int16_t check_rotary = 0;
  int32_t* const rotary_values = rotary_tables;
  parameter_file_read r;
  receive_text_line(dest, 0, 0);
  while (next_own_parameter_line(dest, r)) {
    if (r.number == 7000) {
      check_rotary = int16_t(r.value);
    } else if (r.number >= 1001 && r.number <= 5256) {
      // N4001 gives table 4 and entry 0. Numbers such as N2000 (entry -1) or N1257 (entry 256)
      // belong to no table; they are skipped without being counted.
      const int16_t table = int16_t(r.number / 1000), entry = int16_t(r.number % 1000 - 1);
      if (entry < 0 || entry >= lead_screw_entries) continue;
      if (table <= 3) lead_screw_bytes(int16_t(table - 1))[entry] = int8_t(r.value);
      else lead_screw_words(int16_t(table - 4))[entry] = int16_t(r.value);
      ++lead_screw_lines;
    } else if (r.number >= 7001 && r.number <= 9246) {
      const int16_t table = rotary_table_of_number(r.number);
      if (table < 0) {
        r.bad_number = true;
        continue;
      }
      // Takes out the 54 unused numbers of each hundred before this table: N7101 is table 2, and
      // 100 - 54 gives index 46, the first value behind table 1.
      rotary_values[(r.number - 7001) - 54 * (table - 1)] = r.value;
      ++rotary_lines;
    }
  }
  // Lines are counted, not distinct entries, so a repeated line upsets the total just as a lost
  // one does. finish_parameter_file_read then posts an alarm, but that alone does not make it
  // fail.
  const bool sections_whole = lead_screw_lines == 5 * lead_screw_entries && rotary_lines == rotary_value_count;
  // On failure the rotary check word stays as it was, while values from lines already read remain
  // in the tables.
  if (finish_parameter_file_read(dest, r, sections_whole) != 0) return -1;
  if (check_rotary == 0) post_alarm(ALARM_ROTARY_CRC_MISSING);
  else if (check_rotary != int16_t(rotary_table_checksum())) post_alarm(ALARM_ROTARY_CRC);
  // The word from the file is kept even when it is 0 or does not match the tables.
  table_check_words[CHECK_ROTARY] = check_rotary;
  mark_page_for_redraw(-1);
  return 0;
}
