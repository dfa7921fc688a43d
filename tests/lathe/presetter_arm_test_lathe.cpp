// The tool presetter arm on the lathe device driver: the supervision with
// and without TL SET PROBE, in a run, in JOG and in MDI; the touch capture
// with its jog keys, the skip input and the release count; the stored
// geometry offsets of X and Z with settings 33, 59-62 and 64.
#include <string>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "lathe/devices/presetter_arm.h"
#include "lathe/devices/tailstock.h"
#include "lathe/pages/wear_pane.h"
#include "offsets/offset_tables.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t RATIO = 20000;  // counts per inch: 2 counts a unit of 0.0001 in
constexpr int16_t ARM = LINPUT_TOOL_SETTER_ARM, SKIP = INPUT_SKIP;

// Only the first alarm_count entries of alarm_list are searched; what lies beyond them is not
// looked at.
bool alarm_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// Fixture that puts the global control words into a known JOG state with the probe fitted. The
// tests split the work as the code does: capture_presetter_touch records a touch and its
// direction, and a later pass of supervise_presetter_arm writes the held touch into the offset
// table.
struct LathePresetter : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    // The run test compares the message line with English text.
    install_english();
    set_parameter_by_number(57, 0);
    set_parameter_by_number(278, LCS3_TL_SET_PROBE);
    // Both axes get the same scale, so one inch is 20000 counts, 10000 axis units and 100000
    // offset table units. A position of 2 * RATIO therefore reads 200000 in the table.
    for (int16_t a : {AXIS_X, AXIS_Z}) {
      set_axis_parameter(KIND_RATIO, a, RATIO);
      set_axis_parameter(KIND_ENC_SCALE_FACTOR, a, 1);
      axis_unit_scale[a] = 10000;
    }
    reset_presetter_arm_words();
    reset_wear_pane_words();
    tailstock_motion_state = 0;
    cycle_running = 0;
    door_hold_active = 0;
    operating_mode = MODE_JOG;
    current_display = DISPLAY_POSITION;
    jog_rate = 1000;
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_setting(SETTING_T_OFS_MEAS_USES_WORK, 0);
    for (int16_t s : {59, 60, 61, 62}) set_setting(s, 0);
    show_message("", 0);
  }
  void TearDown() override {
    set_parameter_by_number(278, 0);
    // The jog step key of presetter mode arms the handle jog: leave no jog behind.
    clear_axis_jog_states();
    operating_mode = MODE_MDI;
    // Axis positions are set through a static call and do not belong to one driver object, so they
    // are put back here.
    for (int16_t a : {AXIS_X, AXIS_Z}) lathe_device_driver::set_axis_position(a, 0);
    for (int16_t s : {59, 60, 61, 62}) set_setting(s, 0);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_setting(SETTING_T_OFS_MEAS_USES_WORK, 0);
  }

  // The arm down in JOG with the tool offsets view on tool `tool`.
  static void enter_presetter_mode(lathe_device_driver& d, int16_t tool) {
    d.set_input(ARM, 1);
    // One pass has to see the arm down before a touch can be used: it turns presetter mode on and
    // changes the display. The view is chosen afterwards because a held touch is stored only while
    // the tools view is selected.
    d.tick(supervise_presetter_arm, 1);
    tool_offsets_pane_state(tool);  // selects the tool
    offset_view = OFFSET_VIEW_TOOLS;
  }
  // A touch of the probe while jogging axis with the direction's jog key held.
  static int16_t touch(lathe_device_driver& d, int16_t axis, int16_t key_byte, uint8_t key_bit, int16_t sensor) {
    axis_jog_states[axis] = 1;
    // The key matrix is active low: a held key reads as a 0 bit, so key bit 0x4 gives 0xFB.
    lathe_device_driver::set_switch_matrix(key_byte, uint8_t(0xFF & ~key_bit));
    lathe_device_driver::set_aux_sensors(sensor, sensor);
    d.set_input(SKIP, 1);
    const int16_t r = capture_presetter_touch();
    // Only the jog state is undone. The key and the skip input stay as set, so further capture
    // calls still see the key held on a touched probe.
    axis_jog_states[axis] = 0;
    return r;
  }
};

TEST_F(LathePresetter, WithoutTheProbeNothingHappens) {
  set_parameter_by_number(278, 0);
  lathe_device_driver d;
  d.set_input(ARM, 1);
  for (const int16_t running : {0, 1}) {
    cycle_running = running;
    // State 2 is the one that raises the alarm in a run when the probe is fitted, so its absence
    // here is due to parameter 278 alone.
    tailstock_motion_state = 2;
    d.tick(supervise_presetter_arm, 3);
    EXPECT_EQ(presetter_mode, 0);
    EXPECT_EQ(current_display, DISPLAY_POSITION);
    EXPECT_EQ(door_hold_active, 0);
    EXPECT_FALSE(alarm_listed(LALARM_PROBE_ARM_DOWN_WHILE_RUNNING));
  }
}

TEST_F(LathePresetter, ArmDownInARunHoldsOrAlarms) {
  lathe_device_driver d;
  d.set_input(ARM, 1);
  cycle_running = 1;
  operating_mode = MODE_MEM;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(std::string(message_line_text), "PROBE IS DOWN");
  EXPECT_EQ(door_hold_active, -3);
  EXPECT_FALSE(alarm_listed(LALARM_PROBE_ARM_DOWN_WHILE_RUNNING));
  // The hold from the first half is cleared so that the zero checked below shows that the alarm
  // case sets no hold of its own.
  door_hold_active = 0;
  tailstock_motion_state = 2;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_TRUE(alarm_listed(LALARM_PROBE_ARM_DOWN_WHILE_RUNNING)) << "the tailstock moves";
  EXPECT_EQ(door_hold_active, 0);
  d.set_input(ARM, 0);
  door_hold_active = 0;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(door_hold_active, 0) << "arm up: no hold";
}

TEST_F(LathePresetter, ArmDownInJogEntersPresetterModeOnce) {
  lathe_device_driver d;
  operating_mode = MODE_MDI;
  d.set_input(ARM, 1);
  d.tick(supervise_presetter_arm, 2);
  EXPECT_EQ(presetter_mode, 0) << "no presetter mode in MDI";
  EXPECT_EQ(current_display, DISPLAY_POSITION);

  // The arm has been down since MDI and is not lifted, so entry depends on the first pass in JOG
  // and not on a fresh change of the input.
  operating_mode = MODE_JOG;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(presetter_mode, PRESETTER_MODE_ON);
  EXPECT_EQ(current_display, DISPLAY_OFFSET);
  EXPECT_EQ(jog_rate, 100) << "the coarsest jog step becomes 0.01";
  EXPECT_EQ(presetter_arm_was_up, 0);
  // The entry settings are overwritten by hand; a second pass must leave them, or the operator
  // could not change the step or the page with the arm down.
  jog_rate = 1000;
  current_display = DISPLAY_POSITION;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(current_display, DISPLAY_POSITION) << "only on the first pass";
  EXPECT_EQ(jog_rate, 1000);

  d.set_input(ARM, 0);
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(presetter_mode, 0);
  EXPECT_EQ(presetter_arm_was_up, -1);
}

// Setting 60 is 1000 units of 0.0001 in, which is 10000 table units; X takes half of it, 5000,
// leaving m = 195000.
TEST_F(LathePresetter, XTouchStoresThePositionLessHalfTheProbeFace) {
  // X at 2.0000 in, setting 60 = 0.1000 in: m = 200000 - 5000 table units.
  const int32_t m = 200000 - 5000;
  struct row {
    int32_t s33, s64;
    int32_t expected;
  };
  const int32_t work = 1000, g50 = 50, common = 300;
  // The rows expect 194750, -195300, 193750 and -194300. Setting 64 takes off the work offset;
  // setting 33 leaves out the G50 shift, adds the common offset where it was subtracted, and
  // negates the sum.
  const row rows[] = {
      {0, 0, m + g50 - common},
      {1, 0, -(m + common)},
      {0, 1, m - work + g50 - common},
      {1, 1, -(m - work + common)},
  };
  for (const row& c : rows) {
    lathe_device_driver d;
    // Each row starts from cleared arm words, so mode entry and touch are made anew and nothing
    // carries over from the row before.
    reset_presetter_arm_words();
    set_setting(SETTING_COORDINATE_SYSTEM, c.s33);
    set_setting(SETTING_T_OFS_MEAS_USES_WORK, c.s64);
    set_setting(SETTING_PROBE_OFFSET_X_MINUS, 1000);
    // G54 in force selects row 1 of work_offset_table, the row filled next.
    modal_codes[GROUP_WORK_OFFSET] = 54;
    work_offset_table[1][0] = work;
    g92_offset[0] = g50;
    common_work_offset[0] = common;
    // A wear value is planted to show that storing the geometry also zeroes the wear of the same
    // tool. Tool 5 is row 4, as rows count from 0.
    tool_offset_table[TOOL_X_WEAR][4] = 777;
    lathe_device_driver::set_axis_position(AXIS_X, 2 * RATIO);
    enter_presetter_mode(d, 5);
    ASSERT_EQ(tool_offsets_pane_state(PANE_ROW), 4);
    EXPECT_EQ(touch(d, AXIS_X, 11, 0x4, 0), 0) << "touch captured";
    EXPECT_EQ(presetter_touch_direction, 1);
    d.tick(supervise_presetter_arm, 1);
    EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][4], c.expected) << c.s33 << " " << c.s64;
    EXPECT_EQ(tool_offset_table[TOOL_X_WEAR][4], 0);
    // The check word holds the complement of the tables' CRC, so a store that changes an offset
    // must renew it or the two no longer agree.
    EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));
    EXPECT_EQ(presetter_mode & PRESETTER_TOUCH_HELD, 0) << "stored once";
  }
  // These tables are global; values left here would shift the X results that other tests expect
  // without offsets.
  g92_offset[0] = 0;
  common_work_offset[0] = 0;
  work_offset_table[1][0] = 0;
}

TEST_F(LathePresetter, TouchDirectionsPickTheirProbeFaces) {
  struct row {
    int16_t axis, byte;
    uint8_t bit;
    int16_t sensor, direction, column;
    int32_t expected;  // from a position of 1.0000 in (100000 table units)
  };
  set_setting(SETTING_PROBE_OFFSET_X_PLUS, 2000);
  set_setting(LSETTING_PROBE_OFFSET_Z_PLUS, 300);
  set_setting(LSETTING_PROBE_OFFSET_Z_MINUS, 400);
  // Each face has its own setting value, so a wrong choice shows in the result. X takes half: 2000
  // units are 20000 in the table, giving 100000 - 10000 = 90000. Z takes the whole: 400 gives
  // 104000 and 300 gives 97000.
  const row rows[] = {
      {AXIS_X, 7, 0x4, -1, 2, TOOL_X_GEOMETRY, 100000 - 10000},
      {AXIS_Z, 9, 0x2, 0, 3, TOOL_Z_GEOMETRY, 100000 + 4000},
      {AXIS_Z, 9, 0x8, -1, 4, TOOL_Z_GEOMETRY, 100000 - 3000},
  };
  for (const row& c : rows) {
    lathe_device_driver d;
    reset_presetter_arm_words();
    lathe_device_driver::set_axis_position(c.axis, RATIO);
    enter_presetter_mode(d, 2);
    touch(d, c.axis, c.byte, c.bit, c.sensor);
    EXPECT_EQ(presetter_touch_direction, c.direction);
    d.tick(supervise_presetter_arm, 1);
    EXPECT_EQ(tool_offset_table[c.column][1], c.expected) << c.direction;
  }
}

TEST_F(LathePresetter, LeavingTheToolOffsetsViewDropsTheTouch) {
  lathe_device_driver d;
  enter_presetter_mode(d, 3);
  tool_offset_table[TOOL_X_GEOMETRY][2] = 12345;
  lathe_device_driver::set_axis_position(AXIS_X, RATIO);
  touch(d, AXIS_X, 11, 0x4, 0);
  // The view changes between the touch and the pass that would store it.
  offset_view = OFFSET_VIEW_WEAR;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(presetter_mode & PRESETTER_TOUCH_HELD, 0);
  // Going back to the tools view with one more pass shows that the touch was discarded, not merely
  // put off.
  offset_view = OFFSET_VIEW_TOOLS;
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][2], 12345) << "nothing stored";
}

TEST_F(LathePresetter, RowOutsideTheToolTableStoresNothing) {
  lathe_device_driver d;
  enter_presetter_mode(d, 1);
  // Rows run from 0 to tool_offset_count - 1, so this is the first index past the table, and a
  // store there would write outside it.
  pane_state.row = tool_offset_count;  // no tool row
  lathe_device_driver::set_axis_position(AXIS_X, RATIO);
  touch(d, AXIS_X, 11, 0x4, 0);
  // Taken after the touch and before the pass, the CRC would show a change in any row, not just
  // the selected one.
  const uint16_t before = offset_tables_crc();
  d.tick(supervise_presetter_arm, 1);
  EXPECT_EQ(offset_tables_crc(), before);
  EXPECT_EQ(presetter_mode & PRESETTER_TOUCH_HELD, 0);
}

TEST_F(LathePresetter, DirectionClearsAfterTheKeyIsHeldPastTheTouch) {
  lathe_device_driver d;
  enter_presetter_mode(d, 1);
  EXPECT_EQ(capture_presetter_touch(), 1) << "idle: no key held";
  lathe_device_driver::set_axis_position(AXIS_X, RATIO);
  EXPECT_EQ(touch(d, AXIS_X, 11, 0x4, 0), 0);
  // The key held, the probe still touched: the count stays full.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(capture_presetter_touch(), 1);
  // The 300 calls outnumber the count of 250, so the direction would be gone by now if touched
  // calls did not reload it.
  EXPECT_EQ(presetter_touch_direction, 1);
  d.set_input(SKIP, 0);
  // The last touched call reloaded 250 and counted one down already.
  for (int i = 0; i < presetter_release_calls - 2; ++i) capture_presetter_touch();
  // From 250, one call is already counted and the loop makes 248 more, which leaves 1. The
  // direction still stands, and the next call brings the count to zero.
  EXPECT_EQ(presetter_touch_direction, 1);
  capture_presetter_touch();
  EXPECT_EQ(presetter_touch_direction, 0) << "held through the count after the touch ended";
  // Another direction's key does not count down the touch's.
  EXPECT_EQ(touch(d, AXIS_X, 11, 0x4, 0), 0);
  d.set_input(SKIP, 0);
  // The touch's own key is let go first; 0xFB in byte 7 then holds the key that gives direction 2
  // in the probe face test.
  lathe_device_driver::set_switch_matrix(11, 0xFF);
  lathe_device_driver::set_switch_matrix(7, 0xFB);
  EXPECT_EQ(capture_presetter_touch(), 0) << "the touch's key is not held";
  // Without presetter mode the direction is dropped.
  presetter_mode = 0;
  // With the mode off, a single call clears the direction without running the release count down.
  EXPECT_EQ(capture_presetter_touch(), 1);
  EXPECT_EQ(presetter_touch_direction, 0);
}

}  // namespace
