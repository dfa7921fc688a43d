// The lathe's conversion of its stored offsets when DIMENSIONING changes:
// the six length columns of the 50 turret tools, the work offset rows with
// the G50 row and the common row (and the copies in force of each), the
// manual-jog limits and the check word. Taper and tip are pure numbers; a
// rotary axis holds 0.001 degree in both unit modes and keeps its values.
// Runs on the CNC thread; converts battery-backed memory in place.
#include "screen/unit_settings.h"

#include "executive/bbu_layout.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "screen/format.h"

namespace {

using unit_conversion = int32_t (*)(int32_t);

void convert_value(int32_t& value, unit_conversion f) { value = f(value); }

// An axis out of use keeps its values, and so does a rotary axis.
bool converts(int16_t axis) {
  const int32_t switches = axis_switches(axis);
  if ((switches & SW_DISABLED) || axis_unavailable(axis) != 0) return false;
  return axis <= 2 || !(switches & LSW_ROTARY_AXIS);
}

}  // namespace

void convert_offset_units() {
  const unit_conversion f = get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units : metric_to_inch_units;
  // 1. Each length column of the tools once; taper and tip stay.
  for (int16_t tool = 0; tool < tool_offset_count; ++tool)
    for (int16_t column : {TOOL_X_GEOMETRY, TOOL_X_WEAR, TOOL_Z_GEOMETRY, TOOL_Z_WEAR, TOOL_RADIUS_GEOMETRY,
                           TOOL_RADIUS_WEAR})
      convert_value(tool_offset_table[column][tool], f);
  // 2. Rows 0-105, the G50 row (106) and the common row (107), with the
  // copies the interpreter and the pages work from.
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
    if (!converts(axis)) continue;
    for (int16_t row = 0; row < work_offset_row_count; ++row) {
      convert_value(work_offset_table[row][axis], f);
      work_offset_copy[row][axis] = work_offset_axis_value(row, axis);
    }
    convert_value(g92_offset[axis], f);
    g92_offset_in_effect[axis] = g92_offset[axis];
    if (axis < offset_term_axes) interp_position_shift[axis] = g92_offset[axis];
    convert_value(common_work_offset[axis], f);
    if (axis < offset_term_axes) interp_work_shift[axis] = offset_to_axis_units(common_work_offset[axis], work_offset_factor(axis));
  }
  // 3. The manual mode's two soft-stop limit tables and the jog index
  // distances (three axes each).
  for (uint32_t table : {bbu::travel_limit_max, bbu::travel_limit_min, bbu::jog_index_distance})
    for (uint32_t axis = 0; axis < manual_jog_axes; ++axis) bbu_ref<int32_t>(table + axis * 4) = f(bbu_ref<int32_t>(table + axis * 4));
  // The OPERATOR and jog origins follow at once.
  convert_position_origins(f);
  // 4.
  renew_offset_check_word();
}
