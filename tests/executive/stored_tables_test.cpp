#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "../support/ticker.h"
#include "exec_core_fixture.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "offsets/offset_tables.h"

namespace {

bool listed(int16_t n) { return std::find(alarm_list, alarm_list + alarm_count, n) != alarm_list + alarm_count; }

// One start of the control as far as the stored tables go: the start-up
// parameter check, then the power-up verification, then the power-up's
// renewal of the parameter check word.
void start_control() {
  alarm_count = 0;
  parameter_crc_bad = 0;
  check_parameters_at_start();
  compare_parameter_check_word();
  verify_stored_tables();
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
}

}  // namespace

struct stored_tables : exec_core_test {
  ticker clock;  // the waits for a tick end
  void SetUp() override {
    exec_core_test::SetUp();
    input_word.fetch_or(input_bit_mcode_finish);  // M-FIN reads 1
    // The tool clamped and the carousel at its pocket mark, as the power-up checks want them.
    if constexpr (is_mill) input_word.fetch_or(input_bit_draw_bar_closed | input_bit_tool_in_position);
    for (int16_t a = 0; a < config_axis_count; ++a) set_axis_parameter(KIND_RATIO, a, 1000);
    renew_all_check_words();
  }
};

TEST_F(stored_tables, CleanImageRaisesNothing) {
  start_control();
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(stored_tables, DamagedSettingsRaise202OnceAndAreRepaired) {
  set_setting(30, 7);  // written without renewing the check word
  start_control();
  EXPECT_TRUE(listed(202));
  EXPECT_EQ(get_setting(SETTING_BAUD_RATE), 9);
  start_control();
  EXPECT_FALSE(listed(202));
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(stored_tables, ChangedParameterRaises201Once) {
  start_control();
  set_parameter(parameter_slot(59), 123456);  // a parameter word changed behind the check word's back
  start_control();
  EXPECT_TRUE(listed(201));
  start_control();
  EXPECT_FALSE(listed(201));
}

TEST_F(stored_tables, MissingRatioIsDefaultedWithoutAlarm) {
  set_axis_parameter(KIND_RATIO, 1, 0);
  renew_all_check_words();
  start_control();
  EXPECT_EQ(get_axis_parameter(KIND_RATIO, 1), default_axis_ratio);
  EXPECT_FALSE(listed(201));
}

TEST_F(stored_tables, AuxAxisNumberOutOfRangeBecomesZero) {
  setting(SETTING_AUX_AXIS_NUMBER, is_mill ? 5 : 2);
  check_parameters_at_start();
  EXPECT_EQ(get_setting(SETTING_AUX_AXIS_NUMBER), 0);
}

TEST_F(stored_tables, MatchingSettingsClearTheSessionSettingsAndLockWithASerialNumber) {
  set_setting(SETTING_LOAD_POCKET_TABLES, 1);
  set_setting(SETTING_DOOR_HOLD_OVERRIDE, 1);
  set_setting(SETTING_SERIAL_NUMBER, 12345);
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  start_control();
  EXPECT_EQ(get_setting(SETTING_LOAD_POCKET_TABLES), 0);
  EXPECT_EQ(get_setting(SETTING_DOOR_HOLD_OVERRIDE), 0);
  EXPECT_EQ(get_setting(SETTING_PARAMETER_LOCK), 1);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
}

TEST_F(stored_tables, OtherTablesKeepTheirAlarmUntilRewritten) {
  bbu_image[bbu::lead_screw_y + 3] = 5;
  bbu_image[bbu::work_offsets + 8] = 1;
  bbu_image[bbu::rotary_tables + 40] = 2;
  start_control();
  EXPECT_TRUE(listed(203));
  EXPECT_TRUE(listed(204));
  EXPECT_EQ(listed(261), is_mill);  // the LATHE keeps no rotary-table store
  start_control();
  EXPECT_TRUE(listed(203));
}

TEST_F(stored_tables, SpigotTableCountsOnlyWithCoolantSpigot) {
  uint16_t before = offset_tables_crc();
  bbu_image[bbu::coolant_positions] = 3;
  EXPECT_EQ(offset_tables_crc(), before);
  set_par<57>(0x800);  // COOLANT SPIGOT
  if constexpr (is_mill)
    EXPECT_NE(offset_tables_crc(), before);
  else
    EXPECT_EQ(offset_tables_crc(), before);  // the lathe's word never covers a spigot table
}

// LATHE offsets check word: which changes leave it valid. Z and radius
// columns, taper, tips and the 106 rows are covered; X geometry, X wear,
// the G92 row, the common row and the last measured diameter are not.
TEST_F(stored_tables, LatheOffsetCheckWordCoversItsColumnsOnly) {
  if constexpr (is_mill) GTEST_SKIP() << "the mill's word covers its own layout";
  struct change { const char* what; int32_t* cell; bool changes_word; };
  const change rows[] = {
      {"X geometry", &tool_offset_table[TOOL_X_GEOMETRY][0], false},
      {"X wear", &tool_offset_table[TOOL_X_WEAR][49], false},
      {"common row", &common_work_offset[5], false},
      {"last measured diameter", &last_measured_diameter, false},
      {"G92 row", &g92_offset[0], false},
      {"Z geometry", &tool_offset_table[TOOL_Z_GEOMETRY][3], true},
      {"Z wear", &tool_offset_table[TOOL_Z_WEAR][0], true},
      {"radius geometry", &tool_offset_table[TOOL_RADIUS_GEOMETRY][49], true},
      {"radius wear", &tool_offset_table[TOOL_RADIUS_WEAR][7], true},
      {"taper", &tool_offset_table[TOOL_TAPER][1], true},
      {"G52 row, X", &work_offset_table[0][0], true},
      {"G154 P99, C", &work_offset_table[105][5], true},
  };
  for (const change& r : rows) {
    renew_offset_check_word();
    *r.cell += 123;
    EXPECT_EQ(uint16_t(~table_check_words[CHECK_OFFSETS]) != offset_tables_crc(), r.changes_word) << r.what;
    *r.cell -= 123;
  }
  renew_offset_check_word();
  tool_tips[49] = 5;
  EXPECT_NE(uint16_t(~table_check_words[CHECK_OFFSETS]), offset_tables_crc()) << "tip";
}

// The lead-screw word covers the lathe's six tables, C last.
TEST_F(stored_tables, LeadScrewWordCoversEveryAxisTable) {
  const uint32_t tables[] = {bbu::lead_screw_x, bbu::lead_screw_y, bbu::lead_screw_z,
                             bbu::lead_screw_a, bbu::lead_screw_b, bbu::lead_screw_c};
  for (int i = 0; i < (is_mill ? 5 : 6); ++i) {
    const uint16_t before = lead_screw_tables_crc();
    bbu_image[tables[i] + 1] ^= 0x5A;
    EXPECT_NE(lead_screw_tables_crc(), before) << i;
    bbu_image[tables[i] + 1] ^= 0x5A;
  }
}

// Work offset codes and their rows: the LATHE has no rows for G112 and G113.
TEST(work_offset_rows, CodesNameTheirRows) {
  const struct { int16_t code, p, row; } rows[] = {
      {52, 0, 0}, {54, 0, 1}, {59, 0, 6}, {110, 0, 7}, {154, 1, 7}, {111, 0, 8},
      {114, 0, int16_t(is_mill ? 11 : 9)}, {129, 0, int16_t(is_mill ? 26 : 24)}, {154, 99, 105},
  };
  for (auto r : rows) EXPECT_EQ(work_offset_row_of_code(r.code, r.p), r.row) << r.code << " P" << r.p;
}

TEST_F(stored_tables, MissingMFinRaises129UnlessSwitchedOff) {
  input_word.fetch_and(~input_bit_mcode_finish);
  start_control();
  EXPECT_TRUE(listed(129));
  set_par<278>(0x20000);  // NO MFIN CHK ON P-UP
  renew_all_check_words();
  start_control();
  EXPECT_FALSE(listed(129));
}

TEST_F(stored_tables, MessageAreaRepairStaysInsideTheNote) {
  std::memset(bbu_image, 'x', 641);
  bbu_image[600] = 0;
  bbu_image[639] = 0;
  start_control();
  EXPECT_EQ(bbu_image[599], 'x');
  for (int i = 600; i < 640; ++i) EXPECT_EQ(bbu_image[i], ' ') << i;
  EXPECT_EQ(bbu_image[640], 'x');  // the byte after the note is not touched
}

TEST_F(stored_tables, RotaryModelsOutsideTheTableChangeNothing) {
  set_axis_parameter(KIND_RATIO, 3, 4242);
  setting(SETTING_4TH_AXIS, 24);
  const uint16_t before = rotary_table_checksum();
  save_rotary_axis_to_table(SETTING_4TH_AXIS - 1);
  EXPECT_EQ(rotary_table_checksum(), before);
  setting(SETTING_4TH_AXIS, 2);
  save_rotary_axis_to_table(SETTING_4TH_AXIS - 1);
  // The lathe has no rotary-table store: nothing is copied or loaded.
  EXPECT_EQ(rotary_tables[1 * rotary_table_values + KIND_RATIO], is_mill ? 4242 : 0);
  if (is_mill) {
    EXPECT_EQ(uint16_t(table_check_words[CHECK_ROTARY]), rotary_table_checksum());
  }
  set_axis_parameter(KIND_RATIO, 3, 1);
  load_rotary_axis_from_table(SETTING_4TH_AXIS - 1, 2);
  EXPECT_EQ(get_axis_parameter(KIND_RATIO, 3), is_mill ? 4242 : 1);
  load_rotary_axis_from_table(SETTING_4TH_AXIS - 1, 0);
  EXPECT_NE(axis_switches(3) & SW_DISABLED, 0);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
}

// LATHE: the setting index names axis 3, 4 or (any other index) 5; a load
// with a model enables the axis and recomputes its unit factor, model 0
// disables it.
TEST_F(stored_tables, LatheRotaryLoadEnablesOrDisablesTheNamedAxis) {
  if constexpr (is_mill) GTEST_SKIP() << "the mill loads its rotary models";
  const struct { int16_t index; int16_t axis; } rows[] = {
      {int16_t(SETTING_4TH_AXIS - 1), 3}, {int16_t(SETTING_5TH_AXIS - 1), 4}, {12, 5}, {0, 5},
  };
  for (auto r : rows) {
    set_axis_parameter(KIND_SWITCHES, r.axis, SW_DISABLED | LSW_ROTARY_AXIS);
    set_axis_parameter(KIND_RATIO, r.axis, 100);
    axis_unit_scale[r.axis] = 0;
    load_rotary_axis_from_table(r.index, 7);
    EXPECT_EQ(axis_switches(r.axis) & SW_DISABLED, 0) << r.index;
    EXPECT_EQ(axis_unit_scale[r.axis], 1000 * get_encoder_scale_factor(r.axis)) << r.index;
    EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum()) << r.index;
    load_rotary_axis_from_table(r.index, 0);
    EXPECT_NE(axis_switches(r.axis) & SW_DISABLED, 0) << r.index;
  }
}

TEST_F(stored_tables, ParameterNumbering) {
  const struct { int16_t number; int16_t slot; } rows[] = {
      {57, int16_t(is_mill ? 460 : 552)}, {829, int16_t(is_mill ? 736 : 828)}, {1, 0}, {15, 1}, {43, 3},
      {101, int16_t(14 * parameter_axis_count)}, {201, int16_t(23 * parameter_axis_count)}, {588, int16_t(36 * parameter_axis_count)},
  };
  for (auto r : rows) EXPECT_EQ(parameter_slot(r.number), r.slot) << r.number;
  // Every slot has its own number.
  std::vector<int16_t> numbers(parameter_numbers.begin(), parameter_numbers.end());
  std::sort(numbers.begin(), numbers.end());
  EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
  EXPECT_EQ(numbers.back(), 829);
  EXPECT_GE(numbers.front(), 1);
}

TEST(check_word_layout, DirectoryWordIsSlotFourOfTheArray) {
  EXPECT_EQ(bbu::check_words, is_mill ? 43120u : 33680u);
  EXPECT_EQ(bbu::check_words + 2 * CHECK_DIRECTORY, bbu::directory_check_word);
}
