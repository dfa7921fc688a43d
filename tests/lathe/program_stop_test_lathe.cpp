// The lathe's stop-code service and mirror state: a program end waits until
// every kind of pending machine work has settled, then resets the run and
// shows "PROGRAM END" (alarm 312 inside a subprogram); a read-time stop code
// below 100 is alarm 300 + code; the mirror state is the exclusive-or of
// G101, settings 45/47 and the G14 spindle swap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/cycle_state.h"
#include "executive/home_actions.h"
#include "executive/machine_services.h"
#include "executive/jog_selection.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "executive/machine_state.h"
#include "executive/controller_mailbox.h"
#include "lathe/control/program_run.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "screen/status_bar.h"

namespace {

struct lathe_program_stop : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    for (int16_t axis = 0; axis < 12; ++axis)
      axis_par(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z) ? 0 : SW_DISABLED);
    axis_par(KIND_IN_POSITION_LIMIT, AXIS_X, 10);
    axis_par(KIND_IN_POSITION_LIMIT, AXIS_Z, 10);
    machine_ready.store(1);
    operating_mode = MODE_MEM;
  }
  static std::string message() { return std::string(message_line_text); }
};

// Each kind of work still under way holds the program end; none left lets it through.
TEST_F(lathe_program_stop, ProgramEndWaitsForEveryKindOfPendingWork) {
  struct row {
    const char* name;
    void (*make_busy)();
  };
  const row rows[] = {
      {"a jogging axis", [] { axis_jog_states[AXIS_Z] = 1; }},
      {"an auxiliary-axis jog", [] { aux_jog_letter = 'W'; }},
      {"a spindle command", [] { spindle_command_word = 0x40; }},
      {"the spindle drive", [] { spindle_drive_busy = 1; }},
      {"an aux command", [] {
         aux_axis_count = 1;
         axis_state_words[AXIS_U].store(AXIS_AUX_BUSY);
       }},
      {"X still 11 counts short", [] { axis_position_regs[AXIS_X][0].store(-11); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    EXPECT_EQ(count_pending_axis_work(), 0);
    r.make_busy();
    EXPECT_EQ(count_pending_axis_work(), 1);
    run_state = 3;
    pending_stop_code = STOP_PROGRAM_END;
    handle_program_stop_code();
    EXPECT_EQ(pending_stop_code, STOP_PROGRAM_END) << "the end waits";
    EXPECT_EQ(message().find("PROGRAM END"), std::string::npos);
  }
}

TEST_F(lathe_program_stop, ProgramEndAtRestResetsTheRunAndSaysSo) {
  axis_position_regs[AXIS_X][0].store(10);  // within the in-position limit
  cycle_running = 1;
  run_state = 3;
  pending_stop_code = STOP_PROGRAM_END;
  handle_program_stop_code();
  EXPECT_EQ(pending_stop_code, 0);
  EXPECT_EQ(run_state, 1);
  EXPECT_EQ(cycle_running, 0);
  EXPECT_NE(message().find("PROGRAM END"), std::string::npos);
  EXPECT_FALSE(alarm_listed(ALARM_PROGRAM_END));
}

TEST_F(lathe_program_stop, ProgramEndInsideASubprogramIsAlarm312) {
  call_stack_depth = 1;
  pending_stop_code = STOP_PROGRAM_END;
  handle_program_stop_code();
  EXPECT_TRUE(alarm_listed(ALARM_PROGRAM_END));
}

TEST_F(lathe_program_stop, ReadTimeStopCodesBecomeTheirAlarms) {
  struct row {
    int16_t code;
    int16_t alarm;
  };
  for (const row r : {row{20, 320}, row{99, 399}, row{207, 207}}) {
    SCOPED_TRACE(r.code);
    SetUp();
    pending_stop_code = r.code;
    handle_program_stop_code();
    EXPECT_TRUE(alarm_listed(r.alarm));
  }
}

// Settings 45 and 47 invert X and Z; G101 X and the G14 spindle swap's Z are
// exclusive-ored on top; a mirror reset drops the program and swap parts.
TEST_F(lathe_program_stop, MirrorStateIsSettingsProgramAndSpindleSwap) {
  set_setting(SETTING_MIRROR_IMAGE_X_AXIS, 1);
  set_setting(LSETTING_MIRROR_IMAGE_Z_AXIS, 1);
  reset_mirror_image();
  EXPECT_EQ(mirror_bits, mirror_bit(AXIS_X) | mirror_bit(AXIS_Z));
  set_spindle_swap_mirror(1);  // G14: Z reverses on the secondary spindle, undoing the setting's Z
  EXPECT_EQ(mirror_bits, mirror_bit(AXIS_X));
  mirror_program_bits = mirror_bit(AXIS_X);  // G101 X
  update_mirror_bits();
  EXPECT_EQ(mirror_bits, 0);
  EXPECT_EQ(mirror_active, 0);
  set_spindle_swap_mirror(0);  // G15
  EXPECT_EQ(mirror_bits, mirror_bit(AXIS_Z));
  set_spindle_swap_mirror(1);
  reset_mirror_image();
  EXPECT_EQ(spindle_swap_mirror_bits, 0);
  EXPECT_EQ(mirror_program_bits, 0);
  EXPECT_EQ(mirror_bits, mirror_bit(AXIS_X) | mirror_bit(AXIS_Z));
}

// The restart block: a different turret tool and X away from its recorded
// target give a rapid to the recorded X and Z; a remembered coolant on is
// alarm 363 with the coolant locked off (setting 32 at 0), else an output
// block for the pump; the turret is indexed to the program's tool although
// the scan has already made it the interpreter's; the program then runs on
// (restart_mode -1).
TEST_F(lathe_program_stop, RestartRepositionsAndRestoresTheRememberedStates) {
  for (int32_t coolant_override : {0, 1}) {
    SCOPED_TRACE(coolant_override);
    SetUp();
    parameter(57, CS1_DISABLE_GEAR_BOX);
    parameter(PAR_TOOL_CHANGER_TYPE, 3);
    parameter(PAR_NUMBER_OF_TOOLS, 12);
    set_setting(SETTING_COOLANT_OVERRIDE, coolant_override);
    restart_mode = -2;
    restart_scan_flag = -2;
    current_tool = 3;
    tool_in_spindle.store(1);
    axis_targets[AXIS_X] = -20000;  // tenths
    axis_targets[AXIS_Z] = -1000;
    restart_machine_states.coolant = 1;
    EXPECT_EQ(restore_restart_state(), READ_INTERPRET);
    EXPECT_EQ(restart_mode, -1);
    bool rapid = false, pump = false, index = false;
    for (int16_t i = 0; i < motion_queue_write_index.load(); ++i) {
      const motion_block_rec& b = motion_queue[i];
      if (b.letter == 'M' && b.value == OUTPUT_COOLANT_PUMP * 256 + 4) index = true;  // the index suspends the coolant
      if (b.letter == 0 && b.kind[AXIS_X] == 2 && b.target[AXIS_X] == -20000 && b.target[AXIS_Z] == -1000) rapid = true;
      if (b.letter == 'M' && b.value == OUTPUT_COOLANT_PUMP * 256 + 1) pump = true;
    }
    EXPECT_TRUE(rapid);
    EXPECT_TRUE(index);
    EXPECT_EQ(current_tool, 3);
    EXPECT_EQ(alarm_listed(ALARM_COOLANT_LOCKED_OFF), coolant_override == 0);
    EXPECT_EQ(pump, coolant_override == 1);
  }
}

}  // namespace
