// The parts loader page: the loader variables #3200-#3213 with their labels,
// edited with the cursor keys and WRITE, the macro-variable transfer keys,
// and in the debug display mode the state of the background sequence and the
// rotator. One routine handles current_key and then draws in text cells; it
// has no window of its own. CNC thread.
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/axis_targets.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/pages/wear_pane.h"
#include "program/tokenizer.h"
#include "screen/display_formats.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"
#include "transfer/table_texts.h"

int16_t loader_page_row = 4;

namespace {

constexpr int16_t first_row = 4, last_row = 15;
constexpr int16_t label_width = 24;
constexpr int16_t value_column = 29, value_width = 12;
constexpr int16_t macro_table_kind = 3;  // the macro variables of the disk tables

// The page's rows as the screen shows them.
struct loader_page_line {
  int16_t row;
  int32_t number;     // the variable behind the row
  int16_t decimals;   // 4 a position, 0 a whole number
  const char* label;
};
constexpr loader_page_line page_lines[] = {
    {4, 3200, 4, "3200 U PICKUP POSITION:"},
    {5, 3201, 4, "3201 V PICKUP POSITION:"},
    {6, 3202, 4, "3202 W PICKUP POSITION:"},
    {8, 3208, 4, "3208 U PUTAWAY POSITION:"},
    {9, 3209, 4, "3209 V PUTAWAY POSITION:"},
    {10, 3205, 4, "3205 W PUTAWAY POSITION:"},
    {12, 3213, 4, "3213 U HOME POSITION:"},
    {13, 3207, 0, "3207 QDX COMMAND:"},
    {14, 3203, 0, "3203 ROTATOR WAIT POS: "},
    {15, 3204, 4, "3204 W ROTATE POSITION:"},
};

// The cell of a variable number in cell order (the same order as the page's rows).
int32_t& cell_of(int32_t number) {
  int16_t i = 0;
  while (i < parts_loader_cell_count - 1 && page_lines[i].number != number) ++i;
  return parts_loader_cells()[i];
}

const loader_page_line* line_at(int16_t row) {
  for (const loader_page_line& l : page_lines)
    if (l.row == row) return &l;
  return nullptr;
}

bool list_mode() { return operating_mode == MODE_LIST_PROG; }
bool macro_lock() { return get_setting(SETTING_MACRO_VAR_LOCK) != 0; }
void say(int16_t message) { show_message(get_message_text(message), 0); }

// WRITE: the input line into the selected row's variable.
void write_selected_row() {
  const loader_page_line* line = line_at(loader_page_row);
  if (!line) return;
  print_text_field("", value_width - 1, value_column, loader_page_row, 0, 0);
  int32_t value = 0;
  if (line->decimals != 0) {
    // Sound form: a line that does not read as a number stores nothing; an empty line stores 0.
    if (input_line_length != 0 && parse_loader_page_number(4, &value) < 0) {
      say(MESSAGE_INVALID_NUMBER);
      return;
    }
    if (line->row <= 6 && macro_lock()) {
      say(MESSAGE_FUNCTION_LOCKED);
      return;
    }
    cell_of(line->number) = value;
  } else if (line->number == 3207) {
    // Sound form: a line that is not a whole number of at most five digits
    // (read as -1) is refused and the command kept, not replaced by -1.
    value = get_input_line_number();
    if (value >= 0) cell_of(line->number) = value;
    else say(MESSAGE_INVALID_NUMBER);
  } else {
    value = get_input_line_number();
    if (value >= 0 && value <= 7) cell_of(line->number) = value;
    else say(MESSAGE_INVALID_NUMBER);
  }
  clear_input_line();
}

void handle_page_key() {
  switch (current_key) {
    case KLEFT:
    case KRIGHT: break;
    case KUP:
      --loader_page_row;
      if (loader_page_row == 7 || loader_page_row == 11) --loader_page_row;
      if (loader_page_row < first_row) loader_page_row = last_row;
      break;
    case KDOWN:
      ++loader_page_row;
      if (loader_page_row == 7 || loader_page_row == 11) ++loader_page_row;
      if (loader_page_row > last_row) loader_page_row = first_row;
      break;
    case KHOME: loader_page_row = first_row; break;
    case KZORIG:
      // The bar feeder's part counts and bar count start again.
      for (int32_t n : {3106, 3107, 3108}) set_bar_feeder_variable(n, 0.0f, 0);
      break;
    case KWRITE: write_selected_row(); break;
    case KSEND:
      if (list_mode()) send_macro_variables_rs232();
      else say(MESSAGE_WRONG_MODE);
      break;
    case KRECV:
      if (macro_lock()) {
        say(MESSAGE_FUNCTION_LOCKED);
      } else if (list_mode()) {
        receive_macro_variables(1);
        offset_page_redraw = -1;
      } else {
        say(MESSAGE_WRONG_MODE);
      }
      break;
    case KFUN2:
      if (list_mode()) save_table_to_disk(macro_table_kind);
      return;  // the key stays for the function keys' own handling
    case KFUN3:
      if (macro_lock()) say(MESSAGE_FUNCTION_LOCKED);
      else if (list_mode()) load_table_from_disk(macro_table_kind);
      return;
    default: return;
  }
  current_key = 0;
}

void print_label(const char* label, int16_t column, int16_t row) { print_text_field(label, label_width, column, row, 0, 0); }

template <typename T>
void print_value(const char* format, T value, int16_t column, int16_t row) {
  char text[24];
  format_string(text, format, value);
  print_text_field(text, int16_t(get_string_length_bounded(text)), column, row, 0, 0);
}

void draw_debug_lines() {
  print_label("QDX BG STATE: ", 0, 17);
  print_value("%2d", loader_step, 28, 17);
  print_label("QDX ROTATOR POSITION: ", 0, 18);
  print_value("% 2d", rotator_position, 28, 18);
  print_label("QDX ROTATOR STATE: ", 0, 19);
  print_value("% 2d", rotator_state_shown, 28, 19);
  print_label("QDX ROTATOR HOME: ", 0, 20);
  print_value("% 2d", read_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME) == 0 ? 1 : 0, 28, 20);
  print_label("QDX ROTATOR MARK: ", 40, 20);
  print_value("% 2d", read_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK) == 0 ? 1 : 0, 69, 20);
  print_label("QDX BG BUSY: ", 0, 21);
  print_value("% 2d", loader_busy, 28, 21);
  print_label("WTARGET: ", 40, 21);
  print_value("% 2ld", axis_target_counts[AXIS_W], 69, 21);
}

}  // namespace

void draw_loader_page_value(int16_t column, int16_t row, int16_t width, int16_t selected, int32_t value,
                            int16_t decimals) {
  char text[40];
  if (decimals == 0) format_string(text, "%ld", value);
  else if (get_setting(SETTING_DIMENSIONING) == 1) format_string(text, "%.3f mm", double(value) / 10000.0);
  else format_string(text, "%.4f in", double(value) / 10000.0);
  char field[40];
  format_string(field, "%-*.*s", int32_t(width), int32_t(width), text);
  print_text_field(field, width, column, row, selected ? int16_t(1) : int16_t(0), 0);
}

int16_t parse_loader_page_number(int16_t decimals, int32_t* out) {
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  int32_t value = 0;
  int16_t code = 0;
  if (parse_address_value(input_line, 0, input_line_length, &value, metric ? 'A' : 'X', &code, 1) != 0) return -1;
  for (int16_t d = metric ? int16_t(3) : int16_t(4); d < decimals; ++d) value *= 10;
  *out = value;
  return 1;
}

void run_parts_loader_page() {
  if (current_key == KHOME_ALL_SCR) {
    loader_page_row = first_row;
    current_key = 0;
    return;
  }
  handle_page_key();
  print_text_field("ZELK QDX", label_width, 0, 2, 0, 0);
  for (const loader_page_line& l : page_lines) {
    print_label(l.label, 0, l.row);
    draw_loader_page_value(value_column, l.row, value_width, l.row == loader_page_row ? int16_t(1) : int16_t(0),
                           cell_of(l.number), l.decimals);
  }
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) draw_debug_lines();
}

void reset_parts_loader_page_words() {
  loader_page_row = 4;
}
