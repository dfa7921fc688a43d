// The offset tables: the per-tool offsets and tool data and the work offset
// rows, read and written in place in battery-backed memory through the views
// below, and the G92 row, which is kept in RAM. Tool t is at index t-1 of
// every per-tool table. Every writer of the tables covered by the offsets
// check word (the four offset columns, the work offset rows, the coolant
// positions with COOLANT SPIGOT, the flute counts) renews the word through
// renew_offset_check_word. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

inline constexpr int16_t offset_tool_count = 200;       // tools of every per-tool table but the LATHE's offsets
// Tools of tool_offset_table: 200 in MILL, the LATHE turret's 50.
inline constexpr int16_t tool_offset_count = is_mill ? 200 : 50;
// int32 columns of tool_offset_table (the LATHE's tip bytes lie after them).
inline constexpr int16_t tool_offset_column_count = is_mill ? 5 : 7;
inline constexpr int16_t work_offset_row_count = 106;   // rows of work_offset_table: G52, G54-G59, G154 P1-P99
inline constexpr int16_t work_offset_axis_count = is_mill ? 5 : 6;  // X Y Z A B, and C in LATHE
inline constexpr int16_t g92_offset_row = 106;          // the row number the pages give the G92 row
inline constexpr int16_t common_work_offset_row = 107;  // LATHE: the common row, battery-backed after the table

// Columns of tool_offset_table.
inline constexpr int16_t TOOL_LENGTH_GEOMETRY = 0;
inline constexpr int16_t TOOL_LENGTH_WEAR = 1;
inline constexpr int16_t TOOL_DIAMETER_GEOMETRY = 2;
inline constexpr int16_t TOOL_DIAMETER_WEAR = 3;
inline constexpr int16_t TOOL_ACTUAL_DIAMETER = 4;
// LATHE columns, in the order they lie: the first four share the MILL's
// places (Z answers the length, the nose radius the diameter).
inline constexpr int16_t TOOL_Z_GEOMETRY = 0;
inline constexpr int16_t TOOL_Z_WEAR = 1;
inline constexpr int16_t TOOL_RADIUS_GEOMETRY = 2;
inline constexpr int16_t TOOL_RADIUS_WEAR = 3;
inline constexpr int16_t TOOL_X_GEOMETRY = 4;  // a radius value
inline constexpr int16_t TOOL_X_WEAR = 5;
inline constexpr int16_t TOOL_TAPER = 6;       // 100000 = 1.0 in both unit modes

inline constexpr int16_t tool_default_flutes = 2;  // the flute count ZERO ALL leaves

// Tool materials and the work material's "none selected".
inline constexpr int16_t TOOL_MATERIAL_CARBIDE = 0;
inline constexpr int16_t TOOL_MATERIAL_HSS = 1;
inline constexpr int16_t TOOL_MATERIAL_USER = 2;
inline constexpr int16_t WORK_MATERIAL_NONE = 21;

// --- battery-backed tables (in place) ---
// tool_offset_table[column][tool index]: MILL internal units (0.0001 in or
// 0.001 mm); LATHE lengths in 0.00001 in or 0.0001 mm, ten times finer than
// the axis units (offset_to_axis_units turns them into axis units).
inline int32_t (*const tool_offset_table)[tool_offset_count] =
    bbu_array<int32_t[tool_offset_count]>(bbu::tool_offsets);
inline int32_t* const actual_diameter = bbu_array<int32_t>(bbu::tool_offsets + 4 * bbu::tool_offset_column_size);
inline uint8_t* const tool_tips = bbu_array<uint8_t>(bbu::tool_tips);  // LATHE: tip direction 0..9 per tool
inline int16_t* const coolant_positions = bbu_array<int16_t>(bbu::coolant_positions);  // 0..SPIGOT POSITIONS
inline int16_t* const tool_flutes = bbu_array<int16_t>(bbu::tool_flutes);              // 1..10
inline int16_t* const tool_types = bbu_array<int16_t>(bbu::tool_types);                // 0..5
inline int32_t* const tool_point_angles = bbu_array<int32_t>(bbu::tool_point_angles);  // 0 or 60..180
inline int32_t* const tool_code8_values = bbu_array<int32_t>(bbu::tool_code8_values);
inline int32_t* const tool_spindle_speeds = bbu_array<int32_t>(bbu::tool_spindle_speeds);
inline int32_t* const tool_feed_rates = bbu_array<int32_t>(bbu::tool_feed_rates);
// Tool material per tool (TOOL_MATERIAL_*) and the machine's work material
// (0..20, WORK_MATERIAL_NONE), read by the computed speeds and feeds.
inline int16_t* const tool_material_table = bbu_array<int16_t>(bbu::tool_material_table);
inline int16_t& work_material = bbu_ref<int16_t>(bbu::work_material);
// The work offset rows of X Y Z A B (C in LATHE): row 0 the G52 shift, rows
// 1-6 G54-G59, rows 7-105 G154 P1-P99 (rows 7-26 also G110-G129). Units: MILL
// the axis units; LATHE X, Y, Z 0.00001 in or 0.0001 mm, other linear axes
// 0.0001 in or 0.001 mm, rotary axes 0.001 degree.
inline int32_t (*const work_offset_table)[work_offset_axis_count] =
    bbu_array<int32_t[work_offset_axis_count]>(bbu::work_offsets);
// LATHE: row 107, the common row, and the diameter typed after the last X DIA
// MEASURE (0 none), both battery-backed.
inline int32_t* const common_work_offset = bbu_array<int32_t>(bbu::common_work_offset);
inline int32_t& last_measured_diameter = bbu_ref<int32_t>(bbu::last_measured_diameter);

// --- RAM ---
extern int32_t g92_offset[work_offset_axis_count];  // the G92 row (row 106), outside the check word

// Row of work_offset_table that work offset code (modal group 12) names:
// G52 row 0, G54-G59 rows 1-6, G110-G129 rows 7-26 (LATHE: G110, G111 rows
// 7, 8 and G114-G129 rows 9-24), G154 row g154_number + 6.
// A row outside the table (-1 for the LATHE's G112 and G113) is the caller's to refuse.
int16_t work_offset_row_of_code(int16_t code, int16_t g154_number);

// Decimal places of a stored offset shown on the pages and in the texts, and
// its factor over the axis units: MILL 4 (3 metric), factor 1; LATHE work
// offsets of X, Y, Z and the tool lengths 5 (4 metric), factor 10; the LATHE's
// other linear axes keep the axis units. Rotary axes 3 in both.
int16_t work_offset_decimals(int16_t axis);
int16_t tool_offset_decimals();
int32_t work_offset_factor(int16_t axis);
inline int32_t tool_offset_factor() { return is_mill ? 1 : 10; }
// A stored offset in axis units (rounded half away from zero).
int32_t offset_to_axis_units(int32_t value, int32_t factor);
// The run-time's view of the stored offsets, in axis units both ways. A tool
// outside tool_offset_count reads 0 and takes nothing.
inline int32_t work_offset_axis_value(int16_t row, int16_t axis) {
  return offset_to_axis_units(work_offset_table[row][axis], work_offset_factor(axis));
}
inline void set_work_offset_axis_value(int16_t row, int16_t axis, int32_t value) {
  work_offset_table[row][axis] = value * work_offset_factor(axis);
}
inline int32_t tool_offset_axis_value(int16_t column, int32_t tool) {
  if (tool < 0 || tool >= tool_offset_count) return 0;
  return offset_to_axis_units(tool_offset_table[column][tool], tool_offset_factor());
}
inline void set_tool_offset_axis_value(int16_t column, int32_t tool, int32_t value) {
  if (tool >= 0 && tool < tool_offset_count) tool_offset_table[column][tool] = value * tool_offset_factor();
}

// Stores ~offset_tables_crc as the offsets check word.
void renew_offset_check_word();

// Puts this area's RAM words back to their values at program start.
void reset_offset_table_words();
