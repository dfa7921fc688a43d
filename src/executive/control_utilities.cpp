// Control utilities (CNC thread): tool limits, the shared sections of the
// current commands display, the bit lines, the busy spinner, the two waiting
// windows and the debug messages.
#include "executive/control_utilities.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/text_formats.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "pages/operator_pages.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "interpreter/modal_state.h"

// Limits and classes tool numbers and table sizes, draws small screen sections from live machine
// state, and holds the prompts and debug lines that can wait for a key. The drawing functions are
// built to be called again and again: what must survive between calls, such as the selected timer,
// the spinner's phase and the record of the power-down window, lives in the file-level words
// below. The safety question blocks until it is answered, and the debug helpers pause only in
// debug mode. reset_control_utility_words returns the file-level words to their start values.
int16_t timers_selection;
int16_t spinner_phase;
// Tick count that must be passed before the spinner takes its next step.
int32_t spinner_deadline;
int16_t table_size;
int16_t table_size_class;
window_rec power_down_window;

namespace {


// Labels that differ between the configurations.
constexpr int16_t LABEL_TIMER_FIRST = is_mill ? 181 : 175;  // POWER ON, CYCLE START, FEED CUTTING TIME
constexpr int16_t LABEL_M30_COUNT_1 = is_mill ? 184 : 178;
constexpr int16_t LABEL_M30_COUNT_2 = is_mill ? 185 : 179;
constexpr int16_t LABEL_THIS_CYCLE = is_mill ? 448 : 468;
constexpr int16_t LABEL_LAST_CYCLE = is_mill ? 449 : 469;
constexpr int16_t LABEL_TOOL = is_mill ? 197 : 191;
constexpr int16_t LABEL_IN_SPINDLE = is_mill ? 198 : 192;
constexpr int16_t LABEL_NO_TOOL_HOME = is_mill ? 199 : 193;
constexpr int16_t SETUP_POWER_DOWN_FIRST = is_mill ? 156 : 174;  // then +1 .. +4 (LATHE: +2 each)
constexpr int16_t setup_power_down_line(int16_t i) { return int16_t(SETUP_POWER_DOWN_FIRST + (is_mill ? i : 2 * i)); }

uint8_t tool_blank_printed;  // 20 blanks were printed after "NO TOOL HOME"

// Waits for a key with the machine supervised; 0 when the alarm count changed.
int16_t next_answer_key() { return wait_key_serviced(); }

// Common end of the debug_message_* functions. The format must take the label first and the value
// second, in the order of args. The text is cut to the 128-byte line buffer, and the key wait
// happens only while debug mode is on, so otherwise the caller carries on at once.
void show_debug_line(const char* format, const char* label, const format_arg& value) {
  char line[128];
  const format_arg args[] = {format_arg(label), value};
  format_string_args(line, sizeof line, format, std::span<const format_arg>(args, 2));
  show_message(line, -1);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) wait_key();
}

}  // namespace

// --- tools and tables ---

int16_t get_max_tool_number() {
  // The configuration is fixed at compile time, so a lathe build never reaches the switch on
  // changer types below.
  if constexpr (is_lathe) {
    // Turret types 2 and 3 have 50 stations under TOOL CHANGE METHOD 1 or 2.
    const int16_t turret = tool_changer_type();
    const int32_t method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
    if ((turret == 2 || turret == 3) && (method == 1 || method == 2)) return 50;
    return number_of_tools();
  }
  switch (tool_changer_type()) {
    // These changer types accept numbers up to 200 whatever the tool count parameter says.
    case 5: case 6: case 7: case 8: case 10: return 200;
    default: return int16_t(par<PAR_NUMBER_OF_TOOLS>());
  }
}

// Maps a requested number onto a usable one: 0 to max is kept, anything above max becomes 0, and a
// negative number selects the highest tool. With max 20, 12 stays 12, 25 gives 0 and -1 gives 20.
int16_t validate_tool_number(int16_t tool) {
  int16_t max = get_max_tool_number();
  if (tool >= 0) return tool <= max ? tool : 0;
  // The maximum can come from a parameter, so a value outside 0 to 200 is replaced by 200 here.
  // The check for positive numbers above uses the maximum as it stands.
  return (max <= 200 && max >= 0) ? max : 200;
}

// Records the row count and its class, and hands the count back unchanged. The upper bounds are
// inclusive: 33 rows is class 1, 34 is class 2, 200 is class 3 and 800 is class 4.
int16_t set_table_size_class(int16_t rows) {
  table_size = rows;
  table_size_class = rows <= 33 ? 1 : rows <= 199 ? 2 : rows <= 799 ? 3 : 4;
  return rows;
}

// --- drawing of the shared sections ---

void draw_tool_in_spindle(int16_t column, int16_t row) {
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) return;
  goto_text_cell(column, row);
  // Read once, so the test for 0 and the number printed below agree even if the word changes
  // during the drawing.
  int16_t tool = tool_in_spindle.load();
  if (tool == 0) {
    print_text_padded(get_label_text(LABEL_NO_TOOL_HOME), 20);
    tool_blank_printed = 0;
    return;
  }
  // Wipes the 20-column field once after the no-tool text, then leaves it alone, so later passes
  // overwrite the tool text without blanking it first. The flag also starts at 0, so the first
  // drawing wipes too.
  if (!tool_blank_printed) {
    print_text_padded("", 20);
    goto_text_cell(column, row);
    tool_blank_printed = 1;
  }
  print_formatted("%s ", get_label_text(LABEL_TOOL));
  print_formatted("%2d ", tool);
  print_formatted("%s ", get_label_text(LABEL_IN_SPINDLE));
}

// Handles the key before drawing, so a moved selection or a cleared counter shows in the same
// pass. Returns 0 for a key used here and any other key unchanged, for the caller to act on.
int16_t draw_machine_timers(int16_t key) {
  if (key == KUP) {
    // The selection wraps within 0 to 4: three timers, then the two M30 counters. The two cycle
    // times drawn beside the counters cannot be selected or cleared.
    timers_selection = int16_t(timers_selection == 0 ? 4 : timers_selection - 1);
    key = 0;
  } else if (key == KDOWN) {
    timers_selection = int16_t(timers_selection == 4 ? 0 : timers_selection + 1);
    key = 0;
  } else if (key == KZORIG) {
    switch (timers_selection) {
      case 0: operation_time = 0; break;
      case 1: cycle_start_time = 0; break;
      // Only element 0 is cleared, the one shown as the third timer.
      case 2: feed_cutting_time[0] = 0; break;
      case 3: m30_counter_1 = 0; break;
      case 4: m30_counter_2 = 0; break;
    }
    key = 0;
  }

  char text[24];
  const uint32_t timers[3] = {uint32_t(operation_time), uint32_t(cycle_start_time), uint32_t(feed_cutting_time[0])};
  for (int16_t i = 0; i < 3; ++i) {
    // Labels fall on rows 3, 8 and 13, each with its large time on the row beneath.
    int16_t row = int16_t(3 + 5 * i);
    print_text_field(get_label_text(int16_t(LABEL_TIMER_FIRST + i)), 20, 20, row, timers_selection == i ? 1 : 0, 0);
    goto_text_cell(20, int16_t(row + 1));
    put_text_large(format_ticks_hms(text, timers[i]));
  }
  const int16_t row = 18;
  print_text_field(get_label_text(LABEL_M30_COUNT_1), 13, 10, row, timers_selection == 3 ? 1 : 0, 0);
  // Left-aligned in ten places, so a shorter number overwrites the digits of a longer one, as
  // after a clear.
  print_formatted(": %-10lu ", uint32_t(m30_counter_1));
  print_text_field(get_label_text(LABEL_THIS_CYCLE), 11, 40, row, 0, 0);
  print_formatted(" %s", format_ticks_hms(text, uint32_t(last_cycle_times[0])));
  print_text_field(get_label_text(LABEL_M30_COUNT_2), 13, 10, int16_t(row + 1), timers_selection == 4 ? 1 : 0, 0);
  print_formatted(": %-10lu ", uint32_t(m30_counter_2));
  print_text_field(get_label_text(LABEL_LAST_CYCLE), 11, 40, int16_t(row + 1), 0, 0);
  print_formatted(" %s", format_ticks_hms(text, uint32_t(last_cycle_times[1])));
  return key;
}

void draw_labelled_bit(int16_t column, int16_t row, const char* label, int16_t bit, int16_t width) {
  char field[128];
  // Keeps the padded label well inside the 128-byte field.
  if (width > 100) width = 100;
  copy_padded_text(field, label, width);
  goto_text_cell(column, row);
  put_text(field);
  put_text(bit ? " 1  " : " 0  ");
}

// Draws a 16-column label and the bit just after it. The label is left out while bit_line_labels
// is off, but the bit keeps its column. Any nonzero bit shows as 1.
void draw_bit_line(int16_t x, int16_t y, const char* label, int16_t bit, int16_t inverted) {
  if (bit_line_labels) print_text_field(label, 16, x, y, 0, 0);
  // The contrast colour needs both the inverted flag and subpage 1. The result is kept so that the
  // colour is restored exactly when it was set.
  bool contrast = inverted && diagnostics_subpage == 1;
  if (contrast) set_contrast_colour(colour_foreground_bytes[6]);
  print_text_field(bit ? " 1 " : " 0 ", 2, int16_t(x + 16), y, 0, 0);
  if (contrast) restore_drawing_colour();
}

// Can be called on every pass: it returns without drawing until the deadline has passed, then
// shows the next of the four characters. All callers share one phase and one deadline.
void draw_busy_spinner(int16_t column, int16_t row) {
  static const char phases[] = "|/-\\";
  int32_t now = tick_count.load();
  if (now - spinner_deadline <= 0) return;
  // Counted from now, not from the old deadline, so a late call gives one step and no burst of
  // catching up.
  spinner_deadline = now + 13;
  char text[2] = {phases[spinner_phase], 0};
  spinner_phase = int16_t((spinner_phase + 1) % 4);
  goto_text_cell(column, row);
  put_text(text);
}

// --- windows that wait for the operator ---

void show_power_down_warning(int16_t flag) {
  if (!flag) {
    // Takes the window down, marks its record as not created and asks for the page to be redrawn
    // where the window stood.
    draw_window(&power_down_window, 0);
    power_down_window.created = 0;
    mark_page_for_redraw(-1);
    return;
  }
  window_rec* w = &power_down_window;
  create_window(w, "", 0, 0, 312, 284, 400, 200);
  set_window_highlight(w, 0, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0);
  set_window_colour(w, 255);
  set_window_opaque_text(w, 1);
  draw_window(w, -1);
  const int16_t reason = power_down_state == -1 ? setup_power_down_line(2) : setup_power_down_line(3);
  const int16_t lines[4] = {setup_power_down_line(0), setup_power_down_line(1), reason, setup_power_down_line(4)};
  for (int16_t i = 0; i < 4; ++i)
    draw_window_field_text(w, 10, int16_t(20 + 15 * i), get_setup_page_text(lines[i]), 380, 0);
}

// Blocks until capital Y or N arrives and returns 1 or 0. Other keys are ignored, and so is the 0
// that next_answer_key gives on an alarm change, so an alarm does not end the question.
int16_t confirm_safety_warning() {
  for (int16_t i = 0; i < 5; ++i) {
    goto_text_cell(20, int16_t(5 + i));
    put_text(get_safety_warning_text(i));
  }
  goto_text_cell(20, 11);
  put_text(get_safety_warning_text(5));
  int16_t key = 0;
  while (key != 'Y' && key != 'N') key = next_answer_key();
  invalidate_program_view();
  return key == 'Y' ? 1 : 0;
}

// --- developer's aid ---

void debug_message_char(const char* label, char value) { show_debug_line("%s %c", label, format_arg(value)); }
void debug_message_double(const char* label, double value) { show_debug_line("%s %f", label, format_arg(value)); }
void debug_message_float(const char* label, float value) { show_debug_line("%s %f", label, format_arg(value)); }
void debug_message_int(const char* label, int32_t value) { show_debug_line("%s %d", label, format_arg(value)); }
void debug_message_long(const char* label, int32_t value) { show_debug_line("%s %ld", label, format_arg(value)); }
void debug_message_hex(const char* label, int32_t value) { show_debug_line("%s %lx", label, format_arg(value)); }
void debug_message_short(const char* label, int16_t value) { show_debug_line("%s %d", label, format_arg(value)); }
void debug_message_text(const char* label, const char* value) { show_debug_line("%s %s", label, format_arg(value)); }

// Also the only way to reset tool_blank_printed from outside, since that word is private to this
// file. Clearing power_down_window resets the record alone and draws nothing.
void reset_control_utility_words() {
  timers_selection = 0;
  spinner_phase = 0;
  spinner_deadline = 0;
  table_size = 0;
  table_size_class = 0;
  power_down_window = {};
  tool_blank_printed = 0;
}

// Lists the kept G codes of groups 1 to 19, one to a row from row 4. Groups holding -1 are skipped
// without using a row, so the list has no gaps and ends at row 22 at the latest.
void draw_active_modal_codes(int16_t title_label) {
  constexpr int16_t gcode_item_code = 'G' + 64;  // stored code of a G word
  char text[32];
  goto_text_cell(28, 2);
  put_text(get_label_text(title_label));
  int16_t row = 4;
  for (int16_t group = 1; group <= 19; ++group) {
    if (modal_codes_kept[group] == -1) continue;
    format_address_value(text, modal_codes_kept[group], gcode_item_code, -1);
    print_text_field(text, 4, 20, row++, 0, 0);
  }
}
