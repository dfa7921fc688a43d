// Power-up initialisation, the switch-off of the machine outputs, the zero
// return's one-axis entry, the model table and the words clear memory sets.
#include <cstring>
#include <initializer_list>

#include "emulator/hw_hooks.h"
#include "executive/devices/beacon.h"
#include "executive/control_utilities.h"
#include "executive/input_line.h"
#include "executive/operating_modes.h"
#include "executive/devices/coolant.h"
#include "executive/global_keys.h"
#include "emulator/resources.h"
#include "executive/power_up.h"
#include "executive/startup.h"
#include "offsets/tool_management.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "interpreter/run_state.h"
#include "../support/ticker.h"
#include "machine_fixture.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

namespace {
using power_up = machine_test;

uint64_t outputs(std::initializer_list<int> list) {
  uint64_t m = 0;
  for (int n : list) m |= uint64_t(1) << n;
  return m;
}

// Outputs 0..63 as one mask.
uint64_t output_image() { return uint64_t(output_word.load()) | (uint64_t(output_word_2.load()) << 32); }
}  // namespace

// Every output starts on; the table gives the outputs that the switch-off
// leaves on beyond those it never touches (0-4, 12, 13, 22, 28, 31 and the
// relay board 32-63) and the ones it switches off among those.
TEST_F(power_up, StopMachineOutputsFollowsItsTable) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE switches its outputs off by its own list (tests/lathe/lathe_reset_test_lathe.cpp)";
  // The mill's spindle stops in every row: outputs 65 and 66 are bits 1 and 2
  // of the output word with the analogue spindle drive.
  const uint64_t spindle = is_mill ? outputs({1, 2}) : 0;
  const uint64_t untouched =
      (outputs({0, 1, 2, 3, 4, 12, 13, 21, 22, 28, 31}) & ~spindle) | (uint64_t(0xFFFFFFFF) << 32);
  const struct {
    const char* what;
    bool mill_only;
    int16_t keep, tc, pc, drive_kind;
    int32_t cs1, cs2, cs3, cs4, cs5, hv_output;
    bool input2;
    uint64_t left_on, switched_off;
  } rows[] = {
      {"nothing fitted", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0},
      {"keep: 7, 24, 25 stay", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, outputs({7, 24, 25}), 0},
      {"pallet type 5: spindle off, 18 and 24 stay", false, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, false, outputs({18, 24}),
       outputs({2, 3})},
      {"pallet type 2: 24 stays", false, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, false, outputs({24}), 0},
      {"inverted gearbox: 12, 13 off", false, 0, 0, 0, 0, 0, 0, 0x1, 0, 0, 0, false, 0, outputs({12, 13})},
      {"HV enable on 18", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, false, outputs({18}), 0},
      {"pallet-ready switch: 18 stays", false, 0, 0, 0, 0, 0, 0x20000000, 0, 0, 0, 0, false, outputs({18}), 0},
      {"safety circuit: 23 untouched", false, 0, 0, 0, 0, 0x100, 0, 0, 0, 0, 0, false, outputs({23}), 0},
      {"door lock inverted: 23 on", false, 0, 0, 0, 0, 0, 0, 0x20000000, 0, 0, 0, false, outputs({23}), 0},
      {"carousel bit: 21 and 26 off", false, 0, 0, 0, 0, 0, 0, 0x8000, 0, 0, 0, false, 0, outputs({21})},
      {"front door: 26 stays", false, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, false, outputs({26}), 0},
      {"changer out, kept, driven by the controller: 26 on", true, 1, 2, 0, 1, 0, 0, 0, 0, 0, 0, true,
       outputs({7, 24, 25, 26}), outputs({21})},
      {"changer input 2 of another drive kind: 26 off", true, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, true,
       outputs({7, 24, 25}), 0},
      {"side mount kept: 10, 11, 26 stay", true, 1, 5, 0, 2, 0, 0, 0, 0, 0, 0, false,
       outputs({7, 10, 11, 24, 25, 26}), 0},
      {"side mount type 10 kept: 8, 9 stay", true, 1, 10, 0, 3, 0, 0, 0, 0, 0, 0, false,
       outputs({7, 8, 9, 10, 11, 24, 25, 26}), 0},
      {"side mount type 10: 52 off", true, 0, 10, 0, 3, 0, 0, 0, 0, 0, 0, false, outputs({26}), outputs({52})},
      {"worklight switch: 29 stays", false, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, false, outputs({29}), 0},
      {"red beacon: 29 stays", false, 0, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, false, outputs({29}), 0},
      {"relay board: 32-55 off", false, 0, 0, 0, 0, 0, 0x800000, 0, 0, 0, 0, false, 0,
       uint64_t(0xFFFFFF) << 32},
      {"relay board with status relays: 40-47 stay", false, 0, 0, 0, 0, 0, 0x800000, 0, 0x4000000, 0, 0, false, 0,
       (uint64_t(0xFFFFFF) << 32) & ~(uint64_t(0xFF) << 40)},
  };
  for (auto r : rows) {
    if (r.mill_only && !is_mill) continue;
    set_par<PAR_TOOL_CHANGER_TYPE>(r.tc);
    set_par<PAR_PALLET_CHANGER_TYPE>(r.pc);
    set_par<57>(r.cs1);
    set_par<209>(r.cs2);
    set_par<278>(r.cs3);
    set_par<315>(r.cs4);
    set_par<737>(r.cs5);
    set_par<PAR_HV_ENABLE_OUTPUT>(r.hv_output);
    if constexpr (is_mill) tc_class = r.drive_kind;
    input_word.store(r.input2 ? 1u << (31 - input_bit_map[2]) : 0);
    tsc_step = 0;
    output_word.store(0xFFFFFFFF);
    output_word_2.store(0xFFFFFFFF);
    stop_machine_outputs(r.keep);
    EXPECT_EQ(output_image(), (untouched | r.left_on) & ~r.switched_off) << r.what;
  }
  if constexpr (is_mill) tc_class = 0;
}

TEST_F(power_up, ZeroReturnOfAPlainAUnderMapFourthAxisAsksWhichOne) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE zero return has its own letters (tests/lathe/lathe_reset_test_lathe.cpp)";
  set_par<315>(0x100000);  // MAP 4TH AXIS
  machine_ready.store(1);  // a zero return needs the servos on
  std::strcpy(input_line, "A");
  input_line_length = 1;
  EXPECT_EQ(run_zero_return(1, 0), -1);
  EXPECT_STREQ(message_line_text, "A1 OR A2?");
  EXPECT_EQ(input_line_length, 1);  // nothing taken
}

// The search runs from the end: of two entries with one name the later is
// found; an unknown name gives 0.
TEST(ModelNames, SearchFromTheEndFindsTheLaterOfTwoEqualNames) {
  const char names[4][model_table_name_size] = {"ZVM-01", "ZVM-02", "ZVM-01", "ZVM-04"};
  EXPECT_EQ(find_name_from_end(names, 4, "ZVM-01"), 3);
  EXPECT_EQ(find_name_from_end(names, 4, "ZVM-02"), 2);
  EXPECT_EQ(find_name_from_end(names, 4, "ZVM-04"), 4);
  EXPECT_EQ(find_name_from_end(names, 4, "ZVM-05"), 0);
  EXPECT_EQ(find_name_from_end(names, 2, "ZVM-04"), 0);  // only the first count entries are searched
}

TEST_F(power_up, EveryModelIsFoundByItsOwnName) {
  for (int16_t n = 1; n <= model_count; ++n) {
    char name[bbu::model_name_size];
    copy_model_name(name, n);
    EXPECT_EQ(find_model_name(name, 0), n) << name;
  }
}

TEST_F(power_up, ClearMachineDataWordsZeroesTheFirstTableWordsAndSetsItsWord) {
  const uint32_t first_words[] = {bbu::alarm_history, bbu::param_change_numbers, bbu::offset_change_columns,
                                  bbu::rotary_tables, bbu::lead_screw_x, bbu::tool_offsets, bbu::work_offsets,
                                  bbu::coolant_positions, bbu::pallet_schedule, bbu::key_history};
  for (uint32_t offset : first_words) bbu_ref<int16_t>(offset) = 77;
  clear_machine_data_words();
  for (uint32_t offset : first_words) EXPECT_EQ(bbu_ref<int16_t>(offset), 0) << offset;
  EXPECT_EQ(bbu_ref<int32_t>(bbu::machine_data_word), 0x20000);
  EXPECT_EQ(par<316>(), 14);
  wipe_control_data();  // the wipe that follows in clear memory keeps it
  EXPECT_EQ(bbu_ref<int32_t>(bbu::machine_data_word), 0x20000);
}

TEST_F(power_up, PowerUpClearsRunFlagsAndSetsTheSpeedPercentage) {
  jog_lock = -1;
  index_jog_lock = 1;
  hold_request = -1;
  current_key = 65;
  channel_words[25] = 9;
  remembered_display_fields[19] = 9;
  beacon_state = 3;
  speed_percentage_word = 40;
  device_flag_byte = 7;
  {
    ticker running;
    power_up_initialisation();
  }
  EXPECT_EQ(jog_lock, 0);
  EXPECT_EQ(index_jog_lock, 0);
  EXPECT_EQ(hold_request, 0);
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(channel_words[25], 0);
  EXPECT_EQ(remembered_display_fields[19], 0);
  EXPECT_EQ(beacon_state, 0);
  EXPECT_EQ(speed_percentage_word, 100);
  EXPECT_EQ(device_flag_byte, 0);
}

// The MILL's tool-management page state is reset at power-up with the other
// page states: the groups' life left is cleared.
TEST_F(power_up, PowerUpResetsTheToolManagementPage) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE has no tool-management page";
  tool_group_life_left[0][0] = 55;
  tool_group_life_left[119][5] = 7;
  {
    ticker running;
    power_up_initialisation();
  }
  EXPECT_EQ(tool_group_life_left[0][0], 0);
  EXPECT_EQ(tool_group_life_left[119][5], 0);
  EXPECT_EQ(get_selected_tool_group(), 1);
}

// The program view starts on the memory program, or on the MDI program
// when the work offset table holds nothing or COMMON SWITCH 4 is negative.
TEST_F(power_up, ProgramViewKindAtPowerUp) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE starts on the MDI view (tests/lathe/power_up_test_lathe.cpp)";
  const struct {
    int32_t work_offset, switch4;
    int16_t kind;
  } rows[] = {
      {0, 0, 2},
      {1000, 0, 1},
      {1000, int32_t(0x80000000), 2},
  };
  for (auto r : rows) {
    bbu_ref<int32_t>(bbu::work_offsets + 4 * 5 * 3) = r.work_offset;  // row 3, X
    set_par<315>(r.switch4);
    ticker running;
    power_up_initialisation();
    EXPECT_EQ(program_view_kind, r.kind) << r.work_offset << " " << r.switch4;
  }
}

TEST_F(power_up, RuntimeConstantsLayTheProgramDisplayRows) {
  program_view_first_row = 0;
  program_view_last_rows[0] = program_view_last_rows[1] = 0;
  runtime_run_words[0] = runtime_run_words[1] = 5;
  set_runtime_constants();
  const int16_t rows = get_screen_metric(4);
  EXPECT_EQ(program_view_first_row, 2);
  EXPECT_EQ(program_view_last_rows[0], rows - 5);
  EXPECT_EQ(program_view_last_rows[1], rows - 7);
  EXPECT_EQ(runtime_run_words[0], 0);
  EXPECT_EQ(runtime_run_words[1], 0);
}

TEST_F(power_up, SecondStageSetsItsRunWords) {
  power_fault_pending = 1;
  startup_run_value = 0;
  startup_run_word = 3;
  {
    ticker running;
    startup_second_stage();
  }
  EXPECT_EQ(power_fault_pending, 0);
  EXPECT_EQ(startup_run_value, 100);
  EXPECT_EQ(startup_run_word, 0);
}

TEST_F(power_up, FirstStageZeroesTheRunAreas) {
  std::memset(&startup_run_areas, 1, sizeof startup_run_areas);
  std::memset(display_work_area, 1, sizeof display_work_area);
  // A language area as the host start leaves it: without one the boot-up
  // language screen would wait for a device key.
  load_languages_from("languages-none");
  {
    ticker running;
    startup_first_stage();
  }
  startup_run_areas_rec zero{};
  EXPECT_EQ(std::memcmp(&startup_run_areas, &zero, sizeof zero), 0);
  for (uint8_t b : display_work_area) EXPECT_EQ(b, 0);
}
