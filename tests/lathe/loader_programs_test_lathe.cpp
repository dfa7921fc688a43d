// The stored loader programs run by the real control: main-loop passes, the
// emulated board's passes (the block executor among them) and, once a tick,
// the loader's background sequence against a played loader (axes that reach
// their targets, a rotator head that passes its marks while its motor runs).
// RUN MODE's MDI program for a two-part job of two operations calls O09712,
// which runs both part programs itself for every part until each part is
// put away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "../support/lathe_device_driver.h"
#include "../support/pass_harness.h"
#include "conversational/quick_code.h"
#include "emulator/gear_switches.h"
#include "emulator/hw_emulation.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/macro_variables.h"
#include "interpreter/read_ahead.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "program/builtin_programs.h"
#include "program/directory.h"
#include "program/editor_commands.h"

namespace {

// The part program stands for the turning: a dwell (this harness leaves
// the axes' speed parameters at 0).
constexpr char part_program[] = "%\nO00100 (LOADER PART PROGRAM)\nG04 P500\nM99\n%\n";

struct loader_programs : machine_test {
  // The played loader head: the rotator turns one phase a tick while its
  // motor runs; position p spans phases 4p..4p+3 and its mark reads under
  // the first two of them; home is the mark of position 0.
  int32_t phase = 0;
  std::vector<int16_t> commands;  // loader_command of every sequence started
  int16_t was_busy = 0;

  // Notes the command of a sequence that the G159 block has just started.
  void watch_start() {
    if (loader_busy && !was_busy) commands.push_back(loader_command);
    was_busy = loader_busy;
  }

  void rotator_inputs(lathe_device_driver& driver) {
    const bool on_mark = phase % 4 < 2;
    driver.set_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK, on_mark ? 0 : 1);
    driver.set_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME, on_mark && phase < 4 ? 0 : 1);
  }
  // One tick of the loader: the sequence's step, then the mechanism.
  void loader_tick(lathe_device_driver& driver) {
    run_parts_loader_sequence();
    for (int16_t a : {AXIS_U, AXIS_W}) {
      if (axis_state_words[a].load() != AXIS_AUX_BUSY) continue;
      lathe_device_driver::set_axis_position(a, axis_target_counts[a]);
      axis_state_words[a].store(0);
    }
    const int16_t direction = read_output(LOUTPUT_DEVICE_MOTOR_B) ? 1 : read_output(LOUTPUT_DEVICE_MOTOR_A) ? -1 : 0;
    phase = (phase + direction + 32) % 32;
    rotator_inputs(driver);
    // The automatic door: its switch reads 1 while the door is not closed.
    if (read_output(LOUTPUT_AUTO_DOOR_MOTOR)) driver.set_input(INPUT_DOOR_SAFETY_SWITCH, 1);
    if (read_output(LOUTPUT_AUTO_DOOR_CLOSE)) driver.set_input(INPUT_DOOR_SAFETY_SWITCH, 0);
  }

  // The machine, the loader's parameters and the stored programs; then the
  // set-up of a two-part job (the job's own variables over the common ones).
  void prepare(lathe_device_driver& driver, std::initializer_list<std::pair<int16_t, float>> job) {
    exec_core_test::install_english();
    for (int16_t axis = 0; axis < 12; ++axis)
      axis_par(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z || axis == AXIS_U || axis == AXIS_W) ? 0 : SW_DISABLED);
    for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) axis_par(KIND_RATIO, a, 10000);
    compute_axis_unit_scales();
    parameter(57, CS1_DISABLE_GEAR_BOX | CS1_ENABLE_MACRO);
    // The automatic door that RUN MODE asks for; G160 opens it.
    parameter(PAR_A_DOOR_OPEN_ERRTIME, 500);
    exec_core_test::setting(SETTING_AUTO_DOOR, 1);
    parameter(LPAR_QDX_ROTATOR_SETTLE, 3);
    parameter(LPAR_QDX_ROTATOR_TIME_OT, 20);
    parameter(LPAR_QDX_MAX_POSITIONS, 8);
    parameter(LPAR_QDX_GRIP_OPEN_TIME, 2);
    parameter(LPAR_QDX_GRIP_CLOSE_TIME, 2);
    // The board as these parameters set it up, no fault injected.
    load_emulated_board_setup();
    clear_board_faults();
    for (auto& z : axis_zeroed) z.store(-1);
    machine_ready.store(1);
    emulated_gear_switches.store(2);
    std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    rotator_inputs(driver);
    driver.set_input(INPUT_DOOR_SAFETY_SWITCH, 0);  // the door closed

    ASSERT_EQ(load_builtin_programs(), 1 + loader_program_count);
    ASSERT_EQ(store_builtin_program(part_program, sizeof part_program - 1), 1);
    // Two parts on a grid of two columns, one part a pocket; OP 1 and OP 2
    // PROGRAM both 100; dwells of 0.1 s.
    const std::pair<int16_t, float> common[] = {
        {502, 2}, {501, 100}, {517, 100}, {503, 2}, {504, 1.5f}, {519, 1}, {505, 2}, {506, 8}, {508, 1},
        {512, 4}, {514, 4}, {524, 1}, {525, 3}, {526, 3}, {528, 2}, {529, 2}, {511, 4}, {515, 4}, {530, 2},
        {527, 100}, {531, 100}, {540, 100}, {539, 10}, {100, 1}, {101, 1}, {102, 0}};
    for (const auto& [n, v] : common) *loader_variable(n) = v;
    for (const auto& [n, v] : job) *loader_variable(n) = v;
  }

  // RUN MODE's MDI program, then CYCLE START; the passes until the run ends
  // or an alarm stops it. True when it ended.
  bool run_job(pass_harness& h, lathe_device_driver& driver, const char* mdi) {
    set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
    EXPECT_EQ(operating_mode, MODE_MDI);
    append_program_line(mdi);
    recompute_program_pointers();
    h.keys({KSTART});
    uint64_t now = 1000;
    int32_t last_tick = tick_count.load();
    for (int ms = 0; ms < 600000; ++ms) {
      hardware_emulation_pass(++now);
      watch_start();
      h.run(1);
      if (tick_count.load() != last_tick) {
        last_tick = tick_count.load();
        loader_tick(driver);
      }
      if (ms > 100 && cycle_running == 0 && read_ahead_running == 0) return true;
      if (alarm_count > 0) return false;
    }
    return false;
  }
};

TEST_F(loader_programs, TwoOperationJobPutsBothPartsAwayAndEnds) {
  pass_harness h;
  lathe_device_driver driver;
  prepare(driver, {{500, 2}, {542, 1}, {518, 1}});  // two operations, bar
  EXPECT_TRUE(run_job(h, driver, "M98 P9712; ;M30;"));
  EXPECT_EQ(alarm_count, 0) << (alarm_count > 0 ? alarm_list[0] : 0);
  // For each part: raw part from the table and into the chuck, turned round
  // for its second side, then out onto the table.
  EXPECT_EQ(commands, (std::vector<int16_t>{4, 2, 4, 2, 4, 5, 4, 2, 4, 2, 4, 5}));
  EXPECT_EQ(*loader_variable(100), 3.0f);
  EXPECT_EQ(*loader_variable(101), 3.0f);
  EXPECT_EQ(*loader_variable(102), 0.0f);
  EXPECT_EQ(loader_busy, 0);
}

// One operation on slugs: RUN MODE's MDI program calls O09713 for the
// loader, then the part program, and starts itself again with M99 (the MDI
// program, not the operator's program, is what M99 repeats), until O09713
// has put the last part away and ends the run.
TEST_F(loader_programs, OneOperationSlugJobRepeatsTheMdiProgramUntilEveryPartIsAway) {
  pass_harness h;
  lathe_device_driver driver;
  prepare(driver, {{500, 1}, {542, 0}, {518, 1}});
  EXPECT_TRUE(run_job(h, driver, "M98 P9713; ; M98 P100; M99;"));
  EXPECT_EQ(alarm_count, 0) << (alarm_count > 0 ? alarm_list[0] : 0);
  EXPECT_EQ(*loader_variable(100), 3.0f);
  EXPECT_EQ(*loader_variable(101), 3.0f);
  EXPECT_EQ(*loader_variable(102), 0.0f);
  EXPECT_EQ(loader_busy, 0);
  std::string sequence;
  for (int16_t c : commands) sequence += std::to_string(c) + " ";
  EXPECT_EQ(std::count(commands.begin(), commands.end(), int16_t(5)), 2) << sequence;  // two parts put away
}

}  // namespace
