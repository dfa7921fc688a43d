// Start-up's first-run marker, the build date, the warm-up offsets, clear
// memory and the derived machine values.
#include <cstdio>

#include "emulator/host.h"
#include "emulator/resources.h"
#include "executive/derived_values.h"
#include "executive/power_up.h"
#include "executive/startup.h"
#include "machine_fixture.h"
#include "pages/calculators.h"
#include "pages/factory_parameters.h"
#include "pages/manual_jog.h"
#include "../support/temp_dir.h"
#include "../support/ticker.h"
#include "offsets/offset_tables.h"
#include "program/directory.h"
#include "program/program_memory.h"

using startup_memory = machine_test;

// What verify_stored_tables would raise for the table check words.
static bool table_words_valid() {
  return table_check_words[CHECK_SETTINGS] == int16_t(settings_checksum()) &&
         table_check_words[CHECK_PARAMETERS] == int16_t(parameter_checksum()) &&
         table_check_words[CHECK_LEAD_SCREW] == int16_t(~lead_screw_tables_crc()) &&
         table_check_words[CHECK_OFFSETS] == int16_t(~offset_tables_crc()) &&
         // The rotary-table store is the MILL's: the LATHE neither checks nor renews its word.
         (is_lathe || table_check_words[CHECK_ROTARY] == int16_t(rotary_table_checksum()));
}

TEST_F(startup_memory, FreshImageKeepsModelOneValuesAndGetsValidCheckWords) {
  set_factory_parameters(1);  // what the host does without an image
  prepare_battery_image();
  EXPECT_EQ(first_run_marker, this_configuration_marker);
  EXPECT_EQ(tool_changer_type(), is_mill ? 6 : 3);  // not wiped (model 1 of each configuration)
  EXPECT_EQ(number_of_tools(), is_mill ? 24 : 50);
  if constexpr (is_lathe) {
    // X on the diameter and Z move; every other axis is off; no power fault
    // threshold; no fourth or fifth axis.
    EXPECT_EQ(axis_switches(0) & (LSW_DIAMETER_PRG | SW_DISABLED), LSW_DIAMETER_PRG);
    EXPECT_EQ(axis_switches(2) & (LSW_DIAMETER_PRG | SW_DISABLED), 0);
    for (int16_t axis : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_NE(axis_switches(axis) & SW_DISABLED, 0) << axis;
    EXPECT_EQ(par<PAR_PWR_FAULT_THRESHOLD>(), 0);
    EXPECT_EQ(common_switch_4() & (CS4_FOURTH_AXIS | CS4_FIFTH_AXIS), 0);
    EXPECT_EQ(get_setting(93), -100000);  // TAILSTOCK X CLEARANCE
  }
  EXPECT_TRUE(table_words_valid());
  // An empty program store with the built-in programs (the MILL's engraving
  // program and its thirteen probing programs, the LATHE's four loader
  // programs, and each configuration's quick-code template program).
  EXPECT_EQ(program_count, is_mill ? 17 : 7);
  EXPECT_EQ(find_program(9876) > 0, is_mill);
  EXPECT_GT(find_program(9997), 0);
  EXPECT_EQ(triangle.side_state[0], VALUE_EMPTY);  // the calculators take typed values
  EXPECT_EQ(milling_calc.states[0], VALUE_EMPTY);
  EXPECT_EQ(work_material, WORK_MATERIAL_NONE);  // no work material chosen yet
  EXPECT_EQ(tool_material_table[0], TOOL_MATERIAL_CARBIDE);
  if constexpr (is_mill) {
    // The jog travel limits and index distances a memory clear stores: the
    // factory travels of model 1 (20, 18 and 13 in) both ways, and 1 in.
    const int32_t travel[3] = {200000, 180000, 130000};
    for (int16_t a = 0; a < 3; ++a) {
      EXPECT_EQ(travel_limit_max()[a], travel[a]) << a;
      EXPECT_EQ(travel_limit_min()[a], -travel[a]) << a;
      EXPECT_EQ(jog_index_distance()[a], 10000) << a;
    }
  }
  compare_parameter_check_word();
  EXPECT_EQ(parameter_crc_bad, 0);
}

TEST_F(startup_memory, ToolAndWorkMaterialsSurviveExitAndStart) {
  temp_dir dir(true);
  set_factory_parameters(1);
  prepare_battery_image();
  tool_material_table[0] = TOOL_MATERIAL_HSS;
  tool_material_table[199] = TOOL_MATERIAL_USER;
  work_material = 18;
  ASSERT_EQ(save_memory_images(), 1);  // exit
  clear_memory_images();
  ASSERT_EQ(load_memory_images() & 1, 1);  // the next start
  prepare_battery_image();
  EXPECT_EQ(tool_material_table[0], TOOL_MATERIAL_HSS);
  EXPECT_EQ(tool_material_table[1], TOOL_MATERIAL_CARBIDE);
  EXPECT_EQ(tool_material_table[199], TOOL_MATERIAL_USER);
  EXPECT_EQ(work_material, 18);
  EXPECT_TRUE(table_words_valid());
}

TEST_F(startup_memory, ImageOfTheOtherConfigurationIsWipedOnce) {
  set_factory_parameters(1);
  set_setting(SETTING_SERIAL_NUMBER, 4711);
  first_run_marker = is_mill ? 2 : 1;
  prepare_battery_image();
  EXPECT_EQ(first_run_marker, this_configuration_marker);
  EXPECT_EQ(tool_changer_type(), 0);
  EXPECT_EQ(get_setting(SETTING_SERIAL_NUMBER), 4711);
  set_parameter(0, 99);
  prepare_battery_image();  // the next start does not wipe again
  EXPECT_EQ(get_parameter(0), 99);
}

TEST_F(startup_memory, BuildDateBecomesDayMonthYear) {
  std::snprintf(build_stamp[0], sizeof build_stamp[0], "Oct 09 2006");  // as the host writes it
  std::snprintf(build_stamp[1], sizeof build_stamp[1], "10:00:00");
  char out[16];
  format_software_date(out);
  EXPECT_STREQ(out, "09-10-06");
  EXPECT_STREQ(software_time_raw, "10:00:00");
}

TEST_F(startup_memory, WarmupOffsetAboveItsLimitIsDropped) {
  const int16_t second = is_mill ? 1 : 2;  // Y, or the LATHE's Z (it keeps no Y correction)
  axis_par(KIND_RATIO, 0, 138718);
  axis_par(KIND_RATIO, second, 138718);
  set_setting(110, 30);   // X: 30 x 138718 / 10000 = 416 counts, over the limit
  set_setting(int16_t(110 + second), 20);   // 277 counts
  compute_warmup_offsets();
  EXPECT_EQ(warmup_full_offset[0], 0);
  EXPECT_EQ(warmup_full_offset[second], 277);
  set_setting(109, 1);    // one minute
  tick_count.store(1500);
  update_warmup_offsets();
  EXPECT_EQ(warmup_offset[second], 138);  // half the period left
  tick_count.store(4000);
  update_warmup_offsets();
  EXPECT_EQ(warmup_period, -1);
  EXPECT_EQ(warmup_offset[second], 0);
}

TEST_F(startup_memory, ClearMemoryGivesFactoryValuesAndFreshCheckWords) {
  // A language area as the host start leaves it (without one the boot-up
  // language screen would wait for a device key); the clear asks the
  // file-server board again, which waits on the tick for its answers.
  load_languages_from("languages-none");
  ticker running;
  set_setting(SETTING_SERIAL_NUMBER, 1234);
  set_setting(100, 7);
  set_parameter(5, 777);
  bbu_image[bbu::message_area + 3] = 'X';
  first_run_marker = this_configuration_marker;
  clear_all_memory(1);
  // The LATHE's clear takes the whole user data area, the serial number too.
  EXPECT_EQ(get_setting(SETTING_SERIAL_NUMBER), 1234);  // both configurations keep the serial number
  EXPECT_EQ(get_setting(100), 0);
  EXPECT_EQ(get_setting(31), 1);  // a factory setting
  EXPECT_EQ(tool_changer_type(), is_mill ? 6 : 3);
  EXPECT_EQ(first_run_marker, this_configuration_marker);
  EXPECT_EQ(find_program(9876) > 0, is_mill);  // the built-in programs are back
  for (uint32_t i = 0; i < bbu::message_area_size; ++i) ASSERT_EQ(bbu_image[bbu::message_area + i], ' ');
  EXPECT_TRUE(table_words_valid());
  EXPECT_EQ(parameter_crc_at_start, uint16_t(table_check_words[CHECK_PARAMETERS]));
}

TEST_F(startup_memory, NarrowerProgramMemoryCutsTheUsedEndIn32Bits) {
  program_memory_end = 0;
  set_program_memory_end(0x4);  // extended: the whole image
  EXPECT_EQ(program_memory_size, default_program_memory_size());
  memory_used_end = 2000000;    // programs beyond 1 MiB
  set_program_memory_end(0);
  int32_t end_offset = 0x100000 - int32_t(bbu::program_memory);
  EXPECT_EQ(program_memory_size, end_offset - 1000);
  EXPECT_EQ(memory_used_end, end_offset - 1);
  EXPECT_TRUE(alarm_listed(257));
  alarm_count = 0;
  memory_used_end = 2000000;
  set_program_memory_end(0);    // unchanged end: nothing happens
  EXPECT_EQ(memory_used_end, 2000000);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(startup_memory, StartKeepsProgramsTheLastRunStoredBeyondOneMiB) {
  // The power-up opens the whole image whatever EXTENDED MEMORY says, so a
  // run may store programs beyond 1 MiB; the next start, with the switch as
  // it was, keeps them.
  for (int32_t extended : {0, 0x4}) {
    SCOPED_TRACE(extended);
    reset_derived_value_words();
    program_memory_size = default_program_memory_size();
    alarm_count = 0;
    memory_used_end = 2000000;
    set_program_memory_end(extended);
    EXPECT_EQ(memory_used_end, 2000000);
    EXPECT_EQ(program_memory_size, default_program_memory_size());
    EXPECT_FALSE(alarm_listed(257));
  }
}

TEST_F(startup_memory, DerivedValuesFromTheParameters) {
  parameter(PAR_LEAD_COMPENS_SHIFT, 9);
  axis_par(KIND_LEAD_COMPENS_SHIFT, 1, 3);
  axis_par(KIND_FUSE_LEVEL, 0, 10000);
  axis_par(KIND_FUSE_LEVEL, 1, 10001);
  for (int16_t axis = 5; axis < 10; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
  axis_par(KIND_AXIS_CHANNEL, 6, 7);  // U on a second-board channel, disabled
  apply_machine_parameters();
  EXPECT_EQ(lead_comp_shift[0], 9);
  EXPECT_EQ(lead_comp_shift[1], 3);
  EXPECT_EQ(fuse_level_root[0], 100);
  EXPECT_EQ(fuse_level_root[1], 100);
  EXPECT_FALSE(alarm_listed(170));
  axis_par(KIND_SWITCHES, 6, 0);
  apply_machine_parameters();
  EXPECT_TRUE(alarm_listed(170));
}

TEST_F(startup_memory, ModelNamesAreFoundFromTheEnd) {
  char name[bbu::model_name_size];
  copy_model_name(name, 3);
  EXPECT_EQ(find_model_name(name, 1), 3);
  EXPECT_STREQ(model_name, name);
  EXPECT_EQ(find_model_name("NO SUCH", 1), 0);
  EXPECT_STREQ(model_name, "");
  copy_model_name(name, 0);  // below 1: model 1
  EXPECT_EQ(find_model_name(name, 0), 1);
}
