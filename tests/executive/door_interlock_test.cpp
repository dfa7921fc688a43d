// Door-interlock permissions: the door state from the door and emergency-stop
// inputs and the configuration, the six permission classes by their rules,
// the door cycle that clears them all, and the spindle's one-pass marker.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "config.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"

namespace {

constexpr int16_t OPEN = 1, CLOSED = 0;

// Starts each test with nothing restricting the door: door state -1, no station bits, no 'S'
// controller, no executing block flags and every axis zeroed. A test then sets only the conditions
// it is about.
struct DoorInterlock : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    door_state.store(-1);
    std::memset(operator_station_image, 0, sizeof operator_station_image);
    controller_s_version = 0;
    executing_block_flags.store(0);
    for (auto& z : axis_zeroed) z.store(-1);
  }
  static void input(int16_t n, int16_t on) {
    // The map counts positions from the top of the word, so a map value of 0 is bit 31 and 31 is
    // bit 0. Only that bit changes, which lets a test combine several inputs.
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  static std::array<int16_t, 6> all_classes() {
    // One call recomputes all six classes from the current inputs. They are then read back through
    // the public getter, with class 1 at index 0.
    update_interlock_permission(INTERLOCK_ALL);
    std::array<int16_t, 6> got{};
    for (int16_t c = 1; c <= 6; ++c) got[c - 1] = get_interlock_permission(c);
    return got;
  }
};

TEST_F(DoorInterlock, DoorStateFollowsItsFourRulesInOrder) {
  // Without the safety circuit, the override or an 'S' controller turns a given 0 into -1. With
  // the circuit, an open door gives -1 whatever was passed, and E-STOP with a closed door turns a
  // given -1 into 0.
  struct {
    int32_t cs1;
    int32_t s51;
    int16_t s_version;
    int16_t estop;
    int16_t door;
    int16_t value;
    int16_t state;
  } rows[] = {
      {0, 0, 0, 0, CLOSED, 0, 0},                      // the given value
      {0, 0, 0, 0, CLOSED, -1, -1},
      {0, 1, 0, 0, CLOSED, 0, -1},                     // the override without SAFETY CIRCUIT
      {0, 0, 1, 0, CLOSED, 0, -1},                     // an 'S' controller without SAFETY CIRCUIT
      {CS1_SAFETY_CIRCUIT, 1, 0, 0, CLOSED, 0, 0},     // the override does not count with it
      {CS1_SAFETY_CIRCUIT, 1, 0, 1, CLOSED, -1, 0},    // E-STOP with the door closed: cycle the door
      {CS1_SAFETY_CIRCUIT, 0, 0, 1, OPEN, 0, -1},      // the open door counts as cycled
      {0, 0, 0, 1, CLOSED, -1, -1},                    // E-STOP alone without SAFETY CIRCUIT
      {CS1_SAFETY_CIRCUIT, 0, 0, 0, OPEN, 0, -1},
  };
  for (const auto& r : rows) {
    parameter(57, r.cs1);
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, r.s51);
    controller_s_version = r.s_version;
    input(INPUT_EMERGENCY_STOP, r.estop);
    input(INPUT_DOOR_SAFETY_SWITCH, r.door);
    // No row expects 5, so a state that was never written cannot pass.
    door_state.store(5);
    update_door_state(r.value);
    EXPECT_EQ(get_door_state(), r.state) << "cs1 " << r.cs1 << " s51 " << r.s51 << " estop " << r.estop
                                         << " door " << r.door << " value " << r.value;
  }
}

TEST_F(DoorInterlock, PermissionsAreRecomputedOnlyWhenTheDoorStateChanges) {
  // No recomputation gives 7, so a 7 that survives proves the words were left alone.
  for (int16_t& w : interlock_permissions) w = 7;
  update_door_state(-1);  // unchanged
  EXPECT_EQ(get_interlock_permission(INTERLOCK_JOG), 7);
  // Dropping to 0 clears all six words at once, without a separate update call. The return to -1
  // then computes them afresh from the inputs.
  update_door_state(0);
  for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(get_interlock_permission(c), 0) << c;
  update_door_state(-1);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_JOG), -1);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_CYCLE), -1);
}

// One row per case: the six classes after a full recomputation, the
// spindle word having been -1 (allowed) before.
TEST_F(DoorInterlock, PermissionTable) {
  constexpr int32_t SC = CS1_SAFETY_CIRCUIT, DSS = CS1_DOOR_STOP_SPINDLE;
  // The rows build on each other. Open with the override allows everything; adding door stop
  // spindle makes class 2 read 1 and class 5 read 0. The safety circuit cancels the override, and
  // class 1 then reads 1 as well. The station bits take classes 2 and 4 to 0, the graphics display
  // allows 3 and 6, and an automatic door gives class 6 a 1.
  struct {
    const char* name;
    int32_t cs1;
    int32_t s51;
    int16_t door;
    bool station_bits;  // byte 24 bit 0x20 and byte 19 bits 0x05
    bool auto_door;
    bool running;
    bool graphics;
    // Only type 3 looks at input 24: with it on, a mill loses class 5 even with the door closed,
    // unless the override is set. Type 2 ignores the same input.
    int16_t pallet_type;
    int16_t input24;    // on: the pallet door switch reads off
    std::array<int16_t, 6> want;  // classes 1..6
  } rows[] = {
      {"closed", 0, 0, CLOSED, false, false, false, false, 0, 0, {-1, -1, -1, -1, -1, -1}},
      {"closed, safety circuit", SC, 0, CLOSED, true, false, false, false, 0, 0, {-1, -1, -1, -1, -1, -1}},
      {"open", 0, 0, OPEN, false, false, false, false, 0, 0, {-1, 1, 0, -1, 0, 0}},
      {"open, override", 0, 1, OPEN, false, false, false, false, 0, 0, {-1, -1, -1, -1, -1, -1}},
      {"open, override, door stop spindle", DSS, 1, OPEN, false, false, false, false, 0, 0, {-1, 1, -1, -1, 0, 0}},
      {"open, door stop spindle, running", DSS, 0, OPEN, false, false, true, false, 0, 0, {-1, 0, 0, -1, 0, 0}},
      {"open, automatic door", 0, 0, OPEN, false, true, false, false, 0, 0, {-1, 1, 0, -1, 0, 1}},
      {"open, safety circuit", SC, 0, OPEN, false, false, false, false, 0, 0, {1, 1, 0, -1, 0, 0}},
      {"open, safety circuit, override", SC, 1, OPEN, false, false, false, false, 0, 0, {1, 1, 0, -1, 0, 0}},
      {"open, safety circuit, station bits", SC, 0, OPEN, true, false, false, false, 0, 0, {1, 0, 0, 0, 0, 0}},
      {"open, safety circuit, automatic door", SC, 0, OPEN, false, true, false, false, 0, 0, {1, 1, 0, -1, 0, 1}},
      {"open on graphics", 0, 0, OPEN, false, false, false, true, 0, 0, {-1, 1, -1, -1, 0, -1}},
      {"closed, pallet switch on", 0, 0, CLOSED, false, false, false, false, 3, 0, {-1, -1, -1, -1, -1, -1}},
      {"closed, pallet switch off", 0, 0, CLOSED, false, false, false, false, 3, 1,
       {-1, -1, -1, -1, is_mill ? int16_t(0) : int16_t(-1), -1}},
      {"closed, pallet switch off, override", 0, 1, CLOSED, false, false, false, false, 3, 1, {-1, -1, -1, -1, -1, -1}},
      {"closed, other changer, input 24 on", 0, 0, CLOSED, false, false, false, false, 2, 1, {-1, -1, -1, -1, -1, -1}},
  };
  for (const auto& r : rows) {
    parameter(57, r.cs1);
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, r.s51);
    input(INPUT_DOOR_SAFETY_SWITCH, r.door);
    operator_station_image[24] = r.station_bits ? 0x20 : 0;
    operator_station_image[19] = r.station_bits ? 0x05 : 0;
    // The automatic door rows set both the parameter and the setting, and the other rows clear
    // both.
    parameter(251, r.auto_door ? 30 : 0);  // A DOOR OPEN ERRTIME
    set_setting(SETTING_AUTO_DOOR, r.auto_door ? 1 : 0);
    cycle_running = r.running ? 1 : 0;
    current_display = r.graphics ? DISPLAY_GRAPHICS : 0;
    parameter(605, r.pallet_type);
    input(INPUT_APC_PIN_CLEAR_2, r.input24);
    // The spindle result depends on its own previous value. A 0 or 1 left by one row would make
    // the next allowed row read -2, which no row expects.
    interlock_permissions[INTERLOCK_SPINDLE - 1] = -1;
    EXPECT_EQ(all_classes(), r.want) << r.name;
  }
}

TEST_F(DoorInterlock, DoorStateZeroRefusesEveryClassWhileClassSevenStillActs) {
  // With the door open and the override on, every class would be allowed at door state -1, so the
  // zeros below come from the door state alone.
  input(INPUT_DOOR_SAFETY_SWITCH, OPEN);
  set_setting(SETTING_DOOR_HOLD_OVERRIDE, 1);
  door_state.store(0);
  for (int16_t c = 0; c <= 6; ++c) {
    // Filled with -1 before each update, so the zeros show that updating a single class clears all
    // six, not just its own word.
    for (int16_t& w : interlock_permissions) w = -1;
    update_interlock_permission(c);
    for (int16_t k = 1; k <= 6; ++k) EXPECT_EQ(get_interlock_permission(k), 0) << "update " << c << " read " << k;
  }
  // Class 7 has no permission word. Its update sets the door state to 0 and marks zeroing as
  // pending, which the zero return class reads later.
  door_state.store(-1);
  zeroing_pending = 0;
  update_interlock_permission(INTERLOCK_DOOR_CYCLE);
  EXPECT_EQ(get_door_state(), 0);
  EXPECT_EQ(zeroing_pending, -1);
  update_interlock_permission(INTERLOCK_DOOR_CYCLE);  // acts at door state 0 as well
  EXPECT_EQ(zeroing_pending, -1);
}

TEST_F(DoorInterlock, ClassesOutsideTheRangeReadZeroAndUpdateNothing) {
  for (int16_t& w : interlock_permissions) w = 7;
  // 0 and 7 are left out because both have an effect; the values here lie outside the classes on
  // either side.
  for (int16_t c : {-1, 8, 100}) update_interlock_permission(c);
  for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(get_interlock_permission(c), 7);
  EXPECT_EQ(get_door_state(), -1);
  // The words still hold 7, so a 0 here cannot have been read from a neighbouring word.
  for (int16_t c : {-1, 0, 7, 8}) EXPECT_EQ(get_interlock_permission(c), 0) << c;
}

// The spindle passes -2 for one recomputation after 0 or 1 and is then
// allowed; under a door hold without the safety circuit it keeps 0 or 1.
TEST_F(DoorInterlock, SpindlePassesMinusTwoOnceAfterARefusal) {
  // Starting from 0 without a hold, the first recomputation gives -2 and the second -1. Under a
  // hold a 0 stays 0 and a 1 stays 1, but a -2 already under way still ends in -1.
  struct {
    int32_t cs1;
    int16_t hold;
    int16_t before;
    int16_t first;
    int16_t second;
  } rows[] = {
      {0, 0, 0, -2, -1},   {0, 0, 1, -2, -1},   {0, 0, -1, -1, -1},  {0, 0, -2, -1, -1},
      {0, -1, 0, 0, 0},    {0, -1, 1, 1, 1},    {0, -1, -2, -1, -1},
      {CS1_SAFETY_CIRCUIT, -1, 0, -1, -1},  // the safety circuit ignores the hold
  };
  for (const auto& r : rows) {
    parameter(57, r.cs1);
    door_hold_active = r.hold;
    interlock_permissions[INTERLOCK_SPINDLE - 1] = r.before;
    update_interlock_permission(INTERLOCK_SPINDLE);
    EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), r.first) << r.cs1 << " " << r.hold << " " << r.before;
    // Nothing changes between the two calls, so the step from -2 to -1 comes from the
    // recomputation itself.
    update_interlock_permission(INTERLOCK_SPINDLE);
    EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), r.second) << r.cs1 << " " << r.hold << " " << r.before;
  }
}

TEST_F(DoorInterlock, OpenDoorKeepsTheSpindleWhileOrientingOrTapping) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE keeps its spindle for steps 17 and 18 and its tap blocks";
  input(INPUT_DOOR_SAFETY_SWITCH, OPEN);
  parameter(57, CS1_DOOR_STOP_SPINDLE);
  // Open door, door stop spindle and a running cycle together give the plain refusal, 0, that the
  // two exceptions below are measured against.
  cycle_running = 1;
  update_interlock_permission(INTERLOCK_SPINDLE);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), 0);
  controller_device_command.store(49);
  update_interlock_permission(INTERLOCK_SPINDLE);
  // The exception goes from 0 straight to -1, without the -2 pass that follows a refusal when the
  // door is closed.
  EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), -1);
  // The device command is cleared first, so the tap flag alone has to keep the spindle allowed.
  controller_device_command.store(0);
  executing_block_flags.store(BLOCK_TAP);
  update_interlock_permission(INTERLOCK_SPINDLE);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_SPINDLE), -1);
}

// A demanded door cycle lets zero return run with the override (not 1) until
// every axis is zeroed.
TEST_F(DoorInterlock, ZeroReturnAfterADoorCycleUntilTheAxesAreZeroed) {
  input(INPUT_DOOR_SAFETY_SWITCH, OPEN);
  // An override of 1 would allow zero return through the open door by itself and hide the effect
  // of the pending flag.
  set_setting(SETTING_DOOR_HOLD_OVERRIDE, 2);
  zeroing_pending = -1;
  // One axis not zeroed is enough to keep the flag and the permission.
  axis_zeroed[1].store(0);
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_ZERO_RETURN), -1);
  EXPECT_EQ(zeroing_pending, -1);
  axis_zeroed[1].store(-1);
  // With the last axis zeroed, the same recomputation clears the flag and falls back to the
  // open-door rule, so the permission drops to 0 at once.
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  EXPECT_EQ(zeroing_pending, 0);
  EXPECT_EQ(get_interlock_permission(INTERLOCK_ZERO_RETURN), 0);
}

}  // namespace
