// Stand-in bodies until the real code is built.
#include "screen/display_task.h"

// PENDING: run_display_task as documented.
void run_display_task() { }
// PENDING: convert_unit_settings as documented.
void convert_unit_settings() { }
// PENDING: convert_offset_units as documented.
void convert_offset_units() { }
// PENDING: mark_unit_settings as documented.
void mark_unit_settings() { }
// PENDING: get_input_line_number as documented.
int16_t get_input_line_number() { return {}; }
// PENDING: format_duration_hms as documented.
void format_duration_hms(int32_t, char*) { }
// PENDING: interpolate_byte_table as documented.
int16_t interpolate_byte_table(int8_t*, int16_t, int16_t) { return {}; }
// PENDING: interpolate_short_table as documented.
int16_t interpolate_short_table(int16_t*, int16_t, int16_t) { return {}; }
// PENDING: is_calculator_display as documented.
int16_t is_calculator_display() { return {}; }
// PENDING: tick_bits_set as documented.
int16_t tick_bits_set(int32_t) { return {}; }
int16_t deferred_display_key;
int16_t shown_display;
int32_t display_time;
const int16_t unit_setting_list[unit_setting_list_length] = {-1};
uint8_t unit_setting_flags[200];
