// Axis availability, the encoder scale factor, the jog handle as cursor keys,
// the serviced key wait, the DC bus reading and the clamp interlocks.
#include <gtest/gtest.h>

#include "executive/alarms.h"
#include "executive/display_keys.h"
#include "executive/fault_alarm.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/operator_actions.h"
#include "interpreter/block_parser.h"
#include "machine_fixture.h"

namespace {

struct MachineConditions : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    block_axis_mask = 0;
  }
};

TEST_F(MachineConditions, EveryUnavailableAxisOfTheBlockIsReported) {
  axis_par(KIND_SWITCHES, 0, SW_INVIS_AXIS);
  axis_par(KIND_SWITCHES, 4, SW_INVIS_AXIS);
  axis_par(KIND_SWITCHES, 1, SW_DISABLED);  // disabled but visible: not this check's business
  block_axis_mask = 0x800000 | 0x1000000 | 0x2;  // X Y B
  EXPECT_EQ(check_axes_disabled(), -1);
  EXPECT_TRUE(alarm_listed(333));
  EXPECT_TRUE(alarm_listed(392));
  EXPECT_FALSE(alarm_listed(334));
  alarm_count = 0;
  block_axis_mask = 0x1000000;
  EXPECT_EQ(check_axes_disabled(), 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(MachineConditions, TheTAxisAlarmIsNeverPostedForChangerTypes6And10) {
  axis_par(KIND_SWITCHES, 9, SW_INVIS_AXIS);
  block_axis_mask = 0x80000;
  for (int16_t type : {0, 1, 6, 10}) {
    alarm_count = 0;
    parameter(PAR_TOOL_CHANGER_TYPE, type);
    check_axes_disabled();
    EXPECT_EQ(alarm_listed(683), type != 6 && type != 10) << type;
  }
}

TEST_F(MachineConditions, SelectableOnlyWhenVisibleAndEnabled) {
  struct {
    int32_t switches;
    int16_t unavailable, selectable;
  } rows[] = {
      {0, 0, -1},
      {SW_DISABLED, 0, 0},
      {SW_INVIS_AXIS, -1, 0},
      {SW_INVIS_AXIS | SW_DISABLED, -1, 0},
  };
  for (const auto& r : rows) {
    axis_par(KIND_SWITCHES, 2, r.switches);
    EXPECT_EQ(axis_unavailable(2), r.unavailable) << r.switches;
    EXPECT_EQ(axis_selectable(2), r.selectable) << r.switches;
  }
}

TEST_F(MachineConditions, EncoderScaleFactor) {
  struct {
    int32_t factor, switches;
    int16_t result;
  } rows[] = {
      {4, SW_SCALE_FACT_X | SW_SCALE_X_HI, 4},
      {10000, 0, 10000},
      {0, SW_SCALE_FACT_X | SW_SCALE_X_HI, 7},
      {0, SW_SCALE_FACT_X, 3},
      {-3, SW_SCALE_FACT_X | SW_SCALE_X_LO, 5},
      {10001, SW_SCALE_FACT_X | SW_SCALE_X_LO | SW_SCALE_X_HI, 9},
      {0, SW_SCALE_X_LO | SW_SCALE_X_HI, 1},  // without SCALE FACT/X the bits do not count
  };
  for (const auto& r : rows) {
    axis_par(KIND_ENC_SCALE_FACTOR, 1, r.factor);
    axis_par(KIND_SWITCHES, 1, r.switches);
    EXPECT_EQ(get_encoder_scale_factor(1), r.result) << r.factor << " " << r.switches;
  }
}

TEST_F(MachineConditions, HandleGivesOneCursorKeyPerCallAndNoneInJog) {
  parameter(57, CS1_HANDLE_CURSOR);
  handle_scroll_reference = 0;
  jog_handle_count.store(5);
  EXPECT_EQ(poll_handle_as_cursor_key(), KRIGHT);
  EXPECT_EQ(poll_handle_as_cursor_key(), 0);
  jog_handle_count.store(2);
  EXPECT_EQ(poll_handle_as_cursor_key(), KLEFT);
  operating_mode = MODE_JOG;
  jog_handle_count.store(9);
  EXPECT_EQ(poll_handle_as_cursor_key(), 0);
  EXPECT_EQ(handle_scroll_reference, 2);  // the reference stays in JOG
  operating_mode = MODE_MEM;
  EXPECT_EQ(poll_handle_as_cursor_key(), KRIGHT);  // the first call after JOG
  EXPECT_EQ(handle_scroll_reference, 9);
  // Without HANDLE CURSOR, or while the handle sets an override: nothing.
  jog_handle_count.store(12);
  feed_by_handle = -1;
  EXPECT_EQ(poll_handle_as_cursor_key(), 0);
  feed_by_handle = 0;
  parameter(57, 0);
  EXPECT_EQ(poll_handle_as_cursor_key(), 0);
  jog_handle_count.store(0);
}

TEST_F(MachineConditions, HandleAsPageKeys) {
  parameter(57, CS1_HANDLE_CURSOR);
  handle_scroll_reference = 4;
  jog_handle_count.store(1);
  EXPECT_EQ(poll_handle_as_keys(KUP, KDOWN), KUP);
  EXPECT_EQ(poll_handle_as_keys(KUP, KDOWN), 0);
  jog_handle_count.store(3);
  spindle_by_handle = -1;
  EXPECT_EQ(poll_handle_as_keys(KUP, KDOWN), 0);
  EXPECT_EQ(handle_scroll_reference, 1);
  spindle_by_handle = 0;
  EXPECT_EQ(poll_handle_as_keys(KUP, KDOWN), KDOWN);
  jog_handle_count.store(0);
}

TEST_F(MachineConditions, KeyWaitEndsWithAKeyOrAnAlarm) {
  post_key(KWRITE, 0);
  EXPECT_EQ(wait_key_serviced(), KWRITE);
  // No key: the periodic service posts the fault left for it, and the wait ends.
  pending_fault_alarm.store(ALARM_LOW_AIR_PRESSURE);
  EXPECT_EQ(wait_key_serviced(), 0);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_AIR_PRESSURE));
}

TEST_F(MachineConditions, SimulatedBusReadsTheMinimumTimes112) {
  for (int32_t minimum : {250, 0, 75, 180}) {
    parameter(PAR_MIN_BUSS_VOLTAGE, minimum);
    set_simulated_bus_voltage();
    EXPECT_EQ(read_dc_bus_voltage(), uint32_t(minimum * 112 / 100)) << minimum;
    EXPECT_NE(simulated_bus_register.load(), 0u);
  }
  simulated_bus_register.store(0);
}

// The spindle turns, every axis is zeroed, and the pallet lock input is on.
struct ClampInterlocks : MachineConditions {
  void SetUp() override {
    MachineConditions::SetUp();
    for (int16_t axis = 5; axis < parameter_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
    for (int16_t axis = 0; axis < 5; ++axis) axis_zeroed[axis].store(-1);
    set_output_image_bit(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
    parameter(256, 6);  // PALLET LOCK INPUT: input 7
    input_on(7);
  }
};

TEST_F(ClampInterlocks, PalletUnclampedWhileTheSpindleTurns) {
  check_clamp_interlocks();
  // The lathe has no pallet: its first check always passes.
  EXPECT_EQ(alarm_listed(ALARM_PALLET_NOT_CLAMPED), is_mill);
  // Not in a zero return, nor during the controller's pallet change.
  alarm_count = 0;
  operating_mode = MODE_ZERO_RET;
  check_clamp_interlocks();
  operating_mode = MODE_MEM;
  controller_device_command.store(180);
  check_clamp_interlocks();
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(ClampInterlocks, AnIndexingPalletHas150TicksAfterItsBrakeOutput) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no pallet";
  parameter(PAR_PALLET_CHANGER_TYPE, 4);
  parameter(PAR_A_INDEXER_INCREMENT, 1000);
  set_output_image_bit(OUTPUT_BRAKE_4TH_AXIS, 1);
  for (int i = 0; i < 20; ++i, tick_count.fetch_add(1)) check_clamp_interlocks();
  set_output_image_bit(OUTPUT_BRAKE_4TH_AXIS, 0);  // the brake output goes off at this tick
  const int32_t off = tick_count.load() - 1;
  while (tick_count.load() < off + 150) {
    check_clamp_interlocks();
    ASSERT_FALSE(alarm_listed(ALARM_PALLET_NOT_CLAMPED)) << tick_count.load() - off;
    tick_count.fetch_add(1);
  }
  check_clamp_interlocks();
  EXPECT_TRUE(alarm_listed(ALARM_PALLET_NOT_CLAMPED));
}

TEST_F(ClampInterlocks, FixtureClampFromTheSecondBank) {
  parameter(256, 0);
  parameter(738, 40);  // FIXTURE CLAMP INPUT: the second bank's ninth
  input_word_2.store(1u << (31 - input_bit_map[9]));
  check_clamp_interlocks();
  EXPECT_TRUE(alarm_listed(ALARM_FIXTURE_CLAMP_FAILURE));
  EXPECT_FALSE(alarm_listed(ALARM_PALLET_NOT_CLAMPED));
}

TEST_F(MachineConditions, ResetOverridesPutsAllThreeBack) {
  feed_override = 40;
  spindle_override = 150;
  rapid_override_pct = 25;
  reset_overrides();
  EXPECT_EQ(feed_override, 100);
  EXPECT_EQ(spindle_override, 100);
  EXPECT_EQ(rapid_override_pct, 100);
  EXPECT_EQ(applied_feed_override, 100);
}

}  // namespace
