// The shape store: program O80000 written from shape_table and read back
// into it, one shape cleared, and the conversion of every shape after a
// change of DIMENSIONING. O80000 is an ordinary program that the operator may
// edit, send or receive, so the reader takes whatever it holds without
// indexing outside the tables: it walks the stored blocks of O80000 item by
// item, stops at the program's end even without the end marker, and ignores
// lines beyond the format's limits. Common; CNC thread.
#include "conversational/shape_store.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/shape_creator.h"
#include "executive/input_line.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t shape_units_pending;

namespace {

constexpr const char* start_marker = "(KWZ SHAPE PROGRAM";
constexpr const char* end_marker = "(END OF KWZ SHAPE PROGRAM)";
constexpr int16_t max_corner_slot = shape_corner_count - 2;  // a slot and the one after it

void say(int16_t message) { show_message(get_message_text(message), -1); }

bool is_shape_empty(int16_t shape) {
  return std::strncmp(shape_names[shape], shape_text(SHT_EMPTY), 3) == 0;
}

void select_by_number(int32_t number) {
  format_string(input_line, "O%ld", static_cast<long>(number));
  input_line_length = int16_t(std::strlen(input_line));
  select_program_command(0);
}

bool begins_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A decimal integer: optional sign, the digits up to the first other
// character; nothing gives 0. Saturates instead of overflowing.
int32_t parse_value(const char* text, int16_t length) {
  int16_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return int32_t(negative ? -v : v);
}

// The reader's position in O80000.
struct scan_rec {
  int32_t pos;   // offset in program_memory of the next item
  int32_t end;   // offset of the program's terminator
};

// The next comment of O80000 into buffer ("(" up to and including ")",
// at most shape_comment_size - 1 characters, cut there when longer); false
// at the end of the program.
bool next_comment(scan_rec& s, char* buffer) {
  while (s.pos >= 0 && s.pos + 1 < program_memory_size) {
    const uint8_t code = program_memory[s.pos];
    if (code == 0) return false;  // the program's terminator
    if (code == '(') {
      int16_t n = 0;
      int32_t p = s.pos;
      // The tokenizer keeps ')' within 80 bytes of '('.
      for (int32_t k = 0; k <= comment_span_limit && p + k < program_memory_size; ++k) {
        const char c = char(program_memory[p + k]);
        if (n < shape_comment_size - 1) buffer[n++] = c;
        if (c == ')') break;
      }
      buffer[n] = 0;
      s.pos = next_item(program_memory, s.pos);
      return true;
    }
    s.pos = next_item(program_memory, s.pos);
  }
  return false;
}

// An element line into element e of shape (fields from 0); true when the line
// ended in a value at ")" (the element is complete).
bool read_element_line(const char* comment, int32_t* element) {
  char gathered[shape_comment_size];
  int16_t gathered_length = 0;
  int16_t field = 0;
  bool at_close = false;
  for (int16_t i = 0; i < shape_comment_size - 1 && comment[i]; ++i) {
    const char c = comment[i];
    if (c == '(') continue;
    if (c == ')') {
      at_close = true;
      break;
    }
    if (c == ' ') {
      // An eighth value and beyond has no field.
      if (field < shape_row_size) element[field] = parse_value(gathered, gathered_length);
      ++field;
      gathered_length = 0;
      continue;
    }
    gathered[gathered_length++] = c;
  }
  if (!at_close || gathered_length == 0) return false;
  if (field < shape_row_size) element[field] = parse_value(gathered, gathered_length);
  return true;
}

}  // namespace

// --- clearing lives with the table (clear_shape, reset_shape_names) ---

int16_t shape_conversion_due() {
  if (find_program_by_number(SHAPE_PROGRAM_NUMBER, 1) < 0) return 0;
  return shape_units_seen != int16_t(get_setting(SETTING_DIMENSIONING)) ? int16_t(-1) : int16_t(0);
}

void write_shape_program() {
  // 1.
  const int32_t remembered = current_program >= 0 ? program_numbers[current_program] : -1;
  const int32_t mode = get_operating_mode();
  // Sound form: with memory locked the old O80000 would be deleted and no new
  // one made, losing every shape; nothing is touched instead.
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (mode != MODE_EDIT) set_operating_mode(MODE_EDIT, MODE_REASON_INTERNAL);
  // 2. The lathe writes O80000 anew also while it is current and selects it again.
  if (!is_lathe && remembered == SHAPE_PROGRAM_NUMBER) {
    say(MESSAGE_PROGRAM_IN_USE);
    return;
  }
  // 3.
  if (find_program_by_number(SHAPE_PROGRAM_NUMBER, 0) >= 0) {
    const int32_t offset = find_program_offset(SHAPE_PROGRAM_NUMBER);
    if (offset >= 0) delete_program_text(offset);
    remove_program_entry(SHAPE_PROGRAM_NUMBER);
    recompute_program_pointers();
    directory_checked = 0;
    check_program_directory();
  }
  // 4.
  format_string(input_line, "O%ld", static_cast<long>(SHAPE_PROGRAM_NUMBER));
  input_line_length = int16_t(std::strlen(input_line));
  select_program_command(1);
  screen_restart_flag = 0;
  recompute_program_pointers();
  rebuild_program_display();
  // Mended: when O80000 could not be made the lines would land in whatever
  // program is current; nothing is appended and the refusal's message stays.
  const bool created = current_program >= 0 && program_numbers[current_program] == SHAPE_PROGRAM_NUMBER;
  if (created) {
    // 5. The first line after the header, as the recorder places its own.
    cursor_line = 0;
    cursor_word = 1;
    cursor_char = 0;
    append_template_line(";(KWZ SHAPE PROGRAM)");
    char line[template_line_size];
    for (int16_t n = 1; n <= shape_count; ++n) {
      if (is_shape_empty(int16_t(n - 1))) continue;
      format_string_n(line, sizeof line, ";(S%ld);", static_cast<long>(n));
      append_template_line(line);
      for (int16_t e = 0; e < shape_row_count; ++e) {
        const int32_t* f = &shape_table[n - 1][e * shape_row_size];
        if (f[SHAPE_TYPE] == SHAPE_NONE) continue;
        format_string_n(line, sizeof line, "(%ld %ld %ld %ld %ld %ld %ld);", long(f[0]), long(f[1]), long(f[2]),
                        long(f[3]), long(f[4]), long(f[5]), long(f[6]));
        append_template_line(line);
      }
    }
    append_template_line(";(END OF KWZ SHAPE PROGRAM);");
    shape_units_seen = int16_t(get_setting(SETTING_DIMENSIONING));
    // 6.
    if (remembered >= 0) select_by_number(remembered);
  } else {
    clear_input_line();
    if (remembered >= 0) {
      char kept[message_line_size];
      std::memcpy(kept, message_line_text, sizeof kept);
      select_by_number(remembered);
      show_message(kept, -1);
    }
  }
  recompute_program_pointers();
  // 7.
  if (get_operating_mode() != mode) {
    set_operating_mode(int16_t(mode), MODE_REASON_INTERNAL);
    // Mended: under EDIT the remembered program was put last, but the mode
    // taken back edits its own program stored last (in MDI the MDI program,
    // the only one its editor writes into): that program is put last again
    // and the edit position onto it, as entering the mode by its key does.
    // Left as it was, the MDI page showed the remembered program and every
    // write there was refused.
    recompute_program_pointers();
    keep_edit_position_in_program();
  }
}

void read_shape_program() {
  // 1.
  const int16_t index = find_program_by_number(SHAPE_PROGRAM_NUMBER, 1);
  if (index < 0) return;
  const int32_t start = find_program_offset(SHAPE_PROGRAM_NUMBER);
  if (start < 0) return;
  scan_rec s{start, 0};
  char comment[shape_comment_size];
  int16_t state = 0, shape = -1, element = 0;
  bool have_comment = false;
  for (;;) {
    // 2.
    if (!have_comment && !next_comment(s, comment)) break;
    have_comment = false;
    if (state == 0) {
      // 3.
      if (!begins_with(comment, start_marker)) break;
      state = 1;
      continue;
    }
    if (begins_with(comment, end_marker)) break;
    if (state == 2 && begins_with(comment, "(S")) {
      // 5. a new shape header goes back to state 1 with the same comment
      state = 1;
      have_comment = true;
      continue;
    }
    if (state == 1) {
      // 4. "(S" and the number up to a ")" at positions 2 to 5.
      if (!begins_with(comment, "(S")) continue;
      int16_t close = -1;
      for (int16_t i = 2; i <= 5 && comment[i]; ++i)
        if (comment[i] == ')') {
          close = i;
          break;
        }
      const int32_t n = close > 2 ? parse_value(comment + 2, int16_t(close - 2)) : 0;
      // Mended: a number outside 1..10 names no shape; its lines are skipped.
      if (n < 1 || n > shape_count) continue;
      shape = int16_t(n - 1);
      std::snprintf(shape_names[shape], shape_name_size, "   %ld  ", static_cast<long>(n));
      clear_shape(shape);
      element = 0;
      state = 2;
      continue;
    }
    // 5. an element line. Mended: a line cut by the buffer lacks its ")" and
    // fills nothing; a 31st line has no element.
    if (element >= shape_row_count) continue;
    if (std::strchr(comment, ')') == nullptr) continue;
    int32_t* f = &shape_table[shape][element * shape_row_size];
    if (read_element_line(comment, f)) {
      // Mended: a corner slot outside the corner table becomes the row's own.
      if (f[SHAPE_CORNER_SLOT] < 0 || f[SHAPE_CORNER_SLOT] > max_corner_slot) f[SHAPE_CORNER_SLOT] = 2 * element;
      ++element;
    }
  }
  // 7.
  // One test for both: the table now holds O80000's unit, which is converted
  // only when it differs from the setting, so a restart alone converts nothing.
  if (shape_conversion_due()) convert_shape_table_units();
  shape_units_pending = 0;
}

void convert_shape_table_units() {
  const bool to_metric = get_setting(SETTING_DIMENSIONING) == 1;
  for (auto& shape : shape_table)
    for (int16_t e = 0; e < shape_row_count; ++e)
      for (int f = SHAPE_X; f <= SHAPE_CORNER_RADIUS; ++f) {
        if (is_lathe && f == SHAPE_ANGLE) continue;  // the lathe's angle is in degrees
        int32_t& v = shape[e * shape_row_size + f];
        v = to_metric ? inch_to_metric_units(v) : metric_to_inch_units(v);
      }
  write_shape_program();
}

void reset_shape_store_words() {
  shape_units_pending = 0;
}
