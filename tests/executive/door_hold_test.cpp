// Door refusals, the end of a door hold and the door lock output: which
// message the open door shows, when a hold ends or stays once the door is
// closed, and output 23 through the delayed unlock in both polarities.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "config.h"
#include "exec_core_fixture.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/beacon.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "screen/status_bar.h"

namespace {

struct DoorHold : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    input_word.store(0);
    output_word.store(0);
    controller_device_command.store(0);
    message_line_text[0] = 0;
  }
  static void input(int16_t n, int16_t on) {
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  static std::string message() { return message_line_text; }
};

TEST_F(DoorHold, RefusalsShowWhyTheDoorStopsTheAction) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE check has no safety-switch wording (tests/lathe/modes_overrides_test_lathe.cpp)";
  struct {
    const char* name;
    int16_t door;
    bool graphics;
    bool safety_switch;
    int16_t state;
    int16_t input24;  // with pallet changer type 3: the pallet door switch reads off
    int16_t result;
    const char* text;
  } rows[] = {
      {"door open", 1, false, false, -1, 0, -1, "DOOR IS OPEN"},
      {"door open, safety switch", 1, false, true, -1, 0, -1, "SAFETY SWTCH"},
      {"door open on graphics", 1, true, false, -1, 0, 0, ""},
      {"door to be cycled", 0, false, false, 0, 0, -1, "CYCLE DOOR  "},
      {"door to be cycled, safety switch", 0, false, true, 0, 0, -1, "CYCLE SFTY"},
      {"door to be cycled on graphics", 1, true, false, 0, 0, -1, "CYCLE DOOR  "},
      {"pallet out of place", 0, false, false, -1, 1, is_mill ? int16_t(-1) : int16_t(0),
       is_mill ? "DOOR IS OPEN" : ""},
      {"pallet out of place on graphics", 0, true, false, -1, 1, 0, ""},
      {"closed", 0, false, false, -1, 0, 0, ""},
  };
  parameter(605, 3);  // PALLET CHANGER TYPE
  for (const auto& r : rows) {
    input(INPUT_DOOR_SAFETY_SWITCH, r.door);
    input(INPUT_APC_PIN_CLEAR_2, r.input24);
    current_display = r.graphics ? DISPLAY_GRAPHICS : DISPLAY_PROGRAM;
    parameter(315, r.safety_switch ? CS4_SAFETY_SWITCH : 0);
    door_state.store(r.state);
    message_line_text[0] = 0;
    EXPECT_EQ(refuse_if_door_open(), r.result) << r.name;
    EXPECT_EQ(message(), r.text) << r.name;
  }
}

TEST_F(DoorHold, CycleDoorPermissionShowsTheDoorWhenRefused) {
  input(INPUT_DOOR_SAFETY_SWITCH, 1);
  update_interlock_permission(INTERLOCK_CYCLE);
  EXPECT_EQ(check_cycle_door_permission(), 0);
  EXPECT_EQ(message(), "DOOR IS OPEN");
  input(INPUT_DOOR_SAFETY_SWITCH, 0);
  update_interlock_permission(INTERLOCK_CYCLE);
  message_line_text[0] = 0;
  EXPECT_EQ(check_cycle_door_permission(), -1);
  EXPECT_EQ(message(), "");
}

TEST_F(DoorHold, ManualActionsWaitForTheCycleWithoutTheSafetyCircuit) {
  EXPECT_EQ(check_manual_action_allowed(), -1);
  cycle_running = 1;
  EXPECT_EQ(check_manual_action_allowed(), 0);
  EXPECT_EQ(message(), "WAIT OR RESET");
  parameter(57, CS1_SAFETY_CIRCUIT);  // the door decides instead
  EXPECT_EQ(check_manual_action_allowed(), -1);
}

// The read-ahead's check with the door closed: the hold ends, or stays with
// only its request word and display bit 2 cleared.
TEST_F(DoorHold, DoorHoldEndsOrStaysOnceTheDoorIsClosed) {
  enum outcome { ENDS, STAYS, UNTOUCHED };
  struct {
    const char* name;
    int32_t cs1;
    int32_t s51;
    int16_t running;
    int16_t single_block;
    int16_t device;
    int16_t flags;
    outcome want;
  } rows[] = {
      {"plain", 0, 0, 0, 0, 0, 0, ENDS},
      {"door stop spindle", CS1_DOOR_STOP_SPINDLE, 0, 0, 0, 0, 0, STAYS},
      {"door stop spindle with the override", CS1_DOOR_STOP_SPINDLE, 1, 0, 0, 0, 0, STAYS},
      {"override", 0, 1, 0, 0, 0, 0, UNTOUCHED},
      {"single-block stop of a running cycle", 0, 0, 1, -1, 0, 0, STAYS},
      {"single-block stop with a device command", 0, 0, 1, -1, 7, 0, ENDS},
      {"running cycle, no stop", 0, 0, 1, 0, 0, 0, ENDS},
      {"program keeps the hold", 0, 0, 0, 0, 0, 0x2, UNTOUCHED},
  };
  for (const auto& r : rows) {
    parameter(57, r.cs1);
    setting(SETTING_DOOR_HOLD_OVERRIDE, r.s51);
    cycle_running = r.running;
    single_block_stop = r.single_block;
    controller_device_command.store(r.device);
    program_flag_word = r.flags;
    door_hold_active = -1;
    door_hold_word = -1;
    display_update_mask = 0x1 | 0x4 | 0x8;
    execution_state = 98;
    beacon_state = 0;
    update_interlock_permission(INTERLOCK_CYCLE);  // as the periodic service keeps it: the door is closed
    check_door_hold();
    const bool ended = r.want == ENDS, kept = r.want == STAYS;
    EXPECT_EQ(door_hold_active, ended ? 0 : -1) << r.name;
    EXPECT_EQ(door_hold_word, ended || kept ? 0 : -1) << r.name;
    EXPECT_EQ(display_update_mask & 0x4, r.want == UNTOUCHED ? 0x4 : 0) << r.name;
    EXPECT_EQ(display_update_mask & 0x8, ended ? 0 : 0x8) << r.name;
    EXPECT_EQ(display_update_mask & 0x20, ended ? 0x20 : 0) << r.name;
    EXPECT_EQ(execution_state, ended ? 0 : 98) << r.name;
    EXPECT_EQ(beacon_state, ended ? 1 : 0) << r.name;
  }
}

// Output 23 in both polarities: an unlock asked while locked keeps the
// locked level for 50 ticks and unlocks on the next call after them.
TEST_F(DoorHold, UnlockWaitsFiftyTicksAfterTheLock) {
  for (int32_t cs3 : {0, CS3_DOOR_SAFETY_SW_INV}) {
    parameter(278, cs3);
    const int16_t unlocked = cs3 ? 1 : 0, locked = int16_t(1 - unlocked);
    for (int32_t start : {1000, INT_MAX - 20}) {  // the second across the wrap of tick_count
      reset_door_hold_words();
      tick_count.store(start);
      drive_door_lock_output(1);
      EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), unlocked);
      drive_door_lock_output(3);
      EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), locked);
      drive_door_lock_output(2);
      EXPECT_EQ(door_lock_state, 3);
      for (int32_t t = 0; t <= 50; ++t) {
        tick_count.store(int32_t(uint32_t(start) + uint32_t(t)));
        drive_door_lock_output(t % 2 ? 1 : 2);
        ASSERT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), locked) << "cs3 " << cs3 << " tick +" << t;
      }
      tick_count.store(int32_t(uint32_t(start) + 51u));
      drive_door_lock_output(1);
      EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), unlocked) << cs3;
      EXPECT_EQ(door_lock_state, 1);
    }
  }
}

TEST_F(DoorHold, LockEventsKeepTheDoorLocked) {
  struct {
    int16_t state;
    int16_t event;
    int16_t level;   // 1 unlocked, 0 locked, -1 output untouched
    int16_t next;
  } rows[] = {
      {0, 1, 1, 1},  {0, 2, 1, 1},  {0, 3, 0, 2},  {0, 4, -1, 0},
      {1, 1, 1, 1},  {1, 2, 1, 1},  {1, 3, 0, 2},  {1, 0, -1, 1},
      {2, 1, 0, 2},  {2, 3, 0, 2},  {2, 5, -1, 2},
      {3, 3, 0, 2},  // a lock request while the unlock waits, even past its deadline
      {3, 1, 1, 1},  {3, 9, 1, 1},  // past the deadline any other call unlocks
  };
  for (const auto& r : rows) {
    for (int16_t before : {0, 1}) {  // output 23 before the call, so an untouched output shows
      door_lock_state = r.state;
      door_unlock_deadline = 100;
      tick_count.store(500);
      set_output_image_bit(OUTPUT_CE_DOOR_LOCK, before);
      drive_door_lock_output(r.event);
      EXPECT_EQ(door_lock_state, r.next) << r.state << " " << r.event;
      const int16_t want = r.level < 0 ? before : int16_t(r.level ? 0 : 1);  // unlocked level 0 here
      EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), want) << r.state << " " << r.event << " before " << before;
    }
  }
}

}  // namespace
