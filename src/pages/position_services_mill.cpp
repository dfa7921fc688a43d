// The MILL's ORIGIN entry of the OPERATOR position and its auxiliary axis
// line (the LATHE's are in src/lathe/pages/positions_lathe.cpp). CNC thread.
#include <cstring>

#include "executive/controller_registers.h"
#include "executive/controller_mailbox.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pages/axis_positions.h"
#include "pages/position_services.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

void say(int16_t message) { show_message(get_message_text(message), -1); }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

int32_t axis_position_counts(int16_t axis) {
  return axis < 10 ? axis_position_regs[axis][1].load(std::memory_order_relaxed) : 0;
}

}  // namespace

// --- ORIGIN ---

int16_t set_operator_origin() {
  if (input_line_length > 0) {
    const char letter = input_line[0];
    const bool three_decimals = letter == 'A' || letter == 'B' || get_setting(SETTING_DIMENSIONING) == 1;
    int32_t value = 0;
    int16_t code = 0;
    const int16_t parsed = input_line_length > 1
                               ? parse_address_value(input_line, 1, int16_t(input_line_length - 1), &value,
                                                     three_decimals ? 'A' : 'X', &code, 1)
                               : -1;
    if (parsed != 0 || value <= -1000000 || value >= 1000000) {
      say(MESSAGE_INVALID_NUMBER);
      return 0;
    }
    static constexpr char letters[] = "XYZAB";
    const char* p = std::strchr(letters, letter);
    if (letter == 0 || p == nullptr) {
      say(MESSAGE_INVALID_AXIS);
      return 0;
    }
    const int16_t axis = int16_t(p - letters);
    operator_offsets[axis] = value - counts_to_display_units(axis_position_counts(axis), axis);
    clear_input_line();
    return 0;
  }
  if (!in_jog_mode()) return 0;
  if (jog_axis < 0 || jog_axis > 4) {
    say(MESSAGE_INVALID_AXIS);
    return 0;
  }
  operator_offsets[jog_axis] = -counts_to_display_units(axis_position_counts(jog_axis), jog_axis);
  return 0;
}

void draw_aux_axis_position(int16_t i) {
  if (i < 0 || i >= aux_axis_slots) return;
  static constexpr char letters[] = "CUVW";
  char units[8] = {};
  const int16_t three = get_axis_unit_label(units, i == 0 ? 3 : 1);
  const bool inch = three == 0;
  const int32_t value = aux_axis_counter[i];
  const bool unknown = aux_axis_state[i] < 0;
  char number[24];
  if (unknown) copy_string_bounded(number, inch ? "*.****" : "*.***", sizeof number - 1);
  else format_string(number, inch ? "%.4f" : "%.3f", value / (inch ? 10000.0 : 1000.0));
  char text[40];
  format_string(text, "%s%s", number, units);
  align_text_right(text, 12);
  text[12] = 0;  // a metric label cuts the text at 12
  const char name[2] = {letters[i], 0};
  if (value == 0 && !unknown) put_text_inverse(name);
  else put_text(name);
  put_text(text);
}

