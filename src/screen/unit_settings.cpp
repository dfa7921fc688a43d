// The inch/metric conversion of the unit-dependent settings. The offset
// tables' conversion is each configuration's own (unit_settings_mill.cpp,
// src/lathe/pages/offsets_units_lathe.cpp). Runs on the CNC thread.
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

using unit_conversion = int32_t (*)(int32_t);
unit_conversion conversion_to_current_unit() {
  return get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units : metric_to_inch_units;
}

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

void reset_unit_setting_words() {
  std::memset(unit_setting_flags, 0, sizeof unit_setting_flags);
}
