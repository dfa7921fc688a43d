// The parts loader's LOAD TO CHUCK screen: defaults and links, the checks
// of speed and dwells, seconds on screen and milliseconds in the variables,
// F1's recording and teaching order, F2's gripper rotation on its three
// fields only while no rotation runs, F3's gripper 1 toggle, and the legend
// lines that follow the focused field.
#include <gtest/gtest.h>

#include <cstring>

#include "loader_screen_support.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "executive/startup.h"
#include "interpreter/axis_targets.h"
#include "interpreter/macro_variables.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "pages/axis_positions.h"
#include "screen/lang_texts.h"

namespace {

// Fixture for the LOAD TO CHUCK tests. The base template is given the screen's key handler, its
// focused slot, its field table and its field values. The variables, rotator words, relays and
// axis registers are shared by the whole program, so reset_screen_words puts them back to a known
// state and no test inherits another's.
struct load_to_chuck : loader_screen_test<handle_load_to_chuck_tab, load_to_chuck_slot, load_to_chuck_fields, load_to_chuck_values> {
  void reset_screen_words() override {
    reset_loader_setup_words();
    reset_load_to_chuck_words();
    // Zero counts as not set for the dwells and the spindle speed, so clearing the range is what
    // lets the entry test see the defaults applied.
    for (int16_t n = 500; n <= 542; ++n) *loader_variable(n) = 0.0f;
    rotator_jog_state = 0;
    rotator_jog_deadline = 0;
    rotator_position = 0;
    write_output_relay_hw(LOUTPUT_LOADER_GRIPPER_1, 0);
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
    for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) axis_position_regs[a][1] = 0;
  }
};

TEST_F(load_to_chuck, EntryAppliesTheDefaultsOfAnEmptySetUp) {
  *loader_variable(505) = 1.25f;
  *loader_variable(531) = 7000.0f;
  // Entry copies the variables into the fields and changes the units: 1.25 loads as 12500
  // (ten-thousandths) and 7000 ms as 7 s. A zero dwell or speed gets its default in the field and
  // in the variable alike, so 3 s is stored back as 3000.
  enter();
  EXPECT_EQ(focused(), LOAD_U_PICKUP);
  EXPECT_EQ(value(LOAD_U_PICKUP), 12500);
  EXPECT_EQ(value(LOAD_CHUCK_DWELL), 3);
  EXPECT_EQ(var(527), 3000.0f);
  EXPECT_EQ(value(LOAD_AIR_DWELL), 7);  // set: no default
  EXPECT_EQ(var(531), 7000.0f);
  EXPECT_EQ(value(LOAD_SPINDLE_RPM), 10);
  EXPECT_EQ(var(539), 10.0f);
  for (int16_t i = 0; i < chuck_load_slot_count; ++i)
    EXPECT_EQ(static_cast<input_field_rec*>(load_to_chuck_fields[i].widget)->greyed, 0) << i;
  // Variables a program set beyond the int32 range load saturated.
  *loader_variable(527) = 1e20f;
  *loader_variable(512) = -1e20f;
  // Entering again reloads the fields. Even divided by 1000, 1e20 ms is 1e17 s, far beyond int32,
  // and converting such a float directly to an integer is undefined in C++, hence the clamp to the
  // limits.
  enter();
  EXPECT_EQ(value(LOAD_CHUCK_DWELL), INT32_MAX);
  EXPECT_EQ(value(LOAD_CHUCK_U), INT32_MIN);
}

TEST_F(load_to_chuck, ArrowsFollowTheLinksAndWrap) {
  // The up and down links close into a ring, while left and right on the spindle speed lead back
  // to the same field. Each row sets its own starting field, so the rows do not depend on each
  // other.
  struct row {
    int16_t from, key, to;
  } rows[] = {
      {LOAD_U_PICKUP, KUP, LOAD_AIR_DWELL},         {LOAD_AIR_DWELL, KDOWN, LOAD_U_PICKUP},
      {LOAD_SPINDLE_RPM, KDOWN, LOAD_V_PICKUP},     {LOAD_SPINDLE_RPM, KLEFT, LOAD_SPINDLE_RPM},
      {LOAD_SPINDLE_RPM, KRIGHT, LOAD_SPINDLE_RPM}, {LOAD_U_PICKUP, KLEFT, LOAD_W_PICKUP},
      {LOAD_W_PICKUP, KRIGHT, LOAD_U_PICKUP},       {LOAD_W_CLEAR, KRIGHT, LOAD_U_ABOVE_DOOR},
      {LOAD_CHUCK_U, KLEFT, LOAD_AIR_DWELL},        {LOAD_CHUCK_DWELL, KRIGHT, LOAD_AIR_DWELL},
  };
  enter();
  for (const row& r : rows) {
    focus(r.from);
    pass(r.key);
    EXPECT_EQ(focused(), r.to) << "from " << r.from << " key " << r.key;
  }
}

TEST_F(load_to_chuck, ChecksRefuseWithTheirMessageAndDwellsStoreMilliseconds) {
  // The rows run in order and build on each other: a refused entry must leave what the last
  // accepted one stored. So "101" leaves the speed at 100, and the refused dwell "0" leaves the
  // 3000 ms that entry wrote as the default. The speed rows test both sides of 10 and 100.
  struct row {
    int16_t slot;
    const char* input;
    int16_t message;  // setup-page text, 0 accepted
    int16_t variable;
    float stored;     // the variable after the WRITE
  } rows[] = {
      {LOAD_SPINDLE_RPM, "100", 0, 539, 100.0f},   {LOAD_SPINDLE_RPM, "101", 304, 539, 100.0f},
      {LOAD_SPINDLE_RPM, "9", 304, 539, 100.0f},   {LOAD_SPINDLE_RPM, "10", 0, 539, 10.0f},
      {LOAD_CHUCK_DWELL, "0", 305, 527, 3000.0f},  {LOAD_CHUCK_DWELL, "5", 0, 527, 5000.0f},
      {LOAD_CHUCK_DWELL, "101", 305, 527, 5000.0f}, {LOAD_AIR_DWELL, "100", 0, 531, 100000.0f},
      {LOAD_AIR_DWELL, "1", 0, 531, 1000.0f},      {LOAD_W_CLEAR, "-2.5", 0, 524, -2.5f},
  };
  enter();
  for (const row& r : rows) {
    // Clears the text of a refused row, which would otherwise still be showing when the next row
    // expects no message.
    hide_conv_message();
    write(r.slot, r.input);
    EXPECT_EQ(message(), r.message ? get_setup_page_text(r.message) : "") << "slot " << r.slot << " " << r.input;
    EXPECT_FLOAT_EQ(var(r.variable), r.stored) << "slot " << r.slot << " " << r.input;
  }
}

TEST_F(load_to_chuck, F1RecordsTheLoaderAxisAndWalksTheTeachingOrder) {
  enter();
  // Loader axes of 1000 counts per unit read in 0.0001 in (the RAM scale is put back below).
  const int32_t kept_scale[3] = {axis_unit_scale[AXIS_U], axis_unit_scale[AXIS_V], axis_unit_scale[AXIS_W]};
  for (int16_t a : {AXIS_U, AXIS_V, AXIS_W}) {
    set_axis_parameter(KIND_RATIO, a, 1000);
    axis_unit_scale[a] = 10000;
  }
  // 12000 counts at 1000 per unit are 12 units, shown as 120000 in steps of 0.0001; 56000 counts
  // give 560000 in the same way.
  axis_position_regs[AXIS_U][1] = 12000;
  axis_position_regs[AXIS_V][1] = -3400;
  axis_position_regs[AXIS_W][1] = 56000;
  const int32_t u = get_axis_display_position(0, POS_MACHINE, AXIS_U);
  const int32_t v = get_axis_display_position(0, POS_MACHINE, AXIS_V);
  const int32_t w = get_axis_display_position(0, POS_MACHINE, AXIS_W);
  // Fixed numbers check the scaling itself, since the rows below take their expected values from
  // the same display function.
  ASSERT_EQ(u, 120000);
  ASSERT_EQ(w, 560000);
  // Each row's next field is the slot of the row after it, and the last leads back to the first.
  // The loop never sets the focus itself, so F1 alone has to walk the whole ring.
  struct row {
    int16_t slot;
    int32_t recorded;  // -1: nothing recorded, the present value stays
    int16_t variable;
    int16_t next;
  } rows[] = {
      {LOAD_U_PICKUP, u, 505, LOAD_V_PICKUP},
      {LOAD_V_PICKUP, v, 521, LOAD_W_PICKUP},
      {LOAD_W_PICKUP, w, 525, LOAD_W_CLEAR},
      {LOAD_W_CLEAR, w, 524, LOAD_U_ABOVE_DOOR},
      {LOAD_U_ABOVE_DOOR, u, 508, LOAD_W_SPINDLE_CENTRE},
      {LOAD_W_SPINDLE_CENTRE, w, 529, LOAD_CHUCK_U},
      {LOAD_CHUCK_U, u, 512, LOAD_CHUCK_DWELL},
      {LOAD_CHUCK_DWELL, -1, 527, LOAD_AIR_DWELL},
      {LOAD_AIR_DWELL, -1, 531, LOAD_SPINDLE_RPM},
      {LOAD_SPINDLE_RPM, -1, 539, LOAD_U_PICKUP},
  };
  // The dwells and the speed hold values their variables lost: F1 stores them again.
  load_to_chuck_values[LOAD_CHUCK_DWELL] = 4;
  load_to_chuck_values[LOAD_AIR_DWELL] = 6;
  load_to_chuck_values[LOAD_SPINDLE_RPM] = 55;
  for (const row& r : rows) {
    ASSERT_EQ(focused(), r.slot);
    pass(KFUN1);
    EXPECT_EQ(conversational_key, 0);
    EXPECT_EQ(focused(), r.next) << "from " << r.slot;
    // The dwell and speed rows record no position; their variables are checked after the loop.
    if (r.recorded != -1) {
      EXPECT_EQ(value(r.slot), r.recorded) << r.slot;
      EXPECT_FLOAT_EQ(var(r.variable), store_loader_value(r.recorded, LOADER_LENGTH)) << r.slot;
    }
  }
  // Dwells go back in milliseconds, 4 s as 4000, while the speed is stored unscaled.
  EXPECT_EQ(var(527), 4000.0f);
  EXPECT_EQ(var(531), 6000.0f);
  EXPECT_EQ(var(539), 55.0f);
  // The scales are global and reset_screen_words does not restore them, so the test does.
  axis_unit_scale[AXIS_U] = kept_scale[0];
  axis_unit_scale[AXIS_V] = kept_scale[1];
  axis_unit_scale[AXIS_W] = kept_scale[2];
}

TEST_F(load_to_chuck, F2RotatesOnItsThreeFieldsWhileNoRotationRuns) {
  enter();
  // A fixed tick makes the expected deadline, a third of a second later, exact.
  tick_count = 1000;
  focus(LOAD_U_PICKUP);
  pass(KFUN2);
  EXPECT_EQ(rotator_jog_state, 0);
  EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_B), 0);
  EXPECT_EQ(conversational_key, 0);
  focus(LOAD_W_CLEAR);
  pass(KFUN2);
  EXPECT_EQ(rotator_jog_state, 1);
  EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_B), 1);
  EXPECT_EQ(rotator_jog_deadline, 1000 + ticks_per_second / 3);
  // A second F2 while the rotation runs changes nothing.
  tick_count = 1005;
  // Had this press been accepted, the deadline would count from tick 1005 instead of 1000.
  pass(KFUN2);
  EXPECT_EQ(rotator_jog_deadline, 1000 + ticks_per_second / 3);
  // The position lost: the rotation finds home.
  rotator_jog_state = 0;
  rotator_position = -1;
  for (int16_t slot : {LOAD_U_ABOVE_DOOR, LOAD_W_SPINDLE_CENTRE}) {
    // F2 is ignored unless the state is 0, so it is cleared before each press.
    rotator_jog_state = 0;
    focus(slot);
    pass(KFUN2);
    EXPECT_EQ(rotator_jog_state, 2) << slot;
  }
  // With the first field tried above, these are all the fields where F2 must do nothing.
  for (int16_t slot : {LOAD_CHUCK_U, LOAD_SPINDLE_RPM, LOAD_V_PICKUP, LOAD_CHUCK_DWELL, LOAD_W_PICKUP, LOAD_AIR_DWELL}) {
    rotator_jog_state = 0;
    focus(slot);
    pass(KFUN2);
    EXPECT_EQ(rotator_jog_state, 0) << slot;
  }
}

TEST_F(load_to_chuck, F3TogglesGripperOneOnItsFiveFields) {
  enter();
  // Indexed by slot number, so the order must match the slot constants.
  const bool toggles[chuck_load_slot_count] = {true, false, true, false, true, false, false, true, true, false};
  for (int16_t slot = 0; slot < chuck_load_slot_count; ++slot) {
    focus(slot);
    // Read afresh for each slot because the gripper state carries over from one field to the next.
    const int16_t before = gripper_1_state;
    pass(KFUN3);
    EXPECT_EQ(conversational_key, 0);
    EXPECT_EQ(gripper_1_state, toggles[slot] ? int16_t(1 - before) : before) << slot;
    EXPECT_EQ(read_output(LOUTPUT_LOADER_GRIPPER_1), gripper_1_state) << slot;
  }
  // Twice on one field: on, then off.
  focus(LOAD_U_PICKUP);
  // Five toggles, an odd number, leave the state flipped, so it is set to 0 to make the first
  // press switch on.
  gripper_1_state = 0;
  pass(KFUN3);
  EXPECT_EQ(read_output(LOUTPUT_LOADER_GRIPPER_1), 1);
  pass(KFUN3);
  EXPECT_EQ(read_output(LOUTPUT_LOADER_GRIPPER_1), 0);
}

}  // namespace
