// The battery-backed image is saved and loaded byte for byte, so the offsets of
// its tables are a stored format: an image saved by one build must read the
// same tables in the next. Every table of both configurations is pinned here
// with its offset and size as literal numbers; a table inserted in the middle,
// or one that grows, moves the tables after it and fails this test instead of
// silently making every saved image unreadable. A new table gets its own row.
#include <gtest/gtest.h>

#include <cstdint>

#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"

namespace {

// One table of the image, checked in two ways: its offset against the pinned literals, and its
// offset plus size against the rows around it. The fields of a larger table are listed right after
// that table, as clock_drift_factor at 1120 is after clock_area (1112 to 1136), and the overlap
// walk below depends on that order. The pinned columns have to be typed as numbers; computed from
// the bbu constants, they would move along with a moved table and the comparison would prove
// nothing.
struct row {
  // Used in failure messages. The offset alone would not tell rows apart, since a table and its
  // first field share one: spigot_record and spigot_new_position are both at 94172 in MILL.
  const char* name;
  // Taken from the layout's own constant, so this value follows a change of the layout while the
  // two pinned columns stay where they are. For settings it has to come out as 43144 in MILL and
  // 33704 in LATHE.
  uint32_t offset;  // as the layout places it in this configuration
  // A table that MILL lacks still has an offset here, the place where it would start, with size 0.
  // tool_tips is at 71328, the same as work_offsets behind it, because it takes up no bytes
  // between them.
  uint32_t mill;    // pinned MILL offset
  // The two columns agree up to boot_info at 1144 and part at memory_used_end, 25448 against
  // 15584, so one cannot be worked out from the other by a fixed distance. Tables that LATHE lacks
  // pile up on one offset: pallet_schedule_data to chain_tc_prev_bg_state are all at 95748, where
  // shape_units_seen then begins.
  uint32_t lathe;   // pinned LATHE offset
  // Where the configurations differ, bbu::pick takes the MILL size first and the LATHE size
  // second, and 0 stands for a table that the configuration lacks. For parameters, 43944 + 2948 =
  // 46892 and 34504 + 3316 = 37820, which is where key_history starts in each. The offset test
  // does not look at this value; the overlap walk does, so a table that changes its length needs a
  // new size here as well as new offsets behind it.
  uint32_t size;    // bytes
};

// name | offset | MILL | LATHE | size, in the order of the image.
const row tables[] = {
      // below the clear-memory wipe
      {"message_area",              bbu::message_area,              0,      0,      640},
      {"clock_area",                bbu::clock_area,                1112,   1112,   24},
      {"clock_offset_seconds",      bbu::clock_offset_seconds,      1112,   1112,   8},
      {"clock_drift_factor",        bbu::clock_drift_factor,        1120,   1120,   4},
      {"power_off_seconds",         bbu::power_off_seconds,         1124,   1124,   4},
      {"power_off_fields",          bbu::power_off_fields,          1128,   1128,   5},
      {"machine_data_word",         bbu::machine_data_word,         1136,   1136,   4},
      {"boot_info",                 bbu::boot_info,                 1144,   1144,   256},
      // program directory block and the stored-table check words
      {"memory_used_end",           bbu::memory_used_end,           25448,  15584,  4},
      {"program_offsets",           bbu::program_offsets,           25452,  15588,  2008},
      {"tail_program",              bbu::tail_program,              29476,  19612,  4},
      {"current_program",           bbu::current_program,           36020,  26580,  2},
      {"program_numbers",           bbu::program_numbers,           36024,  26584,  2008},
      {"check_words",               bbu::check_words,               43120,  33680,  16},
      {"directory_check_word",      bbu::directory_check_word,      43128,  33688,  2},
      {"program_count",             bbu::program_count,             43138,  33698,  2},
      {"selected_program",          bbu::selected_program,          43140,  33700,  2},
      // the region the clear-memory wipe covers
      {"settings",                  bbu::settings,                  43144,  33704,  800},
      {"parameters",                bbu::parameters,                43944,  34504,  bbu::pick(2948, 3316)},
      {"key_history",               bbu::key_history,               46892,  37820,  400},
      {"key_history_index",         bbu::key_history_index,         47292,  38220,  4},
      {"alarm_history",             bbu::alarm_history,             47296,  38224,  1000},
      {"alarm_history_index",       bbu::alarm_history_index,       48296,  39224,  2},
      {"alarm_history_view",        bbu::alarm_history_view,        48298,  39226,  2},
      {"alarm_history_ticks",       bbu::alarm_history_ticks,       48300,  39228,  2000},
      {"alarm_history_time",        bbu::alarm_history_time,        50300,  41228,  2000},
      {"alarm_history_date",        bbu::alarm_history_date,        52300,  43228,  2000},
      {"param_change_numbers",      bbu::param_change_numbers,      54300,  45228,  1000},
      {"param_change_old_values",   bbu::param_change_old_values,   55300,  46228,  2000},
      {"offset_change_numbers",     bbu::offset_change_numbers,     57300,  48228,  1000},
      {"offset_change_old_values",  bbu::offset_change_old_values,  58300,  49228,  2000},
      {"offset_change_columns",     bbu::offset_change_columns,     60300,  51228,  1000},
      {"last_tick_seen",            bbu::last_tick_seen,            61300,  52228,  4},
      // tables guarded by the stored-table check words
      {"rotary_tables",             bbu::rotary_tables,             61304,  52232,  4232},
      {"lead_screw_x",              bbu::lead_screw_x,              65536,  56464,  256},
      {"lead_screw_y",              bbu::lead_screw_y,              65792,  56720,  256},
      {"lead_screw_z",              bbu::lead_screw_z,              66048,  56976,  256},
      {"lead_screw_a",              bbu::lead_screw_a,              66304,  57232,  512},
      {"lead_screw_b",              bbu::lead_screw_b,              66816,  57744,  512},
      {"tool_offsets",              bbu::tool_offsets,              67328,  58256,  bbu::pick(4000, 1400)},
      {"tool_tips",                 bbu::tool_tips,                 71328,  59656,  bbu::pick(0, 50)},
      {"work_offsets",              bbu::work_offsets,              71328,  59708,  bbu::pick(2120, 2544)},
      {"common_work_offset",        bbu::common_work_offset,        73448,  62252,  bbu::pick(0, 24)},
      {"last_measured_diameter",    bbu::last_measured_diameter,    73448,  62276,  bbu::pick(0, 4)},
      {"lead_screw_c",              bbu::lead_screw_c,              73448,  62280,  bbu::pick(0, 512)},
      {"coolant_positions",         bbu::coolant_positions,         73448,  64376,  400},
      {"tool_flutes",               bbu::tool_flutes,               73848,  64776,  400},
      {"pallet_schedule",           bbu::pallet_schedule,           74248,  65176,  84},
      {"pallet_schedule_companion", bbu::pallet_schedule_companion, 74332,  65260,  36},
      {"tool_load_max",             bbu::tool_load_max,             74368,  65296,  400},
      {"tool_load_limit",           bbu::tool_load_limit,           74768,  65696,  400},
      {"tool_vibration_max",        bbu::tool_vibration_max,        75168,  66096,  400},
      {"tool_vibration_limit",      bbu::tool_vibration_limit,      75568,  66496,  400},
      {"triangle_calc",             bbu::triangle_calc,             75968,  66896,  40},
      {"circle_calc",               bbu::circle_calc,               76008,  66936,  88},
      {"circle_line_calc",          bbu::circle_line_calc,          76096,  67024,  56},
      {"circle_circle_calc",        bbu::circle_circle_calc,        76152,  67080,  88},
      {"milling_calc",              bbu::milling_calc,              76240,  67168,  136},
      {"maintenance_due",           bbu::maintenance_due,           76376,  67304,  120},
      {"rotary_user_names",         bbu::rotary_user_names,         76496,  67424,  20},
      {"tool_types",                bbu::tool_types,                76516,  67444,  400},
      {"tool_point_angles",         bbu::tool_point_angles,         76916,  67844,  800},
      {"tool_code8_values",         bbu::tool_code8_values,         77716,  68644,  800},
      {"tool_spindle_speeds",       bbu::tool_spindle_speeds,       78516,  69444,  800},
      {"tool_feed_rates",           bbu::tool_feed_rates,           79316,  70244,  800},
      {"travel_limit_max",          bbu::travel_limit_max,          80116,  71044,  12},
      {"travel_limit_min",          bbu::travel_limit_min,          80128,  71056,  12},
      {"jog_index_distance",        bbu::jog_index_distance,        80140,  71068,  12},
      {"pocket_tool_table",         bbu::pocket_tool_table,         80152,  71080,  400},
      {"pocket_flags",              bbu::pocket_flags,              80552,  71480,  200},
      {"file_transfer_state",       bbu::file_transfer_state,       80752,  71680,  2070},
      // tool management: groups, per-tool counters, minimum-oil values
      {"tool_group_ids",            bbu::tool_group_ids,               82824,  73752,  240},
      {"tool_group_rules",          bbu::tool_group_rules,             83064,  73992,  240},
      {"group_allowed_usage",       bbu::group_allowed_usage,          83304,  74232,  240},
      {"group_allowed_feed_time",   bbu::group_allowed_feed_time,      83544,  74472,  240},
      {"group_allowed_total_time",  bbu::group_allowed_total_time,     83784,  74712,  240},
      {"group_allowed_holes",       bbu::group_allowed_holes,          84024,  74952,  240},
      {"group_allowed_tool_wear",   bbu::group_allowed_tool_wear,      84264,  75192,  240},
      {"group_allowed_load",        bbu::group_allowed_load,           84504,  75432,  240},
      {"group_load_action",         bbu::group_load_action,            84744,  75672,  240},
      {"group_vib_action",          bbu::group_vib_action,             84984,  75912,  240},
      {"group_allowed_vibration",   bbu::group_allowed_vibration,      85224,  76152,  240},
      {"group_descriptions",        bbu::group_descriptions,           85464,  76392,  2400},
      {"tool_group_members",        bbu::tool_group_members,           87864,  78792,  1440},
      {"group_tool_h_codes",        bbu::group_tool_h_codes,           89304,  80232,  400},
      {"group_tool_d_codes",        bbu::group_tool_d_codes,           89704,  80632,  400},
      {"tool_group_map",            bbu::tool_group_map,               90104,  81032,  400},
      {"group_tool_life",           bbu::group_tool_life,              90504,  81432,  400},
      {"group_tool_use_counts",     bbu::group_tool_use_counts,        90904,  81832,  400},
      {"tool_expired_flags",        bbu::tool_expired_flags,           91304,  82232,  400},
      {"tool_group_count",          bbu::tool_group_count,             91704,  82632,  2},
      {"tool_usage_counts",         bbu::tool_usage_counts,            91708,  82636,  400},
      {"tool_usage_limits",         bbu::tool_usage_limits,            92108,  83036,  400},
      {"tool_feed_times",           bbu::tool_feed_times,              92508,  83436,  800},
      {"tool_total_times",          bbu::tool_total_times,             93308,  84236,  800},
      {"nuv_override",              bbu::nuv_override,                 94108,  85036,  2},
      {"nuv_canned_squirt_ms",      bbu::nuv_canned_squirt_ms,         94112,  85040,  4},
      {"nuv_squirt_ms",             bbu::nuv_squirt_ms,                94116,  85044,  4},
      {"nuv_squirt_period_ms",      bbu::nuv_squirt_period_ms,         94120,  85048,  4},
      // spindle, coolant and supervision monitors
      {"axis_travel_meters",        bbu::axis_travel_meters,             94124,  85052, 48},
      {"spigot_record",             bbu::spigot_record,                  94172,  85100, 80},
      {"spigot_new_position",       bbu::spigot_new_position,            94172,  85100, 2},
      {"spigot_position",           bbu::spigot_position,                94174,  85102, 2},
      {"spigot_count",              bbu::spigot_count,                   94176,  85104, 2},
      {"spigot_move_count",         bbu::spigot_move_count,              94180,  85108, 4},
      {"spigot_error_count",        bbu::spigot_error_count,             94184,  85112, 4},
      {"spigot_alarm_count",        bbu::spigot_alarm_count,             94188,  85116, 4},
      {"spigot_positions_copy",     bbu::spigot_positions_copy,          94192,  85120, 4},
      {"spigot_type_copy",          bbu::spigot_type_copy,               94196,  85124, 4},
      {"spigot_calibration_state",  bbu::spigot_calibration_state,       94200,  85128, 2},
      {"spigot_statistics",         bbu::spigot_statistics,              94202,  85130, 50},
      {"cabinet_temperature_log",   bbu::cabinet_temperature_log,        94252,  85180, 6148},
      {"cabinet_last_slot",         bbu::cabinet_last_slot,              94252,  85180, 4},
      {"cabinet_bus_voltage",       bbu::cabinet_bus_voltage,            94256,  85184, 512},
      {"cabinet_z_fuse",            bbu::cabinet_z_fuse,                 94768,  85696, 512},
      {"cabinet_y_fuse",            bbu::cabinet_y_fuse,                 95280,  86208, 512},
      {"cabinet_x_fuse",            bbu::cabinet_x_fuse,                 95792,  86720, 512},
      {"cabinet_sp_fuse",           bbu::cabinet_sp_fuse,                96304,  87232, 512},
      {"cabinet_temperature",       bbu::cabinet_temperature,            96816,  87744, 512},
      {"cabinet_time",              bbu::cabinet_time,                   97328,  88256, 1536},
      {"cabinet_date",              bbu::cabinet_date,                   98864,  89792, 1536},
      // text transfers: the stored common macro variables
      {"macro_common_vars",         bbu::macro_common_vars,            100400,  91328,  2112},
      // macro variables: the #700-#749 run and the timer bases
      {"macro_common_vars_700",     bbu::macro_common_vars_700,        102512,  93440,  200},
      {"macro_timer_bases",         bbu::macro_timer_bases,            102712,  93640,  8},
      // timers pages: M30 counters, cycle times, macro labels
      {"m30_counters",              bbu::m30_counters,                 102720,  93648,  8},
      {"last_cycle_times",          bbu::last_cycle_times,             102728,  93656,  8},
      {"macro_label_vars",          bbu::macro_label_vars,             102736,  93664,  8},
      {"macro_labels",              bbu::macro_labels,                 102744,  93672,  40},
      // conversational tool data: tool materials and the work material
      {"tool_material_table",       bbu::tool_material_table,          102784,  93712,  400},
      {"work_material",             bbu::work_material,                103184,  94112,  2},
      // LATHE time counters (none in MILL)
      {"lathe_time_counters",       bbu::lathe_time_counters,          103188,  94116,  bbu::pick(0, 24)},
      {"lathe_tool_cycle_times",    bbu::lathe_tool_cycle_times,       103188,  94140,  bbu::pick(0, 804)},
      {"lathe_tool_device_times",   bbu::lathe_tool_device_times,      103188,  94944,  bbu::pick(0, 804)},
      // MILL pallet schedule and pallet changer state (none in LATHE)
      {"pallet_schedule_data",      bbu::pallet_schedule_data,         103188,  95748,  bbu::pick(516, 0)},
      {"pallet_status_name_count",  bbu::pallet_status_name_count,     103188,  95748,  bbu::pick(2, 0)},
      {"current_pallet",            bbu::current_pallet,               103190,  95748,  bbu::pick(2, 0)},
      {"pallet_order",              bbu::pallet_order,                 103192,  95748,  bbu::pick(12, 0)},
      {"pallet_status",             bbu::pallet_status,                103204,  95748,  bbu::pick(12, 0)},
      {"pallet_program",            bbu::pallet_program,               103216,  95748,  bbu::pick(24, 0)},
      {"pallet_usage",              bbu::pallet_usage,                 103240,  95748,  bbu::pick(12, 0)},
      {"pallet_status_names",       bbu::pallet_status_names,          103252,  95748,  bbu::pick(450, 0)},
      {"location_count",            bbu::location_count,               103704,  95748,  bbu::pick(4, 0)},
      {"pallet_count",              bbu::pallet_count,                 103708,  95748,  bbu::pick(4, 0)},
      {"pallet_change_incomplete",  bbu::pallet_change_incomplete,     103712,  95748,  bbu::pick(2, 0)},
      {"pallet_change_count",       bbu::pallet_change_count,          103716,  95748,  bbu::pick(4, 0)},
      {"pallet_change_target",      bbu::pallet_change_target,         103720,  95748,  bbu::pick(4, 0)},
      // MILL chain and hydraulic changer record (none in LATHE)
      {"chain_tc_state",            bbu::chain_tc_state,               103724,  95748,  bbu::pick(12, 0)},
      {"chain_tc_prev_fg_state",    bbu::chain_tc_prev_fg_state,       103736,  95748,  bbu::pick(4, 0)},
      {"chain_tc_prev_bg_state",    bbu::chain_tc_prev_bg_state,       103740,  95748,  bbu::pick(4, 0)},
      // the units of the shape program's last write (both configurations)
      {"shape_units_seen",          bbu::shape_units_seen,             103744,  95748,  2},
      // MILL lift-frame changer and pool state words (none in LATHE)
      {"pallet_changer_words",      bbu::pallet_changer_words,         103748,  95752,  bbu::pick(20, 0)},
      {"pallet_changer_state",      bbu::pallet_changer_state,         103748,  95752,  bbu::pick(4, 0)},
      {"pallet_changer_alarm_state", bbu::pallet_changer_alarm_state,  103752,  95752,  bbu::pick(4, 0)},
      {"pallet_changer_alarm",      bbu::pallet_changer_alarm,         103756,  95752,  bbu::pick(4, 0)},
      {"frame_turned",              bbu::frame_turned,                 103760,  95752,  bbu::pick(2, 0)},
      {"lifter_up",                 bbu::lifter_up,                    103764,  95752,  bbu::pick(2, 0)},
      // LATHE handwheel taper angle (none in MILL)
      {"taper_jog_angle",           bbu::taper_jog_angle,              103768,  95752,  bbu::pick(0, 4)},
      // LATHE bar feeder status and variables #3100-#3113 (none in MILL)
      {"bar_feeder_status",         bbu::bar_feeder_status,            103768,  95756,  bbu::pick(0, 2)},
      {"bar_feeder_variables",      bbu::bar_feeder_variables,         103768,  95760,  bbu::pick(0, 56)},
      // LATHE parts loader: grid operations and the loader variable cells (none in MILL)
      {"grid_operations",           bbu::grid_operations,              103768,  95816,  bbu::pick(0, 2)},
      {"parts_loader_cells",        bbu::parts_loader_cells,           103768,  95820,  bbu::pick(0, 40)},
      // machine core, at the top of the wiped region
      {"machine_core",              bbu::machine_core,              130076, 132392, 116},
      {"first_run_marker",          bbu::first_run_marker,          130076, 132392, 4},
      {"power_on_time",             bbu::power_on_time,             130080, 132396, 4},
      {"idle_time",                 bbu::idle_time,                 130084, 132400, 4},
      {"drive_fault_logs",          bbu::drive_fault_logs,          130088, 132404, 64},
      {"drive_fault_log_indexes",   bbu::drive_fault_log_indexes,   130152, 132468, 4},
      {"model_name",                bbu::model_name,                130156, 132472, 32},
      {"handle_moves_blocks",       bbu::handle_moves_blocks,       130188, 132504, 2},
      // program memory, up to the end of the battery-backed area
      {"program_memory",            bbu::program_memory,            131100, 133416, bbu::pick(3014628, 3012312)},
};

}  // namespace

// One run compares one pinned column, the one is_mill selects, so a layout change has to be tested
// in both configurations to cover both columns.
TEST(BbuLayout, EveryTableKeepsItsOffset) {
  // EXPECT lets the loop go on after a mismatch, so the output lists every table that moved and
  // the first name shows where the shift begins. With 4 more bytes ahead of tool_offsets in MILL,
  // for example, it would sit at 67332 instead of 67328 and be reported, followed by the tables
  // pushed along behind it.
  for (const row& r : tables) EXPECT_EQ(r.offset, is_mill ? r.mill : r.lathe) << r.name;
}

// Rows follow the image in order; a row that lies wholly inside the table
// before it is one of that table's fields (the clock fields, the directory's
// check-word slot, the machine core's words), any other row starts at or after
// the end of the table before it.
TEST(BbuLayout, TablesFollowEachOtherWithoutOverlap) {
  // The bounds of the last table taken as a whole, with end one past its last byte; a field row
  // leaves them alone. Starting both at 0 lets the first row through without a special case:
  // message_area at 0 with 640 bytes ends beyond 0, so it is not mistaken for a field, passes both
  // checks and sets end to 640.
  uint32_t start = 0, end = 0;
  // Moves together with start and end, so a failure names the enclosing table and not the field
  // listed last. A row that clashed with the spigot block would be reported against spigot_record,
  // not against spigot_statistics.
  const char* last = "";
  // The walk takes the rows as they are written and does not sort them, so a row in the wrong
  // place fails even when its offset is right: clock_area (1112) listed after boot_info (1144)
  // would be out of order.
  for (const row& r : tables) {
    // Measured against start and not end, because a field may begin at any byte of its table, even
    // the first: clock_offset_seconds shares 1112 with clock_area.
    EXPECT_GE(r.offset, start) << r.name << " is out of order after " << last;
    // Both ends must lie inside, and <= admits a field that ends together with its table, as
    // spigot_statistics does in MILL: 94202 + 50 = 94252. The continue keeps the enclosing bounds
    // for the next field; had clock_offset_seconds replaced them with 1112 to 1120, the walk would
    // forget that clock_area runs to 1136. A table of size 0 at the end of the one before passes
    // here too, such as tool_tips in MILL at 71328, where tool_offsets ends.
    if (r.offset >= start && r.offset + r.size <= end) continue;  // a field of the table before
    // Gaps are allowed, so this is not an equality: 640 to 1112 behind message_area, or in LATHE
    // the two bytes between the end of tool_tips (59656 + 50 = 59706) and work_offsets at 59708. A
    // row that begins inside the table before it but ends beyond it is no field and fails here. If
    // parameters were given 2952 bytes in MILL, it would end at 46896, past the start of
    // key_history at 46892.
    EXPECT_GE(r.offset, end) << r.name << " overlaps " << last;
    // From here on the following rows are measured against this one. That holds for an empty table
    // behind a gap as well: in MILL lathe_time_counters is at 103188 while work_material ends at
    // 103186, so start and end both become 103188, and pallet_schedule_data, the next table with
    // bytes of its own, begins exactly there.
    start = r.offset;
    // The sum cannot wrap in uint32_t with these rows, as the largest end is 3145728.
    end = r.offset + r.size;
    last = r.name;
  }
  // No row follows program_memory, so a wrong size there would go unnoticed without this check.
  // 131100 + 3014628 and 133416 + 3012312 both make 3145728. The size must therefore shrink by as
  // much as the start moves up: at 131104 in MILL it would be 3014624. It also means that
  // program_memory has to stay the last row.
  EXPECT_EQ(end, bbu::battery_area_size);  // program memory runs to the end of the area
}

// Pins the totals and borders that the rows do not state themselves. The u suffix keeps both sides
// of each comparison unsigned.
TEST(BbuLayout, ImageAndRegionBoundsKeepTheirSize) {
  // 3145728 bytes in both configurations. The walk above compares its end with the constant, so
  // this literal is what catches the area and the program memory growing together.
  EXPECT_EQ(bbu::battery_area_size, 0x300000u);
  // The whole image is larger than the battery-backed area and differs between the configurations:
  // 8520712 bytes in MILL, 8523024 in LATHE. The rows above describe only its first 3145728 bytes.
  EXPECT_EQ(bbu_image_size, is_mill ? 0x820408u : 0x820D10u);
  // The same numbers as the settings row, so the wipe starts exactly at settings, and
  // selected_program, which ends at 43142 in MILL and 33702 in LATHE, is the last table it spares.
  // Moving a table across this border changes whether its contents outlive a clear.
  EXPECT_EQ(bbu::clear_region_start, is_mill ? 43144u : 33704u);
  // A parameter takes 4 bytes: 737 * 4 = 2948 and 829 * 4 = 3316, the two sizes in the parameters
  // row. One more parameter in MILL would therefore need 2952 there and would push key_history
  // from 46892 to 46896, so the count, the size and the offsets behind it have to change together.
  EXPECT_EQ(bbu::parameter_count, is_mill ? 737u : 829u);
}
