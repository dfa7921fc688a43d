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

inline constexpr int16_t offset_tool_count = 200;       // tools of every per-tool table
inline constexpr int16_t tool_offset_column_count = 5;  // columns of tool_offset_table
inline constexpr int16_t work_offset_row_count = 106;   // rows of work_offset_table: G52, G54-G59, G154 P1-P99
inline constexpr int16_t work_offset_axis_count = 5;    // X Y Z A B
inline constexpr int16_t g92_offset_row = 106;          // the row number the pages give the G92 row

// Columns of tool_offset_table.
inline constexpr int16_t TOOL_LENGTH_GEOMETRY = 0;
inline constexpr int16_t TOOL_LENGTH_WEAR = 1;
inline constexpr int16_t TOOL_DIAMETER_GEOMETRY = 2;
inline constexpr int16_t TOOL_DIAMETER_WEAR = 3;
inline constexpr int16_t TOOL_ACTUAL_DIAMETER = 4;

inline constexpr int16_t tool_default_flutes = 2;  // the flute count ZERO ALL leaves

// Tool materials and the work material's "none selected".
inline constexpr int16_t TOOL_MATERIAL_CARBIDE = 0;
inline constexpr int16_t TOOL_MATERIAL_HSS = 1;
inline constexpr int16_t TOOL_MATERIAL_USER = 2;
inline constexpr int16_t WORK_MATERIAL_NONE = 21;

// --- battery-backed tables (in place) ---
// tool_offset_table[column][tool index], internal units (0.0001 in or 0.001 mm).
inline int32_t (*const tool_offset_table)[offset_tool_count] =
    bbu_array<int32_t[offset_tool_count]>(bbu::tool_offsets);
inline int32_t* const actual_diameter = bbu_array<int32_t>(bbu::tool_offsets + 4 * bbu::tool_offset_column_size);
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
// The work offset rows of X Y Z A B: row 0 the G52 shift, rows 1-6 G54-G59,
// rows 7-105 G154 P1-P99 (rows 7-26 also G110-G129).
inline int32_t (*const work_offset_table)[work_offset_axis_count] =
    bbu_array<int32_t[work_offset_axis_count]>(bbu::work_offsets);

// --- RAM ---
extern int32_t g92_offset[work_offset_axis_count];  // the G92 row (row 106), outside the check word

// Row of work_offset_table that work offset code (modal group 12) names:
// G52 row 0, G54-G59 rows 1-6, G110-G129 rows 7-26, G154 row g154_number + 6.
// A row outside the table is the caller's to refuse.
int16_t work_offset_row_of_code(int16_t code, int16_t g154_number);

// Stores ~offset_tables_crc as the offsets check word.
void renew_offset_check_word();

// Puts this area's RAM words back to their values at program start.
void reset_offset_table_words();
