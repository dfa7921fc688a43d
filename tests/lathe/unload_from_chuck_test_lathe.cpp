// The parts loader's UNLOAD FROM CHUCK screen: the two-operation fields
// greyed and refused with one operation (also for F1, which still stores
// the focused field), W 2ND SIDE and W PICK-UP sharing #528, DWELL TIME
// with no upper bound, F1's teaching order, F2 on its six fields and F3
// toggling gripper 2 everywhere but on DWELL TIME.
#include <gtest/gtest.h>

#include <cstring>

#include "loader_screen_support.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "pages/axis_positions.h"
#include "screen/lang_texts.h"

namespace {

// Drives the unload screen one handler pass at a time and checks what each key leaves in the
// loader variables, the field values, the message, the focus and the gripper output. The reset
// override supplies a common start: variables 500 to 542 at zero, one operation, gripper 2 off and
// both axis positions at zero. Fields and variables are separate copies, so a test that changes a
// variable or the operation count calls enter() again before it looks at the fields.
struct unload_from_chuck : loader_screen_test<handle_unload_from_chuck_tab, unload_from_chuck_slot, unload_from_chuck_fields, unload_from_chuck_values> {
  void reset_screen_words() override {
    reset_loader_setup_words();
    reset_unload_from_chuck_words();
    for (int16_t n = 500; n <= 542; ++n) *loader_variable(n) = 0.0f;
    grid_operations() = 1;
    rotator_jog_state = 0;
    rotator_position = 0;
    write_output_relay_hw(LOUTPUT_LOADER_GRIPPER_2, 0);
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
    for (int16_t a : {AXIS_U, AXIS_W}) axis_position_regs[a][1] = 0;
  }
};

TEST_F(unload_from_chuck, OneOperationGreysAndRefusesTheFlipFields) {
  enter();
  // The reset zeroed #540, so both numbers come from entering the screen. The variable holds a
  // thousand times the field: 3 becomes 3000.
  EXPECT_EQ(value(UNLOAD_DWELL), 3);
  EXPECT_EQ(var(540), 3000.0f);
  // Indexed by slot number, so a change in the slot order needs the same change here.
  const bool flip[chuck_unload_slot_count] = {true, true, false, false, true, true, false, false, false};
  for (int16_t s = 0; s < chuck_unload_slot_count; ++s) {
    EXPECT_EQ(greyed(s), flip[s] ? 1 : 0) << s;
    hide_conv_message();
    write(s, s == UNLOAD_DWELL ? "4" : "1.5");
    EXPECT_EQ(message(), flip[s] ? get_setup_page_text(320) : "") << s;
  }
  EXPECT_FLOAT_EQ(var(515), 0.0f);  // refused: U P/U FLIP unchanged
  EXPECT_FLOAT_EQ(var(514), 1.5f);
  grid_operations() = 2;
  // Greying is checked after a second entry because the operation count changed while the screen
  // was already set up.
  enter();
  EXPECT_EQ(greyed(UNLOAD_U_FLIP), 0);
  write(UNLOAD_U_FLIP, "2.5");
  EXPECT_EQ(message(), "");
  EXPECT_FLOAT_EQ(var(515), 2.5f);
}

TEST_F(unload_from_chuck, DwellTimeHasALowerBoundOnly) {
  struct row {
    const char* input;
    bool refused;
    float stored;
  } rows[] = {{"0", true, 3000.0f}, {"500", false, 500000.0f}, {"1", false, 1000.0f}, {"99999", false, 99999000.0f}};
  enter();
  // Row order matters: the refused 0 comes first and expects the 3000 left by enter(). A refused
  // row placed later would have to expect the value stored by the row before it.
  for (const row& r : rows) {
    hide_conv_message();
    write(UNLOAD_DWELL, r.input);
    EXPECT_EQ(message(), r.refused ? get_setup_page_text(321) : "") << r.input;
    EXPECT_FLOAT_EQ(var(540), r.stored) << r.input;
  }
}

TEST_F(unload_from_chuck, WSecondSideAndWPickUpShareOneVariable) {
  grid_operations() = 2;
  enter();
  write(UNLOAD_W_PICKUP, "-3.25");
  EXPECT_FLOAT_EQ(var(528), -3.25f);
  enter();
  // Fields count ten-thousandths, so the shared variable's -3.25 reads back as -32500.
  EXPECT_EQ(value(UNLOAD_W_SECOND_SIDE), -32500);
  write(UNLOAD_W_SECOND_SIDE, "1.0");
  enter();
  EXPECT_EQ(value(UNLOAD_W_PICKUP), 10000);
}

TEST_F(unload_from_chuck, F1ChecksFirstThenRecordsAndWalksTheTeachingOrder) {
  const int32_t kept_scale[2] = {axis_unit_scale[AXIS_U], axis_unit_scale[AXIS_W]};
  for (int16_t a : {AXIS_U, AXIS_W}) {
    // With these scales a position of 12000 is 12.0 in the variable and 120000 in the field; -7000
    // becomes -7.0.
    set_axis_parameter(KIND_RATIO, a, 1000);
    axis_unit_scale[a] = 10000;
  }
  axis_position_regs[AXIS_U][1] = 12000;
  axis_position_regs[AXIS_W][1] = -7000;
  // One operation: refused on U P/U FLIP, the focus stays, the field is still stored.
  *loader_variable(515) = 0.5f;
  enter();
  // Set behind the variable's back: #515 still holds 0.5, so finding 0.7777 there afterwards
  // proves that F1 stored the focused field despite the refusal.
  unload_from_chuck_values[UNLOAD_U_FLIP] = 7777;
  pass(KFUN1);
  EXPECT_EQ(message(), get_setup_page_text(320));
  EXPECT_EQ(focused(), UNLOAD_U_FLIP);
  EXPECT_EQ(value(UNLOAD_U_FLIP), 7777);
  EXPECT_FLOAT_EQ(var(515), 0.7777f);
  focus(UNLOAD_U_PICKUP);
  pass(KFUN1);
  EXPECT_EQ(value(UNLOAD_U_PICKUP), 120000);
  EXPECT_FLOAT_EQ(var(514), 12.0f);
  EXPECT_EQ(focused(), UNLOAD_W_STORE);
  // Two operations: the whole walk (U P/U FLIP is not revisited).
  grid_operations() = 2;
  enter();
  const int16_t walk[] = {UNLOAD_U_FLIP, UNLOAD_W_FLIP,   UNLOAD_DWELL,   UNLOAD_W_SECOND_SIDE, UNLOAD_U_SECOND_SIDE,
                          UNLOAD_W_PICKUP, UNLOAD_U_PICKUP, UNLOAD_W_STORE, UNLOAD_U_STORE,       UNLOAD_W_FLIP};
  // Ten entries give nine steps; the last goes from U_STORE to W_FLIP.
  for (size_t i = 0; i + 1 < sizeof walk / sizeof walk[0]; ++i) {
    ASSERT_EQ(focused(), walk[i]);
    pass(KFUN1);
    EXPECT_EQ(focused(), walk[i + 1]) << "from " << walk[i];
  }
  EXPECT_FLOAT_EQ(var(530), -7.0f);
  EXPECT_FLOAT_EQ(var(526), -7.0f);
  EXPECT_FLOAT_EQ(var(511), 12.0f);
  // F1 passed over the dwell during the walk without recording a position into it.
  EXPECT_EQ(var(540), 3000.0f);
  axis_unit_scale[AXIS_U] = kept_scale[0];
  axis_unit_scale[AXIS_W] = kept_scale[1];
}

TEST_F(unload_from_chuck, F2OnSixFieldsF3EverywhereButTheDwell) {
  enter();
  const bool rotates[chuck_unload_slot_count] = {true, true, true, false, true, true, true, false, false};
  for (int16_t s = 0; s < chuck_unload_slot_count; ++s) {
    // Cleared for each field, or a 1 left by the previous field would hide an F2 that did nothing.
    rotator_jog_state = 0;
    focus(s);
    pass(KFUN2);
    EXPECT_EQ(rotator_jog_state, rotates[s] ? 1 : 0) << s;
    // The gripper keeps its state from field to field, so the expectation is relative to the state
    // just before F3.
    const int16_t before = gripper_2_state;
    pass(KFUN3);
    EXPECT_EQ(gripper_2_state, s == UNLOAD_DWELL ? before : int16_t(1 - before)) << s;
    EXPECT_EQ(read_output(LOUTPUT_LOADER_GRIPPER_2), gripper_2_state) << s;
  }
}

}  // namespace
