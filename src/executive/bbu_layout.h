// Where every stored table lies in the battery-backed image. The image is
// saved and loaded byte for byte, so these offsets are a stored format: a table
// placed here keeps its offset for good. Offsets count from the first byte of
// `bbu_image`. The message area, the boot-info record, the program directory
// block and the start of program memory sit where the stored format fixes
// them; the rest are placed once here. tests/executive/bbu_layout_test.cpp
// pins every offset of both configurations, so a table inserted in the middle
// fails there instead of silently moving every later table. Tables are reached
// through the typed views at these offsets (bbu_ref and bbu_array at the end of
// this header), never copied into separate globals.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config.h"
#include "emulator/memory_images.h"

namespace bbu {

// Two values, one per configuration.
constexpr uint32_t pick(uint32_t mill, uint32_t lathe) { return is_mill ? mill : lathe; }

// --- Region below the clear-memory wipe --------------------------------------
// Operator message text: eight lines of 80 characters (MESSAGES page).
inline constexpr uint32_t message_area = 0;
inline constexpr uint32_t message_area_size = 640;

// Boot-info record of the software updater and file-server board.
inline constexpr uint32_t boot_info = 1144;
inline constexpr uint32_t boot_info_size = 256;  // room reserved for the record

// --- Real-time clock (clock chip stand-in and clock calibration) ------------
// Below the wiped region, in the room between the message area and the
// boot-info record: a clear keeps the set date and time, as the board's own
// battery-backed clock chip does (the drift factor is zeroed by the clear
// through reset_clock_calibration).
inline constexpr uint32_t clock_area = 1112;
inline constexpr uint32_t clock_offset_seconds = clock_area;      // int64: set clock minus host local time
inline constexpr uint32_t clock_drift_factor = clock_area + 8;    // int32, seconds per hour of running
inline constexpr uint32_t power_off_seconds = clock_area + 12;    // int32, seconds since 1970 at power-off
inline constexpr uint32_t power_off_fields = clock_area + 16;     // uint8[5]: minute, hour, day, month, yy
inline constexpr uint32_t clock_area_end = clock_area + 24;
static_assert(message_area + message_area_size <= clock_area && clock_area % 8 == 0);
static_assert(clock_area_end <= boot_info);
// A machine data word that clear memory sets to 0x20000; below the wiped
// region, so the wipe that follows keeps it.
inline constexpr uint32_t machine_data_word = clock_area_end;     // int32
static_assert(machine_data_word % 4 == 0 && machine_data_word + 4 <= boot_info);

// --- Program directory block (program store) ---------------------------------
inline constexpr uint32_t memory_used_end = pick(25448, 15584);       // int32
inline constexpr uint32_t program_offsets = pick(25452, 15588);       // int32[502]
inline constexpr uint32_t tail_program = pick(29476, 19612);          // int32
inline constexpr uint32_t current_program = pick(36020, 26580);       // int16
inline constexpr uint32_t program_numbers = pick(36024, 26584);       // int32[502]
inline constexpr uint32_t directory_check_word = pick(43128, 33688);  // int16
inline constexpr uint32_t program_count = pick(43138, 33698);         // int16
inline constexpr uint32_t selected_program = pick(43140, 33700);      // int16
inline constexpr uint32_t directory_block_end = pick(43142, 33702);   // first byte after the block

// The eight stored-table check words lie as one int16 array whose slots span
// these 16 bytes; the directory check word above is one of its slots.
inline constexpr uint32_t check_words = pick(43120, 33680);           // int16[8]
inline constexpr uint32_t check_words_end = check_words + 16;

// --- Region wiped by clear memory --------------------------------------------
// Settings are the lowest table of this region. Later tables are placed above
// them in the order they were added; each starts on a 4-byte boundary.
inline constexpr uint32_t clear_region_start = pick(43144, 33704);
inline constexpr uint32_t settings = clear_region_start;               // int32[200]
inline constexpr uint32_t settings_end = settings + 200 * 4;
// Machine parameters: 737 values in MILL, 829 in LATHE; restored to the
// model's factory values after a clear.
inline constexpr uint32_t parameter_count = pick(737, 829);
inline constexpr uint32_t parameters = settings_end;                   // int32[parameter_count]
inline constexpr uint32_t parameters_end = parameters + parameter_count * 4;

// Program memory: the tokenised programs, up to the end of the battery-backed area.
inline constexpr uint32_t program_memory = pick(131100, 133416);
inline constexpr uint32_t battery_area_size = 0x300000;

// --- Key history (keys area) ----------------------------------------------
// The last 200 key codes as a ring (0 marks a slot never written) and the
// slot the next key goes to.
inline constexpr uint32_t key_history = parameters_end;                 // int16[200]
inline constexpr uint32_t key_history_index = key_history + 200 * 2;    // int16, 0..199
inline constexpr uint32_t key_history_end = key_history_index + 4;      // index padded to 4 bytes
static_assert(key_history % 4 == 0 && key_history_end % 4 == 0);
static_assert(key_history >= parameters_end && key_history_end <= program_memory);

// --- Alarm history (alarms area) -----------------------------------------
// The 500-entry ring of posted alarms with the tick, time and date of each,
// the side records of the parameter-change (900) and wear-offset-change (958)
// entries, and the last tick seen before power-off.
inline constexpr uint32_t alarm_history = key_history_end;                      // int16[500]
inline constexpr uint32_t alarm_history_index = alarm_history + 500 * 2;        // int16, newest slot
inline constexpr uint32_t alarm_history_view = alarm_history_index + 2;         // int16, first shown slot
inline constexpr uint32_t alarm_history_ticks = alarm_history_view + 2;         // int32[500]
inline constexpr uint32_t alarm_history_time = alarm_history_ticks + 500 * 4;   // uint8[500][4]: -, h, m, s
inline constexpr uint32_t alarm_history_date = alarm_history_time + 500 * 4;    // uint8[500][4]: -, month, day, yy
inline constexpr uint32_t param_change_numbers = alarm_history_date + 500 * 4;  // int16[500]
inline constexpr uint32_t param_change_old_values = param_change_numbers + 500 * 2;      // int32[500]
inline constexpr uint32_t offset_change_numbers = param_change_old_values + 500 * 4;     // int16[500]
inline constexpr uint32_t offset_change_old_values = offset_change_numbers + 500 * 2;    // int32[500]
inline constexpr uint32_t offset_change_columns = offset_change_old_values + 500 * 4;    // int16[500]
inline constexpr uint32_t last_tick_seen = offset_change_columns + 500 * 2;              // int32
inline constexpr uint32_t alarm_history_end = last_tick_seen + 4;
static_assert(alarm_history % 4 == 0 && alarm_history_ticks % 4 == 0 && param_change_old_values % 4 == 0);
static_assert(offset_change_old_values % 4 == 0 && last_tick_seen % 4 == 0);

// --- Tables guarded by the stored-table check words --------------------------
// Rotary tables: 23 rotary-table models of 46 per-axis parameter values.
inline constexpr uint32_t rotary_tables = alarm_history_end;                   // int32[23][46]
inline constexpr uint32_t rotary_tables_end = rotary_tables + 23 * 46 * 4;
// Lead-screw compensation tables of X, Y, Z (256 bytes each), A and B (512);
// the LATHE's C table lies with its offset records below.
inline constexpr uint32_t lead_screw_tables = rotary_tables_end;
inline constexpr uint32_t lead_screw_x = lead_screw_tables;
inline constexpr uint32_t lead_screw_y = lead_screw_x + 256;
inline constexpr uint32_t lead_screw_z = lead_screw_y + 256;
inline constexpr uint32_t lead_screw_a = lead_screw_z + 256;
inline constexpr uint32_t lead_screw_b = lead_screw_a + 512;
inline constexpr uint32_t lead_screw_tables_end = lead_screw_b + 512;
// Tool and work offsets, placed here because the offsets check word covers
// them in this order; the offsets area reads and writes them in place. The
// two configurations lay out the same 6120 bytes their own way, so the tables
// after them lie where they lie in both.
// MILL tool offsets: five int32 columns of 200 tools (length geometry, length
// wear, diameter geometry, diameter wear, actual diameter); the check word
// covers the first four. MILL work offsets: 106 rows of X Y Z A B.
// LATHE tool offsets: 50 turret tools in two blocks, Z geometry, Z wear,
// radius geometry and radius wear (int32[4][50]), then X geometry, X wear,
// taper (int32[3][50]) and the tip directions (uint8[50]). LATHE work offsets:
// rows 0-105 of X Y Z A B C, then row 107 (the common row; row 106 is the
// G92 row in RAM), the diameter of the last X DIA MEASURE, and the lead-screw
// table of C, the sixth axis, which only the LATHE has.
inline constexpr uint32_t tool_offsets = lead_screw_tables_end;
inline constexpr uint32_t tool_offset_column_size = pick(200 * 4, 50 * 4);
inline constexpr uint32_t tool_offset_int_columns = pick(5, 7);
inline constexpr uint32_t tool_tips = tool_offsets + tool_offset_int_columns * tool_offset_column_size;  // LATHE uint8[50]
inline constexpr uint32_t tool_offsets_end = tool_tips + pick(0, 52);          // tips padded to 4 bytes
inline constexpr uint32_t work_offsets = tool_offsets_end;                     // int32[106][5] MILL, [106][6] LATHE
inline constexpr uint32_t work_offset_row_size = pick(5 * 4, 6 * 4);
inline constexpr uint32_t common_work_offset = work_offsets + 106 * work_offset_row_size;  // LATHE int32[6], row 107
inline constexpr uint32_t last_measured_diameter = common_work_offset + pick(0, 6 * 4);   // LATHE int32, 0 none
inline constexpr uint32_t lead_screw_c = last_measured_diameter + pick(0, 4);            // LATHE uint8[512]
inline constexpr uint32_t offset_records_end = lead_screw_c + pick(0, 512);
inline constexpr uint32_t coolant_positions = tool_offsets + 6120;         // int16[200], spigot position per tool
inline constexpr uint32_t tool_flutes = coolant_positions + 200 * 2;        // int16[200], 1..10 per tool
inline constexpr uint32_t offset_tables_end = tool_flutes + 200 * 2;
static_assert(offset_records_end <= coolant_positions);
static_assert(!is_mill || common_work_offset == coolant_positions);  // MILL: the 6120 bytes as they always lay
// Pallet schedule table (84 bytes) and its companion table (36 bytes).
inline constexpr uint32_t pallet_schedule = offset_tables_end;
inline constexpr uint32_t pallet_schedule_companion = pallet_schedule + 84;
inline constexpr uint32_t pallet_tables_end = pallet_schedule_companion + 36;
static_assert(rotary_tables % 4 == 0 && tool_offsets % 4 == 0 && work_offsets % 4 == 0);
static_assert(common_work_offset % 4 == 0 && last_measured_diameter % 4 == 0);
static_assert(pallet_schedule % 4 == 0 && pallet_tables_end % 4 == 0);
static_assert(pallet_tables_end <= program_memory);

// Per-tool load and vibration tables: uint16[200] each, tool t at t-1. The
// load maximum and limit are percent (shown AND 0x7FFF); the vibration
// maximum and limit are sensor units of 1/13107 g. 0 as a limit means none.
inline constexpr uint32_t tool_load_max = pallet_tables_end;
inline constexpr uint32_t tool_load_limit = tool_load_max + 200 * 2;
inline constexpr uint32_t tool_vibration_max = tool_load_limit + 200 * 2;
inline constexpr uint32_t tool_vibration_limit = tool_vibration_max + 200 * 2;
inline constexpr uint32_t tool_load_tables_end = tool_vibration_limit + 200 * 2;
static_assert(tool_load_max % 4 == 0 && tool_load_tables_end % 4 == 0);

// The calculators' inputs and results (HELP/CALC page): the triangle, circle,
// circle-line, circle-circle and milling records, each in a slot of fixed
// size; the circle and milling records hold doubles, so the block is 8-aligned.
inline constexpr uint32_t calculator_tables = tool_load_tables_end;
inline constexpr uint32_t triangle_calc = calculator_tables;            // triangle_rec, 40 bytes
inline constexpr uint32_t circle_calc = triangle_calc + 40;             // circle_calc_rec, 88
inline constexpr uint32_t circle_line_calc = circle_calc + 88;          // circle_line_rec, 56
inline constexpr uint32_t circle_circle_calc = circle_line_calc + 56;   // circle_circle_rec, 88
inline constexpr uint32_t milling_calc = circle_circle_calc + 88;       // milling_calc_rec, 136
inline constexpr uint32_t calculator_tables_end = milling_calc + 136;
static_assert(calculator_tables % 8 == 0 && circle_calc % 8 == 0 && milling_calc % 8 == 0);

// Maintenance reminders: per job the counter value at which it is due (hours
// or tool changes), -1 when the job is not monitored; jobs 0..19 are used.
inline constexpr uint32_t maintenance_due = calculator_tables_end;        // int32[30]
// User names of rotary-table entries 22 and 23: two 10-byte texts, the name
// right-aligned in the first 8 bytes.
inline constexpr uint32_t rotary_user_names = maintenance_due + 30 * 4;  // char[2][10]
inline constexpr uint32_t rotary_user_names_end = rotary_user_names + 2 * 10;
static_assert(maintenance_due % 4 == 0 && rotary_user_names_end <= calculator_tables_end + 140);

// Per-tool data of the offset pages and the conversational tool setup, tool t
// at t-1, outside the offsets check word: the tool type (0..5) and the values
// of entry codes 7 to 10 (point angle, the further tool value, spindle speed,
// feed).
inline constexpr uint32_t tool_types = rotary_user_names_end;                  // int16[200]
inline constexpr uint32_t tool_point_angles = tool_types + 200 * 2;           // int32[200], degrees
inline constexpr uint32_t tool_code8_values = tool_point_angles + 200 * 4;    // int32[200]
inline constexpr uint32_t tool_spindle_speeds = tool_code8_values + 200 * 4;  // int32[200], rpm
inline constexpr uint32_t tool_feed_rates = tool_spindle_speeds + 200 * 4;    // int32[200]
inline constexpr uint32_t tool_data_tables_end = tool_feed_rates + 200 * 4;
static_assert(tool_types % 4 == 0 && tool_point_angles % 4 == 0 && tool_data_tables_end % 4 == 0);

// Manual-jog feature: X, Y, Z travel limits in the coordinates of the view the
// page shows, and the index jog distances; int32[3] each, axis units.
inline constexpr uint32_t travel_limit_max = tool_data_tables_end;
inline constexpr uint32_t travel_limit_min = travel_limit_max + 3 * 4;
inline constexpr uint32_t jog_index_distance = travel_limit_min + 3 * 4;
inline constexpr uint32_t manual_jog_tables_end = jog_index_distance + 3 * 4;
static_assert(travel_limit_max % 4 == 0 && manual_jog_tables_end % 4 == 0);

// Pocket tool table of the tool changers: entry 0 the spindle, entries
// 1..NUMBER OF TOOLS the pockets; the tool each holds (int16, 0 empty) and
// its pocket code (char: ' ', '-', 'L', 'l', 'H', 'h').
inline constexpr uint32_t pocket_tool_table = manual_jog_tables_end;  // int16[200]
inline constexpr uint32_t pocket_flags = pocket_tool_table + 200 * 2;  // char[200]
inline constexpr uint32_t pocket_tables_end = pocket_flags + 200;
static_assert(pocket_tool_table % 4 == 0 && pocket_tables_end % 4 == 0);
// Device manager: the transfer record (file_transfer_state_rec, 2070 bytes):
// two words, the offered devices, the work, source and destination
// directories and file names, the source and destination devices.
inline constexpr uint32_t file_transfer_state = pocket_tables_end;
inline constexpr uint32_t file_transfer_state_size = 2070;
inline constexpr uint32_t device_manager_tables_end = file_transfer_state + 2072;  // padded to 4 bytes
static_assert(file_transfer_state % 4 == 0 && device_manager_tables_end % 4 == 0);

// --- Tool management (tool groups, per-tool counters, minimum-oil values) ---
// Per-group tables, group index g at g-1 (120 groups); the eleven int16
// tables first, in the order the tool-management check word does not use
// (the checksum walks them in its own order).
inline constexpr uint32_t tool_group_ids = device_manager_tables_end;            // int16[120], 1000..2999, 0 free
inline constexpr uint32_t tool_group_rules = tool_group_ids + 240;               // int16[120], 0 in order, 1 newest, 2 oldest
inline constexpr uint32_t group_allowed_usage = tool_group_rules + 240;          // uint16[120], uses, 0 no limit
inline constexpr uint32_t group_allowed_feed_time = group_allowed_usage + 240;   // uint16[120], minutes
inline constexpr uint32_t group_allowed_total_time = group_allowed_feed_time + 240;  // uint16[120], minutes
inline constexpr uint32_t group_allowed_holes = group_allowed_total_time + 240;  // uint16[120], holes
inline constexpr uint32_t group_allowed_tool_wear = group_allowed_holes + 240;   // uint16[120], kept only
inline constexpr uint32_t group_allowed_load = group_allowed_tool_wear + 240;    // uint16[120], percent
inline constexpr uint32_t group_load_action = group_allowed_load + 240;          // int16[120], 0..3
inline constexpr uint32_t group_vib_action = group_load_action + 240;            // int16[120], 0..3
inline constexpr uint32_t group_allowed_vibration = group_vib_action + 240;      // uint16[120], 1/13107 g, 0 none
inline constexpr uint32_t group_descriptions = group_allowed_vibration + 240;    // char[120][20]
inline constexpr uint32_t tool_group_members = group_descriptions + 2400;        // int16[120][6], tools
// Per-tool tables of the groups, tool t at t-1.
inline constexpr uint32_t group_tool_h_codes = tool_group_members + 1440;        // uint16[200]
inline constexpr uint32_t group_tool_d_codes = group_tool_h_codes + 400;         // uint16[200]
inline constexpr uint32_t tool_group_map = group_tool_d_codes + 400;             // uint16[200], group index, 0 none
inline constexpr uint32_t group_tool_life = tool_group_map + 400;                // int16[200], kept only
inline constexpr uint32_t group_tool_use_counts = group_tool_life + 400;         // int16[200], holes
inline constexpr uint32_t tool_expired_flags = group_tool_use_counts + 400;      // int16[200], 1 expired
inline constexpr uint32_t tool_group_count = tool_expired_flags + 400;           // int16, 0..120 (padded to 4)
// Per-tool consumption counters of the executive, tool t at t-1.
inline constexpr uint32_t tool_usage_counts = tool_group_count + 4;              // int16[200], 15-bit uses
inline constexpr uint32_t tool_usage_limits = tool_usage_counts + 400;           // int16[200], 15 bits, 0 none
inline constexpr uint32_t tool_feed_times = tool_usage_limits + 400;             // int32[200], 20 ms ticks
inline constexpr uint32_t tool_total_times = tool_feed_times + 800;              // int32[200], 20 ms ticks
// The minimum-oil unit's stored values.
inline constexpr uint32_t nuv_override = tool_total_times + 800;                 // int16, 0..3 (padded to 4)
inline constexpr uint32_t nuv_canned_squirt_ms = nuv_override + 4;               // int32, 50..500
inline constexpr uint32_t nuv_squirt_ms = nuv_canned_squirt_ms + 4;              // int32, 50..500
inline constexpr uint32_t nuv_squirt_period_ms = nuv_squirt_ms + 4;              // int32, 0..100000
inline constexpr uint32_t tool_management_tables_end = nuv_squirt_period_ms + 4;
static_assert(tool_group_ids % 4 == 0 && tool_feed_times % 4 == 0 && nuv_canned_squirt_ms % 4 == 0);
static_assert(tool_management_tables_end % 4 == 0);

// --- Spindle, coolant and supervision monitors ---------------------------------
// Way lube: the metres each axis has travelled (twelve slots, the LATHE's axis count).
inline constexpr uint32_t axis_travel_meters = tool_management_tables_end;     // int32[12]
// The programmable coolant spigot's record: commanded and known position, the
// running count, the move, error and alarm counters, the copies of SPIGOT
// POSITIONS and SPIGOT TYPE, the calibration state, and 25 int16 statistics
// (eight width/period/duty groups of average, minimum, maximum; the scan time).
inline constexpr uint32_t spigot_record = axis_travel_meters + 12 * 4;
inline constexpr uint32_t spigot_new_position = spigot_record;                // int16, "NEW POS"
inline constexpr uint32_t spigot_position = spigot_record + 2;                // int16, 0 unknown
inline constexpr uint32_t spigot_count = spigot_record + 4;                   // int16
inline constexpr uint32_t spigot_move_count = spigot_record + 8;              // int32
inline constexpr uint32_t spigot_error_count = spigot_record + 12;            // int32
inline constexpr uint32_t spigot_alarm_count = spigot_record + 16;            // int32
inline constexpr uint32_t spigot_positions_copy = spigot_record + 20;         // int32, parameter 206
inline constexpr uint32_t spigot_type_copy = spigot_record + 24;              // int32, parameter 612
inline constexpr uint32_t spigot_calibration_state = spigot_record + 28;      // int16
inline constexpr uint32_t spigot_statistics = spigot_record + 30;             // int16[25]
inline constexpr uint32_t spigot_record_end = spigot_statistics + 25 * 2;     // 80 bytes
// Cabinet temperature log: a ring of 128 readings, members in this order.
inline constexpr uint32_t cabinet_temperature_log = spigot_record_end;
inline constexpr uint32_t cabinet_last_slot = cabinet_temperature_log;        // int32, 0..127, written last
inline constexpr uint32_t cabinet_bus_voltage = cabinet_last_slot + 4;        // int32[128], volts
inline constexpr uint32_t cabinet_z_fuse = cabinet_bus_voltage + 128 * 4;     // int32[128], channel 2 raw
inline constexpr uint32_t cabinet_y_fuse = cabinet_z_fuse + 128 * 4;          // int32[128], channel 1 raw
inline constexpr uint32_t cabinet_x_fuse = cabinet_y_fuse + 128 * 4;          // int32[128], channel 0 raw
inline constexpr uint32_t cabinet_sp_fuse = cabinet_x_fuse + 128 * 4;         // int32[128], channel 7 raw
inline constexpr uint32_t cabinet_temperature = cabinet_sp_fuse + 128 * 4;    // int32[128], degrees F
inline constexpr uint32_t cabinet_time = cabinet_temperature + 128 * 4;       // char[128][12], "HH:MM:SS"
inline constexpr uint32_t cabinet_date = cabinet_time + 128 * 12;             // char[128][12], "MM-DD-YYYY"
inline constexpr uint32_t monitors_tables_end = cabinet_date + 128 * 12;
static_assert(axis_travel_meters % 4 == 0 && spigot_record % 4 == 0 && spigot_move_count % 4 == 0);
static_assert(spigot_record_end % 4 == 0 && cabinet_temperature_log % 4 == 0 && monitors_tables_end % 4 == 0);
// --- Text transfers: the stored common macro variables --------------------
// #100-#199, #500-#699, #800-#999 as 32-bit floats in this order, then 28
// further words of the same store; the macro-variable text's check value is
// the CRC-16 over all 528 words.
inline constexpr uint32_t macro_common_vars = monitors_tables_end;  // float[528]
inline constexpr uint32_t macro_common_var_words = 528;
inline constexpr uint32_t text_transfer_tables_end = macro_common_vars + macro_common_var_words * 4;
static_assert(macro_common_vars % 4 == 0 && text_transfer_tables_end % 4 == 0);

// --- Macro variables: the #700-#749 run and the two timer bases ------------
inline constexpr uint32_t macro_common_vars_700 = text_transfer_tables_end;  // float[50], #700-#749
inline constexpr uint32_t macro_timer_bases = macro_common_vars_700 + 50 * 4;  // int32[2], ticks: #3001, #3002
inline constexpr uint32_t macro_variables_tables_end = macro_timer_bases + 2 * 4;
static_assert(macro_common_vars_700 % 4 == 0 && macro_variables_tables_end % 4 == 0);

// --- Timers pages: M30 counters, cycle times, macro labels ------------------
inline constexpr uint32_t m30_counters = macro_variables_tables_end;  // int32[2]: M30 COUNTER #1, #2 (#3901, #3902)
inline constexpr uint32_t last_cycle_times = m30_counters + 2 * 4;    // int32[2], ticks: the last cycle, the one before
inline constexpr uint32_t macro_label_vars = last_cycle_times + 2 * 4;  // int32[2]: variable shown after each label
inline constexpr uint32_t macro_labels = macro_label_vars + 2 * 4;    // char[2][20], NUL-ended label texts
inline constexpr uint32_t macro_label_size = 20;
inline constexpr uint32_t timers_tables_end = macro_labels + 2 * macro_label_size;
static_assert(m30_counters % 4 == 0 && macro_label_vars % 4 == 0 && timers_tables_end % 4 == 0);

// --- Conversational tool data, owned by the offsets area ----------------------
// Beside the per-tool data above in meaning: the tool material per tool
// (0 carbide, 1 high speed steel, 2 user; tool t at t-1) and the one work
// material of the machine (0..20, 21 none selected), which drive the computed
// spindle speeds and feeds.
inline constexpr uint32_t tool_material_table = timers_tables_end;         // int16[200]
inline constexpr uint32_t work_material = tool_material_table + 200 * 2;    // int16
inline constexpr uint32_t tool_material_tables_end = work_material + 4;     // the word padded to 4 bytes
static_assert(tool_material_table % 4 == 0 && tool_material_tables_end % 4 == 0);

// --- Time counters of the LATHE (the MILL keeps its counters in RAM) --------
// The lathe's time counters survive a power-off: six run-time counters, then
// the per-tool cycle time and the per-tool device-motion time (entry 0 the
// device-motion time of all tools, entries 1..200 per tool). No room in MILL.
inline constexpr uint32_t lathe_time_counters = tool_material_tables_end;  // int32[6] ticks, in the order below
inline constexpr uint32_t lathe_time_counter_bytes = pick(0, 6 * 4);
inline constexpr uint32_t lathe_operation_time = lathe_time_counters;        // the second power-on timer
inline constexpr uint32_t lathe_ready_time = lathe_time_counters + 4;        // while the machine is ready
inline constexpr uint32_t lathe_motion_time = lathe_time_counters + 8;       // while axes jog
inline constexpr uint32_t lathe_spindle_run_ticks = lathe_time_counters + 12;  // while output 65 or 66 is on
inline constexpr uint32_t lathe_cycle_start_time = lathe_time_counters + 16;   // while a cycle moves the machine
inline constexpr uint32_t lathe_this_cycle_time = lathe_time_counters + 20;    // the same, cleared per cycle
inline constexpr uint32_t lathe_tool_cycle_times = lathe_time_counters + lathe_time_counter_bytes;  // int32[201]
inline constexpr uint32_t lathe_tool_device_times = lathe_tool_cycle_times + pick(0, 201 * 4);       // int32[201]
inline constexpr uint32_t lathe_time_tables_end = lathe_tool_device_times + pick(0, 201 * 4);
static_assert(lathe_time_counters % 4 == 0 && lathe_time_tables_end % 4 == 0);

// --- Pallet schedule and pallet changer state (MILL only; no room in LATHE) --
// The schedule in its stored layout: the status-name count, the pallet on a
// type-2 receiver, then per pallet 1..6 the load order, status, program number
// and usage count, then the 30 status names (14 characters, blank-padded, NUL).
// Images saved before these records existed hold zeros here; power-up finds
// the name count 0 and writes the default schedule (see init_pallet_run_state).
inline constexpr uint32_t pallet_schedule_data = lathe_time_tables_end;
// A field of the MILL-only pallet records: its offset in MILL; in LATHE every field lies at the (empty) record's start.
constexpr uint32_t pallet_field(uint32_t record, uint32_t offset) { return record + pick(offset, 0); }
inline constexpr uint32_t pallet_status_name_count = pallet_schedule_data;        // int16, 30 once initialised
inline constexpr uint32_t current_pallet = pallet_field(pallet_schedule_data, 2);              // int16, 0 none
inline constexpr uint32_t pallet_order = pallet_field(pallet_schedule_data, 4);                // int16[6], 0 not in the order
inline constexpr uint32_t pallet_status = pallet_field(pallet_schedule_data, 16);              // int16[6], status code 0..29
inline constexpr uint32_t pallet_program = pallet_field(pallet_schedule_data, 28);             // int32[6], O-number, 0 none
inline constexpr uint32_t pallet_usage = pallet_field(pallet_schedule_data, 52);               // int16[6], 15-bit count
inline constexpr uint32_t pallet_status_names = pallet_field(pallet_schedule_data, 64);        // char[30][15]
inline constexpr uint32_t pallet_schedule_data_end = pallet_schedule_data + pick(516, 0);  // names padded to 4
// The pallet location table's counts (its pallets per location are the
// landed pallet_schedule_companion above) and the changer's state words.
inline constexpr uint32_t pallet_location_counts = pallet_schedule_data_end;
inline constexpr uint32_t location_count = pallet_location_counts;               // int32
inline constexpr uint32_t pallet_count = pallet_field(pallet_location_counts, 4);              // int32, pallets 1..pallet_count
inline constexpr uint32_t pallet_change_incomplete = pallet_field(pallet_location_counts, 8);  // int16 (padded to 4)
inline constexpr uint32_t pallet_change_count = pallet_field(pallet_location_counts, 12);      // int32, completed loads
inline constexpr uint32_t pallet_change_target = pallet_field(pallet_location_counts, 16);     // int32, the pallet being loaded
inline constexpr uint32_t pallet_state_tables_end = pallet_location_counts + pick(20, 0);
static_assert(pallet_schedule_data % 4 == 0 && pallet_program % 4 == 0 && pallet_state_tables_end % 4 == 0);

// --- Chain and hydraulic tool changer record (MILL only; no room in LATHE) --
// The changer's state record (chain_tc_state_rec: flag word, background
// state, command state, tool in the arm, arm end) and the fault snapshot of
// the two states, kept so that an interrupted change is still known after a
// power-off. Images saved before the record existed hold zeros: an idle changer.
inline constexpr uint32_t chain_tc_state = pallet_state_tables_end;                  // chain_tc_state_rec, 12 bytes
inline constexpr uint32_t chain_tc_prev_fg_state = pallet_field(chain_tc_state, 12);  // int32
inline constexpr uint32_t chain_tc_prev_bg_state = pallet_field(chain_tc_state, 16);  // int32
inline constexpr uint32_t chain_tc_tables_end = chain_tc_state + pick(20, 0);
static_assert(chain_tc_state % 4 == 0 && chain_tc_tables_end % 4 == 0);

// --- Shape program units (both configurations) -----------------------------
// The DIMENSIONING under which the shape program O80000 was last written, so
// that its shapes are converted once after a change of units and never on a
// restart alone. Images saved before the word existed hold 0 (inch).
inline constexpr uint32_t shape_units_seen = chain_tc_tables_end;  // int16 (padded to 4)
inline constexpr uint32_t shape_units_end = shape_units_seen + 4;

// --- Lift-frame pallet changer and pallet pool state (MILL only) -----------
// The changer's step and alarm words shown on its states panel, whether the
// frame stood turned after its last move, and the pool lifter arm's state
// (restores its output at power-up). Images saved before the record existed
// hold zeros: no step, no alarm, frame home, arm down.
inline constexpr uint32_t pallet_changer_words = shape_units_end;
inline constexpr uint32_t pallet_changer_state = pallet_changer_words;                      // int32
inline constexpr uint32_t pallet_changer_alarm_state = pallet_field(pallet_changer_words, 4);  // int32
inline constexpr uint32_t pallet_changer_alarm = pallet_field(pallet_changer_words, 8);     // int32
inline constexpr uint32_t frame_turned = pallet_field(pallet_changer_words, 12);            // int16 (padded to 4)
inline constexpr uint32_t lifter_up = pallet_field(pallet_changer_words, 16);               // int16 (padded to 4)
inline constexpr uint32_t pallet_changer_words_end = pallet_changer_words + pick(20, 0);
static_assert(pallet_changer_words % 4 == 0 && pallet_changer_words_end % 4 == 0);

// --- Handwheel taper angle (LATHE only) --------------------------------------
// The angle X and Z follow each other along in the handwheel taper mode,
// 0.001 degree, as the manual screens set it. Images saved before the word
// existed hold 0 (a straight Z move).
inline constexpr uint32_t taper_jog_angle = pallet_changer_words_end;       // int32
inline constexpr uint32_t taper_jog_angle_end = taper_jog_angle + pick(0, 4);
static_assert(taper_jog_angle % 4 == 0 && taper_jog_angle_end % 4 == 0);

// --- Bar feeder status and variables (LATHE only) ----------------------------
// The bar feeder's status bits (an interrupted G105 is recovered from them at
// the next one) and its fourteen variables #3100-#3113, one int32 each in the
// cell order #3102, #3100, #3101, #3109, #3104, #3103, #3105, #3107, #3106,
// #3108, #3110, #3111, #3112, #3113 (lengths 0.0001 in, the short feeder's
// stop positions 0.00001 in, counts and times whole). Images saved before the
// table existed hold zeros: no feeder operation under way, every value 0.
inline constexpr uint32_t bar_feeder_status = taper_jog_angle_end;                 // int16 (padded to 4)
inline constexpr uint32_t bar_feeder_variables = bar_feeder_status + pick(0, 4);  // int32[14]
inline constexpr uint32_t bar_feeder_variable_count = 14;
inline constexpr uint32_t bar_feeder_tables_end = bar_feeder_variables + pick(0, 4 * bar_feeder_variable_count);
static_assert(bar_feeder_status % 4 == 0 && bar_feeder_variables % 4 == 0 && bar_feeder_tables_end % 4 == 0);

// --- Parts loader (LATHE only) -----------------------------------------------
// The number of operations of the loader's grid pattern (its set-up screen
// writes it; the other loader screens read it), then the ten cells of the
// loader variables #3200-#3213 in cell order: U, V, W pickup, U, V putaway,
// W putaway, U home (value x 10000), the command and the rotator wait
// position (whole), W rotate (value x 10000). Images saved before the
// record existed hold zeros: one idle loader at 0.
inline constexpr uint32_t grid_operations = bar_feeder_tables_end;                  // int16 (padded to 4)
inline constexpr uint32_t parts_loader_cells = grid_operations + pick(0, 4);      // int32[10]
inline constexpr uint32_t parts_loader_tables_end = parts_loader_cells + pick(0, 10 * 4);
static_assert(grid_operations % 4 == 0 && parts_loader_cells % 4 == 0 && parts_loader_tables_end % 4 == 0);

// --- Machine core (start-up, counters, drive faults, model) -----------------
// Placed at the top of the wiped region, below program memory, so the tables
// that other areas chain upwards from the key history never reach it.
inline constexpr uint32_t machine_core = program_memory - 1024;
inline constexpr uint32_t first_run_marker = machine_core;               // int32: 1 MILL, 2 LATHE once wiped
inline constexpr uint32_t power_on_time = machine_core + 4;              // int32 ticks
inline constexpr uint32_t idle_time = machine_core + 8;                  // int32 ticks since the last key
inline constexpr uint32_t drive_fault_logs = machine_core + 12;          // int16[2][16] codes per board
inline constexpr uint32_t drive_fault_log_indexes = machine_core + 76;   // int16[2] next slot per board
inline constexpr uint32_t model_name = machine_core + 80;                // char[32], NUL-ended
inline constexpr uint32_t model_name_size = 32;
inline constexpr uint32_t handle_moves_blocks = model_name + model_name_size;  // int16, non-zero: the jog handle moves the edit cursor by blocks
inline constexpr uint32_t machine_core_end = handle_moves_blocks + 4;       // the word padded to 4 bytes
static_assert(machine_core % 4 == 0 && machine_core >= parts_loader_tables_end);  // raise with each new table below
static_assert(machine_core_end <= program_memory);

// --- Words the LATHE memory clear zeroes outside the user data area ---------
// (clear_parameter_groups): two words past the message area, one below the
// clock, the word before the boot-info record and the record's first word
// (its lead-in bytes, below its tag). Besides these the clear zeroes the
// image's first byte (the message area's, written with blanks afterwards) and
// the first byte of program memory (written anew by the program store). None
// of these words may hold the first-run marker, a check word, the clock area,
// the machine data word or a table the clear renews, or a model change would
// be undone or flagged at the next start.
inline constexpr uint32_t lathe_clear_outside_words[] = {640, 644, 1060, boot_info - 4, boot_info};
inline constexpr uint32_t boot_info_lead_in = 6;  // bytes before the record's tag
constexpr bool clear_word_is_free(uint32_t at) {
  const auto overlaps = [at](uint32_t first, uint32_t end) { return at < end && at + 4 > first; };
  return !overlaps(message_area, message_area + message_area_size) && !overlaps(clock_area, clock_area_end) &&
         !overlaps(machine_data_word, machine_data_word + 4) && !overlaps(check_words, check_words_end) &&
         !overlaps(directory_check_word, directory_check_word + 2) &&
         !overlaps(clear_region_start, program_memory) && !overlaps(first_run_marker, first_run_marker + 4) &&
         !overlaps(boot_info + boot_info_lead_in, boot_info + boot_info_size);
}
static_assert([] {
  for (uint32_t at : lathe_clear_outside_words)
    if (!clear_word_is_free(at)) return false;
  return true;
}());

// Checks that hold for every table placed above.
static_assert(message_area + message_area_size <= boot_info);
static_assert(boot_info + boot_info_size <= memory_used_end);
static_assert(check_words <= directory_check_word && directory_check_word + 2 <= check_words_end);
static_assert(check_words + 4 * 2 == directory_check_word);  // slot 4 is the directory's word
static_assert(check_words_end <= directory_block_end);
static_assert(directory_block_end <= clear_region_start);
static_assert(settings % 4 == 0);
static_assert(parameters_end <= program_memory);

}  // namespace bbu

// Typed views of the battery-backed image, the one way control code reaches a
// stored table: a reference to one stored value or a pointer to the first
// element of a stored table, read and written in place. Every offset above is
// aligned to its element type (the asserts say so). Stored integers are
// little-endian, as is every host this builds for.
template <typename T>
inline T* bbu_array(uint32_t offset) {
  assert(offset % alignof(T) == 0 && offset + sizeof(T) <= bbu_image_size);
  return reinterpret_cast<T*>(bbu_image + offset);
}
template <typename T>
inline T& bbu_ref(uint32_t offset) {
  return *bbu_array<T>(offset);
}
