// Machine keys and the automatic door: a Cycle Start without the controller
// ready, the run-switch lock-outs, a refused spindle speed that leaves the
// key, the tool-changer key with no usable pocket, and the door sequences'
// output traces by tick, the timed-out close, the key's close and the close
// that Cycle Start asked for.
#include <gtest/gtest.h>

#include "config.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_keys.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "exec_core_fixture.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"
#include "offsets/pocket_table.h"
#include "screen/status_bar.h"
#if defined(ZELK_MILL)
#include "toolchanger/tool_changer.h"
#endif

namespace {

struct MachineKeys : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
    machine_ready.store(1);
    for (auto& z : axis_zeroed) z.store(-1);
    warm_up_warning_flag.store(1);
  }
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void press(int16_t key) {
    current_key = key;
    handle_machine_keys();
  }
  static void input(int16_t n, bool on) {
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  static std::string message() { return message_line_text; }
};

TEST_F(MachineKeys, CycleStartWithoutTheControllerReadyIsDroppedSilently) {
  operator_station_image[19] = uint8_t(operator_station_image[19] & ~0x2);
  show_message("", 0);
  press(KSTART);
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(cycle_running, 0);
}

TEST_F(MachineKeys, RunSwitchesOnlyInTheirModesAndTheirLockOuts) {
  struct {
    int16_t key, mode, lock_setting, lock;
    int16_t* word;
    int16_t before, after;
    const char* message;
  } rows[] = {
      {KOPTSTP, MODE_MEM, SETTING_OPT_STOP_LOCK_OUT, 0, &optional_stop_word, 0, -1, ""},
      {KOPTSTP, MODE_MEM, SETTING_OPT_STOP_LOCK_OUT, 1, &optional_stop_word, 0, 0, "FUNCTION LOCKED"},
      {KOPTSTP, MODE_MEM, SETTING_OPT_STOP_LOCK_OUT, 1, &optional_stop_word, -1, 0, ""},  // off is allowed
      {KOPTSTP, MODE_JOG, SETTING_OPT_STOP_LOCK_OUT, 0, &optional_stop_word, 0, 0, ""},
      {KBLKDEL, MODE_MDI, SETTING_BLOCK_DELETE_LOCK_OUT, 0, &block_delete_word, 0, -1, ""},
      {KBLKDEL, MODE_EDIT, SETTING_BLOCK_DELETE_LOCK_OUT, 1, &block_delete_word, 0, 0, "FUNCTION LOCKED"},
      {KDRYRUN, MODE_MEM, SETTING_DRY_RUN_LOCK_OUT, 1, &dryrun_override, 0, 0, "FUNCTION LOCKED"},
      {KDRYRUN, MODE_DNC, SETTING_DRY_RUN_LOCK_OUT, 0, &dryrun_override, 0, -1, ""},
      {KDRYRUN, MODE_MEM, SETTING_DRY_RUN_LOCK_OUT, 1, &dryrun_override, -1, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.key) + " mode " + std::to_string(row.mode));
    operating_mode = row.mode;
    set_setting(row.lock_setting, row.lock);
    *row.word = row.before;
    show_message("", 0);
    press(row.key);
    EXPECT_EQ(*row.word, row.after);
    EXPECT_EQ(message(), row.message);
    EXPECT_EQ(current_key, 0);
  }
}

TEST_F(MachineKeys, SpindleSpeedThatDoesNotFitLeavesTheKey) {
  operating_mode = MODE_MDI;
  input(INPUT_DRAW_BAR_CLOSED, true);
  struct {
    const char* typed;
    bool refused;
    int16_t speed;
  } rows[] = {
      {"S1.5", true, 0},
      {"S70000", true, 0},  // does not fit the 16-bit speed word
      {"S1200", false, 1200},
      {"800", false, 800},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    manual_spindle_speed = 0;
    show_message("", 0);
    type(row.typed);
    press(KSCW);
    EXPECT_EQ(message(), row.refused ? "INVALID NUMBER" : "");
    EXPECT_EQ(current_key, row.refused ? KSCW : 0);
    EXPECT_EQ(manual_spindle_speed, row.speed);
    if (!row.refused) {
      EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 1);
    }
  }
}

TEST_F(MachineKeys, ToolReleaseWithTheDoorClosed) {
  press(KTLR);
  EXPECT_EQ(message(), "DOOR IS CLOSED");
}

TEST_F(MachineKeys, ToolChangerKeyWithEveryPocketFlagged) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  operating_mode = MODE_MDI;
  parameter(710, 8);
  parameter(65, 12);
  for (int16_t p = 1; p <= 12; ++p) pocket_flags[p] = '-';
  press(KTOOLF);
  EXPECT_TRUE(alarm_listed(ALARM_NO_VALID_POCKETS));
}

#if defined(ZELK_MILL)
// The tool keys of a side-mount changer select the pocket the change fetches
// from: the next or previous pocket from the one the carousel stands at (the
// pocket the spindle's tool came from), or the pocket typed as P.
TEST_F(MachineKeys, SideMountToolKeysSelectThePocketTheyNameOrStepTo) {
  struct row {
    const char* name;
    int16_t key;
    const char* typed;
    int16_t target;     // tc_target_pocket after the key
    int16_t commanded;  // the tool the change was built for (0: none)
  };
  const row rows[] = {
      {"next", KTOOLF, "", 3, 3},
      {"previous", KTOOLR, "", 1, 1},
      {"pocket typed", KTOOLF, "P5", 5, 5},
      {"tool typed", KTOOLF, "T7", 7, 7},
      {"empty pocket typed", KTOOLF, "P6", 0, 0},
  };
  operating_mode = MODE_MDI;
  parameter(710, 6);
  parameter(65, 12);
  input(INPUT_TOOL_CHANGER_IN, true);
  input(INPUT_TOOL_CHANGER_OUT, false);
  input_word_2.fetch_or(0x4);
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    for (int16_t p = 1; p <= 12; ++p) {
      pocket_flags[p] = ' ';
      pocket_tool_table[p] = p;
    }
    pocket_tool_table[2] = 1;  // tool 2 came from pocket 2, tool 1 went there
    pocket_tool_table[6] = 0;
    tool_in_spindle.store(2);
    tc_current_pocket = 2;
    tc_target_pocket = 0;
    commanded_tool = 0;
    reset_motion_queue();
    alarm_count = 0;
    show_message("", 0);
    type(c.typed);
    press(c.key);
    EXPECT_EQ(tc_target_pocket, c.target) << message();
    EXPECT_EQ(commanded_tool, c.commanded) << message();
  }
  tc_target_pocket = 0;
  tc_current_pocket = 0;
  input_word_2.fetch_and(~0x4u);
}
#endif

// --- automatic door ---

struct AutoDoor : MachineKeys {
  void SetUp() override {
    MachineKeys::SetUp();
    parameter(PAR_A_DOOR_OPEN_ERRTIME, 5500);  // 100 ticks to open, 110 to close
    parameter(PAR_GEAR_MOTOR_TIMEOUT, 2000);   // the door must start moving within 100 ticks
    parameter(PAR_AUTO_DOOR_PAUSE, 30);
    parameter(PAR_AUTO_DOOR_BUMP, 10);
    set_setting(SETTING_AUTO_DOOR, 1);
    door_state.store(-1);  // as the emulated board keeps it: no door cycle pending
  }
  // Outputs 55, 49, 48 as "abc" digits.
  static std::string outputs() {
    return std::to_string(read_output(OUTPUT_AUTO_DOOR_POWER)) + std::to_string(read_output(OUTPUT_AUTO_DOOR_OPEN)) +
           std::to_string(read_output(OUTPUT_AUTO_DOOR_CLOSE));
  }
  // Runs the supervision step once per tick up to `until`, noting each change of the outputs.
  static std::vector<std::string> trace(int32_t until, const std::function<void(int32_t)>& at = nullptr) {
    std::vector<std::string> changes;
    std::string last = outputs();
    for (int32_t t = tick_count.load(); t <= until; ++t) {
      tick_count.store(t);
      if (at) at(t);
      run_auto_door(0);
      const std::string now = outputs();
      if (now != last) changes.push_back(std::to_string(t) + ":" + now);
      last = now;
    }
    return changes;
  }
};

TEST_F(AutoDoor, OpeningTrace) {
  auto_door_open_request = 1;
  // The door leaves its closed switch at tick 30.
  const auto changes = trace(200, [](int32_t t) { if (t == 30) input(INPUT_DOOR_SAFETY_SWITCH, true); });
  // Power at 0; drive after the 20-tick settle; without an open switch the drive
  // runs for P251 / 55 = 100 ticks; power off 20 ticks later.
  const std::vector<std::string> want = {"0:100", "21:110", "122:100", "143:000"};
  EXPECT_EQ(changes, want);
  EXPECT_EQ(auto_door_open_step, 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(AutoDoor, OpeningThatDoesNotStartToMoveIsAFault) {
  auto_door_open_request = 1;
  trace(200);
  EXPECT_TRUE(alarm_listed(ALARM_AUTOMATIC_DOOR_FAULT));
  EXPECT_EQ(read_output(OUTPUT_AUTO_DOOR_POWER), 0) << "the sequence still ends";
}

TEST_F(AutoDoor, TimedOutCloseStillPausesAndBumps) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's AUTO DOOR key runs the lathe door, tested with it";
  input(INPUT_DOOR_SAFETY_SWITCH, true);  // open, and it stays open
  current_key = KAUTODOOR;
  run_auto_door(0);
  current_key = 0;
  const auto changes = trace(300);
  // Drive from 21 for P251 / 50 = 110 ticks, the pause of 30, the bump of 10, the settle of 20.
  const std::vector<std::string> want = {"0:100", "21:101", "132:100", "163:101", "174:100", "195:000"};
  EXPECT_EQ(changes, want);
  EXPECT_TRUE(alarm_listed(ALARM_AUTOMATIC_DOOR_FAULT));
}

TEST_F(AutoDoor, KeyCloseStartsNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's AUTO DOOR key runs the lathe door, tested with it";
  operating_mode = MODE_MEM;
  input(INPUT_DOOR_SAFETY_SWITCH, true);
  current_key = KAUTODOOR;
  run_auto_door(0);
  current_key = 0;
  EXPECT_EQ(auto_door_key_close, 1);
  trace(200, [](int32_t t) { if (t == 40) input(INPUT_DOOR_SAFETY_SWITCH, false); });
  EXPECT_EQ(auto_door_close_step, 0);
  EXPECT_EQ(cycle_running, 0);
  EXPECT_EQ(run_state, 0);
}

TEST_F(AutoDoor, CycleStartWithTheDoorOpenClosesItThenStarts) {
  operating_mode = MODE_MEM;
  input(INPUT_DOOR_SAFETY_SWITCH, true);
  press(KSTART);
  EXPECT_EQ(auto_door_close_request, 1);
  EXPECT_EQ(cycle_running, 0) << "nothing starts before the door is closed";
  trace(200, [](int32_t t) { if (t == 40) input(INPUT_DOOR_SAFETY_SWITCH, false); });
  EXPECT_EQ(auto_door_close_step, 0);
  EXPECT_EQ(cycle_running, 1);
  EXPECT_EQ(run_state, 1);
}

TEST_F(AutoDoor, ResetDoesNotStopADoorSequence) {
  auto_door_open_request = 1;
  trace(5);
  reset_control();
  EXPECT_EQ(auto_door_open_step, 2);
}

}  // namespace
