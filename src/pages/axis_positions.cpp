// Axis display positions and units. Every position display of the control
// asks the same two questions here: the value of an axis in a coordinate
// system and the unit it is shown in.
#include "pages/axis_positions.h"

#include <cstring>

#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/graphics_view.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "pages/position_overlay.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

int32_t operator_offsets[config_axis_count];
int32_t jog_offsets[config_axis_count];
char jog_increment_text[jog_increment_text_size];

namespace {

constexpr int16_t LABEL_DEGREES = 30;             // " deg"
constexpr int16_t KIND_INDEXER_INCREMENT = 39;
constexpr int16_t position_register_axes = 10;    // axes with controller position registers

bool valid_axis(int16_t axis) { return axis >= 0 && axis < config_axis_count; }

// The controller's position word (1) or commanded end point (2) of the axis, motor counts.
int32_t axis_register(int16_t axis, int word) {
  if (axis < 0 || axis >= position_register_axes) return 0;
  return axis_position_regs[axis][word].load(std::memory_order_relaxed);
}

int32_t simulated_value(const int32_t* table, int16_t axis) { return axis < 10 ? table[axis] : 0; }

// The operator offset in axis units. The LATHE keeps those of X and Z in
// tenths of the unit, X on the diameter, as its position displays show them.
int32_t operator_offset_in_units(int16_t axis) {
  if constexpr (is_lathe) {
    if (axis == 0 || axis == 2) {
      const int32_t tenths = scale_for_diameter(operator_offsets[axis], axis, 1);
      return tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 5) / 10);
    }
  }
  return operator_offsets[axis];
}

}  // namespace

int16_t get_axis_unit_label(char* out, int16_t axis) {
  // MILL: bit 29 marks an axis shown as linear; LATHE: the same bit marks a rotary axis.
  bool linear = (axis >= 0 && axis <= 2) || (valid_axis(axis) && (axis_switches(axis) & SW_LINEAR_DISPL) != 0);
  if constexpr (is_lathe) linear = (axis >= 0 && axis <= 2) || !valid_axis(axis) || !(axis_switches(axis) & LSW_ROTARY_AXIS);
  if (linear) {
    const int32_t metric = get_setting(SETTING_DIMENSIONING);
    copy_string_bounded(out, metric == 1 ? " mm" : " in", 4);
    out[4] = 0;
    return int16_t(metric);
  }
  copy_string_bounded(out, get_label_text(LABEL_DEGREES), 5);
  out[5] = 0;
  return 1;
}

int32_t get_axis_display_position(int16_t simulated, int16_t system, int16_t axis) {
  if (!valid_axis(axis)) return 0;
  const int32_t value = simulated ? simulated_value(graphics_positions, axis) : counts_to_display_units(axis_register(axis, 1), axis);
  switch (system) {
    case POS_OPERATOR:
      return value + operator_offset_in_units(axis);
    case POS_WORK:
      return value + (axis < 10 ? work_offsets_in_effect[axis] : 0);
    case POS_MACHINE:
      return value;
    case POS_DIST_TO_GO:
      if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) return value - jog_offsets[axis];
      if (operating_mode == MODE_ZERO_RET)
        return counts_to_display_units(axis < 10 ? zero_return_grid_distance[axis] : 0, axis);
      if (simulated) return simulated_value(graphics_targets, axis) - value;
      return counts_to_display_units(axis_register(axis, 2), axis) - value;
    case POS_DIST_TO_OVERLAY:
      // Mended: the overlay keeps motor counts, so the simulated end point is
      // compared in units too; without an overlay point the value is 0.
      if (simulated)
        return overlay_holds_axis(axis) ? counts_to_display_units(get_overlay_end_point(axis), axis) - simulated_value(graphics_targets, axis)
                                        : 0;
      return counts_to_display_units(get_overlay_end_point(axis), axis) - counts_to_display_units(axis_register(axis, 2), axis);
    default:
      return value;
  }
}

const char* format_jog_increment(int16_t first) {
  if (index_jog_lock != 0) {
    const double feed = jog_rate * 0.001 * feed_override;
    if (jog_rate == 1) format_string(jog_increment_text, "%-7.3f", feed);
    else if (jog_rate == 10) format_string(jog_increment_text, "%-7.2f", feed);
    else if (jog_rate == 100 || jog_rate == 1000) format_string(jog_increment_text, "%-7.1f", feed);
    return jog_increment_text;
  }
  int16_t k = -1;
  switch (jog_rate) {
    case 1: k = 0; break;
    case 10: k = 1; break;
    case 100: k = 2; break;
    case 1000: k = 3; break;
  }
  // Sound form: a first index outside the table keeps the buffer as it is.
  if (k >= 0 && first >= 0 && first + k < jog_increment_text_count) {
    copy_string_bounded(jog_increment_text, jog_increment_texts[first + k], jog_increment_text_size - 1);
    jog_increment_text[jog_increment_text_size - 1] = 0;
  }
  return jog_increment_text;
}

int16_t print_text_chars(const char* text) {
  if (uint8_t(text[0]) >= 127) {
    put_text(text);
    return 0;
  }
  for (const char* p = text; *p; ++p) put_char(uint8_t(*p));
  return 0;
}

void print_indexer_increment(int16_t axis) {
  if (!valid_axis(axis)) return;
  print_formatted("%5.3f", get_axis_parameter(KIND_INDEXER_INCREMENT, axis) / 1000.0);
}

void convert_position_origins(int32_t (*f)(int32_t)) {
  for (int16_t axis = 0; axis < 3; ++axis) {
    operator_offsets[axis] = f(operator_offsets[axis]);
    jog_offsets[axis] = f(jog_offsets[axis]);
  }
}

void reset_axis_position_words() {
  std::memset(operator_offsets, 0, sizeof operator_offsets);
  std::memset(jog_offsets, 0, sizeof jog_offsets);
  std::memset(jog_increment_text, 0, sizeof jog_increment_text);
}
