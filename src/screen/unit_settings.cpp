// The inch/metric conversion of the unit-dependent settings and the offset
// tables. Runs on the CNC thread; converts settings, tool and work offsets
// and the pallet schedule positions in battery-backed memory in place.
#include "pages/settings_table.h"
#include "screen/unit_settings.h"

#include <cstring>

#include "executive/bbu_layout.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pages/settings_table.h"
#include "screen/format.h"
#include "screen/status_bar.h"

// LATHE: index 33 (setting 34, G CODE SYSTEM) is a letter, not a dimension.
const int16_t unit_setting_list[unit_setting_list_length] = {
#if defined(ZELK_LATHE)
    21,  34,  51,  58,  59,  60,  61,  62,  64,  65,  66,  67,  78,  84,  109, 110, 111, 115, 116,
    120, 121, 122, 123, 124, 125, 126, 127, 128, 141, 145, 146, 147, 148, 149, 150, 151, 152, 153, -1, -1};
#else
    21,  33,  34,  51,  58,  59,  60,  61,  62,  64,  65,  66,  67,  78,  84,  109, 110, 111, 115, 116,
    120, 121, 122, 123, 124, 125, 126, 127, 128, 141, 145, 146, 147, 148, 149, 150, 151, 152, 153, -1};
#endif
uint8_t unit_setting_flags[200];

namespace {

constexpr int16_t pallet_schedule_entries = 7;
constexpr int16_t pallet_schedule_entry_size = 12;

using unit_conversion = int32_t (*)(int32_t);
unit_conversion conversion_to_current_unit() {
  return get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units : metric_to_inch_units;
}

void convert_bbu_value(uint32_t offset, unit_conversion f) { bbu_ref<int32_t>(offset) = f(bbu_ref<int32_t>(offset)); }
void convert_value(int32_t& value, unit_conversion f) { value = f(value); }

bool work_axis_converts(int16_t axis) { return !(axis_switches(axis) & SW_DISABLED) && axis_unavailable(axis) == 0; }

}  // namespace

void mark_unit_settings() {
  std::memset(unit_setting_flags, 0, sizeof unit_setting_flags);
  for (const int16_t* p = unit_setting_list; *p >= 0; ++p) unit_setting_flags[*p] = 1;
}

void convert_unit_settings() {
  unit_conversion f = conversion_to_current_unit();
  for (const int16_t* p = unit_setting_list; *p >= 0; ++p) {
    if (get_setting_type(*p) >= 0) {
      show_message("SETTYPE WRONG", 0);
      continue;
    }
    int16_t setting = int16_t(*p + 1);
    set_setting(setting, f(get_setting(setting)));
  }
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
}

void convert_offset_units() {
  unit_conversion f = conversion_to_current_unit();
  // 1. tool offsets: MILL all five columns; LATHE X, Z and radius geometry and
  // wear (taper and tip are pure numbers)
  const int16_t tool_columns = is_mill ? tool_offset_column_count : int16_t(TOOL_X_WEAR + 1);
  for (int16_t column = 0; column < tool_columns; ++column)
    for (int16_t tool = 0; tool < tool_offset_count; ++tool) convert_value(tool_offset_table[column][tool], f);
  // 2. work offsets: MILL X, Y and Z of the axes in use; LATHE every linear
  // axis in use of the rows, the G92 row and the common row (a rotary axis
  // holds degrees in both modes)
  const int16_t last_axis = is_mill ? 2 : int16_t(work_offset_axis_count - 1);
  auto converts = [](int16_t axis) {
    return work_axis_converts(axis) && (is_mill || axis <= 2 || !(axis_switches(axis) & LSW_ROTARY_AXIS));
  };
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t axis = 0; axis <= last_axis; ++axis)
      if (converts(axis)) convert_value(work_offset_table[row][axis], f);
  if constexpr (is_lathe)
    for (int16_t axis = 0; axis <= last_axis; ++axis)
      if (converts(axis)) convert_value(common_work_offset[axis], f);
  if (is_lathe || get_setting(SETTING_COORDINATE_SYSTEM) != 1)
    if (int32_t* g92 = get_g92_offset_row())
      for (int16_t axis = 0; axis <= last_axis; ++axis)
        if (converts(axis)) g92[axis] = f(g92[axis]);
  sync_work_offset_mirrors();
  // 3. the manual-jog travel limits and index distances
  if (get_setting(SETTING_ADVANCED_JOG) != 0)
    for (uint32_t table : {bbu::travel_limit_max, bbu::travel_limit_min, bbu::jog_index_distance})
      for (uint32_t axis = 0; axis < manual_jog_axes; ++axis) convert_bbu_value(table + axis * 4, f);
  // 4. the offsets' check word
  renew_offset_check_word();
  // 5. the pallet schedule's positions
  for (int16_t e = 0; e < pallet_schedule_entries; ++e) {
    uint32_t entry = bbu::pallet_schedule + uint32_t(e * pallet_schedule_entry_size);
    convert_bbu_value(entry, f);
    convert_bbu_value(entry + 8, f);
  }
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}

void reset_unit_setting_words() {
  std::memset(unit_setting_flags, 0, sizeof unit_setting_flags);
}
