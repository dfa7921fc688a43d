// The LATHE's axis position routines behind its position displays: where an
// axis stands in each coordinate system (X and Z in tenths of the unit, X on
// the diameter), the ORIGIN entry of the OPERATOR position and the line of
// an auxiliary axis. CNC thread.
#include "lathe/pages/lathe_positions.h"

#include <cstring>

#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/graphics_view.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/devices/tailstock.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "pages/axis_positions.h"
#include "pages/position_overlay.h"
#include "pages/position_services.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "interpreter/modal_state.h"

namespace {

constexpr int16_t position_register_axes = 10;  // axes with controller position registers

bool tenths_axis(int16_t axis) { return axis == 0 || axis == 2; }

int32_t axis_register(int16_t axis, int word) {
  if (axis < 0 || axis >= position_register_axes) return 0;
  return axis_position_regs[axis][word].load(std::memory_order_relaxed);
}

// Motor counts in the display unit of the axis: tenths for X and Z.
int32_t counts_in_display_unit(int32_t counts, int16_t axis) {
  return tenths_axis(axis) ? counts_to_display_tenth_units(counts, axis) : counts_to_display_units(counts, axis);
}

// An axis-unit value (an offset, a simulated position) in the display unit of the axis.
int32_t units_in_display_unit(int32_t value, int16_t axis) { return tenths_axis(axis) ? value * 10 : value; }

int32_t simulated_value(const int32_t* table, int16_t axis) { return axis < 10 ? table[axis] : 0; }

void say(int16_t message) { show_message(get_message_text(message), -1); }

}  // namespace

int32_t get_lathe_axis_display_position(int16_t simulated, int16_t system, int16_t axis) {
  if (axis < 0 || axis >= config_axis_count) return 0;
  // The simulated X and Z are taken in tenths and divided back at the end.
  const bool sim_tenths = simulated && tenths_axis(axis);
  const int32_t value = simulated ? (sim_tenths ? simulated_value(graphics_positions, axis) * 10 : simulated_value(graphics_positions, axis))
                                  : counts_in_display_unit(axis_register(axis, 1), axis);
  int32_t result = value;
  switch (system) {
    case POS_OPERATOR:
      result = scale_for_diameter(value, axis, 0) + operator_offsets[axis];
      return sim_tenths ? result / 10 : result;
    case POS_WORK: {
      // The total offset in effect without the finish-allowance shift of a profile cycle.
      const int32_t offset = axis < offset_term_axes ? work_offsets_in_effect[axis] - exec_profile_shift[axis] : 0;
      result = value + units_in_display_unit(offset, axis);
      break;
    }
    case POS_MACHINE:
      break;
    case POS_DIST_TO_GO:
      // The hydraulic tailstock moves by its own valves, not as a jogged or
      // programmed axis: nothing is left to go once its move has ended.
      if (axis == 4 && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) && tailstock_busy() == 0) return 0;
      if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) {
        result = value - units_in_display_unit(jog_offsets[axis], axis);
      } else if (operating_mode == MODE_ZERO_RET) {
        result = counts_in_display_unit(axis < 10 ? zero_return_grid_distance[axis] : 0, axis);
      } else if (simulated) {
        result = units_in_display_unit(simulated_value(graphics_targets, axis), axis) - value;
      } else {
        result = counts_in_display_unit(axis_register(axis, 2), axis) - value;
      }
      break;
    case POS_DIST_TO_OVERLAY:
      // Without an overlay point for the axis the distance is 0.
      if (!overlay_holds_axis(axis)) return 0;
      result = counts_in_display_unit(get_overlay_end_point(axis), axis) -
               (simulated ? units_in_display_unit(simulated_value(graphics_targets, axis), axis)
                          : counts_in_display_unit(axis_register(axis, 2), axis));
      break;
    default:
      break;
  }
  result = scale_for_diameter(result, axis, 0);
  return sim_tenths ? result / 10 : result;
}

int16_t set_operator_origin() {
  if (input_line_length > 0) {
    const char letter = input_line[0];
    const bool three_decimals = letter == 'A' || letter == 'B' || letter == 'C' || get_setting(SETTING_DIMENSIONING) == 1;
    int32_t value = 0;
    const bool number = read_origin_value(three_decimals, &value);
    static constexpr char letters[] = "XYZABC";
    const char* p = letter ? std::strchr(letters, letter) : nullptr;
    if (p == nullptr) {
      say(MESSAGE_INVALID_AXIS);
      return 0;
    }
    if (!number) {
      say(MESSAGE_INVALID_NUMBER);
      return 0;
    }
    const int16_t axis = int16_t(p - letters);
    if (tenths_axis(axis)) value *= 10;
    operator_offsets[axis] = value - scale_for_diameter(counts_in_display_unit(axis_register(axis, 1), axis), axis, 0);
    clear_input_line();
    return 0;
  }
  if (operating_mode != MODE_JOG && operating_mode != MODE_CONV_JOG) return 0;
  if (jog_axis < 0 || jog_axis > 5) {
    say(MESSAGE_INVALID_AXIS);
    return 0;
  }
  operator_offsets[jog_axis] = -scale_for_diameter(counts_in_display_unit(axis_register(jog_axis, 1), jog_axis), jog_axis, 0);
  return 0;
}

void draw_aux_axis_position(int16_t i) {
  if (i < 0 || i >= aux_axis_slots) return;
  static constexpr char letters[] = "CUVW";
  char units[8] = {};
  const int16_t metric = get_axis_unit_label(units, int16_t(i == 0 ? 5 : 1));
  const int32_t value = aux_axis_counter[i];
  const bool unknown = aux_axis_state[i] < 0;
  char number[24];
  if (unknown) copy_string_bounded(number, metric ? "     *.***" : "    *.****", sizeof number - 1);
  else if (metric) format_string(number, "%10.3f", int32_t(int64_t(value) * 254 / 100) / 1000.0);
  else format_string(number, "%10.4f", value / 10000.0);
  const char name[2] = {letters[i], 0};
  if (value == 0 && !unknown) put_text_inverse(name);
  else put_text(name);
  put_text(number);
  put_text(units);
}
