// Check words of the stored tables. Every table the control keeps in
// battery-backed memory (settings, lead-screw tables, offsets, parameters,
// the program directory, rotary tables, tool-management and pallet tables)
// has a 16-bit word in the eight-word array table_check_words, renewed by
// every writer of the table and compared at power-up, where a mismatch raises
// the table's alarm. Also the parameter check at control start-up, the
// battery test and the moves between the rotary tables and the fourth and
// fifth axes. Runs on the CNC thread; owns the check words, the rotary tables
// and the lead-screw tables' placement in battery-backed memory.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// Slots of table_check_words.
inline constexpr int16_t CHECK_SETTINGS = 0;    // settings_checksum; alarm 202
inline constexpr int16_t CHECK_LEAD_SCREW = 1;  // ~lead_screw_tables_crc; alarm 203
inline constexpr int16_t CHECK_OFFSETS = 2;     // ~offset_tables_crc; alarm 204
inline constexpr int16_t CHECK_PARAMETERS = 3;  // parameter_checksum; alarm 201
inline constexpr int16_t CHECK_DIRECTORY = 4;   // ~program_directory_crc (the program store compares it)
inline constexpr int16_t CHECK_ROTARY = 5;      // rotary_table_checksum; alarm 261
inline constexpr int16_t CHECK_TOOL_MGMT = 6;   // ~tool_management_checksum; alarm 323
inline constexpr int16_t CHECK_PALLET = 7;      // pallet_table_crc; never compared

inline constexpr int16_t rotary_table_models = 23;  // rows of the rotary tables, models 1..23
inline constexpr int16_t rotary_table_values = 46;  // one per per-axis parameter kind
inline constexpr int32_t default_axis_ratio = 138718;  // RATIO given to an axis that has none

// --- state ---
inline int16_t* const table_check_words = bbu_array<int16_t>(bbu::check_words);  // [8]
inline int32_t* const rotary_tables = bbu_array<int32_t>(bbu::rotary_tables);  // [23][46]
extern uint16_t parameter_crc_at_start;  // parameter check word accepted at control start-up
extern int16_t parameter_crc_bad;        // -1 when the parameter check word was wrong at start-up

// --- check words of the tables (checksums are the stored form; CRCs are seeded 0, not complemented) ---
uint16_t settings_checksum();      // ~CRC over the 200 settings
uint16_t parameter_checksum();     // ~CRC over the parameter block
uint16_t rotary_table_checksum();  // ~CRC over the rotary tables
uint16_t offset_tables_crc();      // MILL: tool offsets, work offsets, spigot positions (COOLANT SPIGOT), flutes;
                                   // LATHE: Z and radius columns, taper, work offset rows, tips
uint16_t lead_screw_tables_crc();  // X, Y, Z, A, B, and C in LATHE
uint16_t pallet_table_crc();       // complemented: the stored form
// Writes the current check word of every table, the program directory's included.
void renew_all_check_words();

// --- start-up and power-up ---
// Start-up: an axis without a RATIO gets 138718 (check word renewed); an AUX
// AXIS NUMBER out of range becomes 0.
void check_parameters_at_start();
// Start-up, after the run-time constants: accepts the parameter check word or
// marks it bad.
void compare_parameter_check_word();
// Power-up: battery, tool changer, M-FIN input, then every table's check word
// (alarms 202, 201, 203, 204, and in MILL 261, 323); repairs the settings word
// and the message area. The LATHE's power-up table check is this one without
// the tool changer, the rotary tables and tool management.
void verify_stored_tables();
// Samples the battery signal once a tick; alarm 124 on three bad samples in
// a row or 50 samples without three good ones.
void check_battery();

// --- rotary tables ---
// Copies the fourth (setting index 29) or fifth axis's 46 parameters into the
// row of the rotary model its setting names; nothing for a disabled axis or a
// setting outside 1..23.
void save_rotary_axis_to_table(int16_t setting_index);
// Loads row model-1 into the axis (model 0 disables it instead); renews the
// parameter check word.
void load_rotary_axis_from_table(int16_t setting_index, int16_t model);

// Puts this area's RAM words back to their values at program start.
void reset_stored_table_words();
