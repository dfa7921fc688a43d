// Axis targets: mirror image under G90 and G91, the blocks that are never
// mirrored, G53, the rotary wrap and G107 cylindrical mapping.
#include "interpreter_support.h"

#include <cmath>

#include "executive/block_builders.h"
#include "executive/units.h"

namespace {

// Fixture for parsing a block and then turning its words into axis targets. Each test parses
// first, since the target functions read the modal codes and word values that the parse leaves
// behind.
struct AxisTargets : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    for (int16_t axis = 0; axis < 10; ++axis) set_axis_parameter(KIND_RATIO, axis, 138718);
  }
  static void mirror_x() {
    // The setting is followed by reset_mirror_image() wherever these tests change it, and the
    // expected results assume both steps.
    set_setting(SETTING_MIRROR_IMAGE_X_AXIS, 1);
    reset_mirror_image();
  }
};

}  // namespace

TEST_F(AxisTargets, AMirroredXTargetsAndMovesTheOtherWay) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL G codes (G91, G107); the LATHE's group table has neither";
  mirror_x();
  ASSERT_EQ(parse("G90 X1."), 0);
  EXPECT_EQ(set_axis_target(value('X'), AXIS_X, modal_codes[GROUP_DISTANCE]), -10000);
  axis_targets[AXIS_X] = 5000;
  ASSERT_EQ(parse("G91 X1."), 0);
  // The incremental distance is mirrored, not the sum: 5000 - 10000 = -5000. The target held
  // before the call moves to axis_targets_previous.
  EXPECT_EQ(set_axis_target(value('X'), AXIS_X, modal_codes[GROUP_DISTANCE]), -5000);
  EXPECT_EQ(axis_targets_previous[AXIS_X], 5000);
  EXPECT_EQ(set_axis_target(10000, AXIS_Y, 90), 10000);  // Y is not mirrored
}

TEST_F(AxisTargets, SkipProbeAndMachineBlocksAreNeverMirrored) {
  mirror_x();
  axis_offsets[AXIS_X] = 2000;
  struct row {
    int16_t nonmodal;
    int32_t target;
  };
  // With an offset of 2000, the mirrored row gives -10000 - 2000 = -12000 and the unmirrored rows
  // 10000 - 2000 = 8000. G53 leaves out the offset as well, so 10000 stays. The -1 stands for a
  // block with no non-modal code.
  for (const row& r : {row{-1, -12000}, row{31, 8000}, row{35, 8000}, row{36, 8000}, row{37, 8000},
                       row{136, 8000}, row{53, 10000}}) {
    modal_codes[GROUP_NONMODAL] = r.nonmodal;
    EXPECT_EQ(compute_axis_target(10000, AXIS_X, 90), r.target) << "G" << r.nonmodal;
  }
  EXPECT_EQ(axis_targets[AXIS_X], 0);  // computing stores nothing
}

TEST_F(AxisTargets, G53TakesTheMachineValue) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  axis_offsets[AXIS_Z] = -30000;
  ASSERT_EQ(parse("G53 Z-1."), 0);
  EXPECT_EQ(set_axis_target(value('Z'), AXIS_Z, 90), -10000);
  // G53 holds for its own block only, so the same word now takes the offset: -10000 - (-30000) =
  // 20000. The program position adds the offset back and reads -10000.
  ASSERT_EQ(parse("Z-1."), 0);
  EXPECT_EQ(set_axis_target(value('Z'), AXIS_Z, 90), 20000);
  EXPECT_EQ(get_program_position(AXIS_Z), -10000);
}

TEST_F(AxisTargets, ArcDirectionAndCentresUnderMirror) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL G codes (G91, G107); the LATHE's group table has neither";
  set_setting(SETTING_MIRROR_IMAGE_X_AXIS, 1);
  set_setting(SETTING_MIRROR_IMAGE_X_AXIS + 1, 1);
  reset_mirror_image();
  modal_codes[GROUP_MOTION] = 2;
  // Two mirrored axes reverse the arc twice, which cancels out, while each centre offset still
  // changes sign on its own axis.
  EXPECT_EQ(mirror_arc_direction(-1), -1);  // both axes of the plane: unchanged
  EXPECT_EQ(mirror_centre_offset(100, 0), -100);
  EXPECT_EQ(mirror_centre_offset(100, 1), -100);
  EXPECT_EQ(mirror_centre_offset(100, 2), 100);
  set_setting(SETTING_MIRROR_IMAGE_X_AXIS + 1, 0);
  reset_mirror_image();
  EXPECT_EQ(mirror_arc_direction(-1), 1);  // X alone: G02 becomes G03
  // The call above also rewrites the modal motion code, so it must run before this check.
  EXPECT_EQ(modal_codes[GROUP_MOTION], 3);
}

TEST_F(AxisTargets, ARotaryAxisPastAFullTurnWrapsWithAnOffsetRecord) {
  set_setting(SETTING_QUICK_ROTARY_G28, 1);
  set_axis_parameter(KIND_SWITCHES, AXIS_A, 0x400);  // CIRC. WRAP.
  axis_targets[AXIS_A] = 370000;
  // A return of -1 reports a wrap and 0 reports none. Here 370000 - 360000 leaves 10000, and the
  // same -360000, converted to counts, goes into the queued record.
  EXPECT_EQ(wrap_rotary_axis_position(AXIS_A), -1);
  EXPECT_EQ(axis_targets[AXIS_A], 10000);
  motion_block_rec& r = motion_queue[0];
  EXPECT_EQ(r.letter, 'T');
  EXPECT_EQ(r.code, 100);   // an internal word block
  EXPECT_EQ(r.value, 172);  // device code 172: shift the axis's count
  if constexpr (is_lathe) {  // the lathe executor reads the axis and count from these fields
    EXPECT_EQ(r.radius, AXIS_A);
    EXPECT_EQ(r.length_2, units_to_counts(-360000, AXIS_A));
  } else {
    EXPECT_EQ(block_parameter_a(r), AXIS_A);
    EXPECT_EQ(block_parameter_b(r), units_to_counts(-360000, AXIS_A));
  }
  // Within a turn, without the switch bit, or without setting 108 nothing happens.
  EXPECT_EQ(wrap_rotary_axis_position(AXIS_A), 0);
  axis_targets[AXIS_B] = -400000;
  EXPECT_EQ(wrap_rotary_axis_position(AXIS_B), 0);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, 0x400);
  set_setting(SETTING_QUICK_ROTARY_G28, 0);
  EXPECT_EQ(wrap_rotary_axis_position(AXIS_B), 0);
  set_setting(SETTING_QUICK_ROTARY_G28, 1);
  EXPECT_EQ(wrap_rotary_axis_position(AXIS_B), -1);
  // -400000 + 360000 = -40000. The two refused calls before must have left the target alone for
  // this to hold.
  EXPECT_EQ(axis_targets[AXIS_B], -40000);  // the sign is kept
}

TEST_F(AxisTargets, G107WithoutALinearWordOnlySetsTheRatio) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL G codes (G91, G107); the LATHE's group table has neither";
  ASSERT_EQ(parse("G107 A0 Q2."), 0);
  start_cylindrical_mapping();
  EXPECT_EQ(cylindrical_map.rotary_axis, 0);
  EXPECT_EQ(cylindrical_map.diameter_a, 20000);
  // Ratio of rotary units to linear units, about 5.73. On a radius of 1 inch, 10000 linear units
  // become about 57296, or 57.296 degrees, which is one radian.
  const double ratio = 2.0 / (20000 * 3.14159265358979323846 / 180000.0);
  EXPECT_DOUBLE_EQ(cylindrical_map.ratio, ratio);
  EXPECT_EQ(motion_queue[0].code, 107);
  EXPECT_EQ(motion_queue[0].kind[1], 0);  // the context queued with the mapping off
  EXPECT_EQ(map_units_to_counts(0, 10000, AXIS_X), units_to_counts(10000, AXIS_X));

  axis_targets[AXIS_X] = 5000;
  // No Q here, so the diameter of 20000 from the previous G107 still applies and the ratio is
  // unchanged.
  ASSERT_EQ(parse("G107 X1. A0"), 0);
  start_cylindrical_mapping();
  EXPECT_EQ(cylindrical_map.rotary_axis, AXIS_A);
  EXPECT_EQ(cylindrical_map.linear_axis, AXIS_X);
  // The start is the X target held when the mapping begins, not the X1. of the block.
  EXPECT_EQ(cylindrical_map.linear_start, 5000);
  EXPECT_EQ(map_units_to_counts(0, 10000, AXIS_X),
            units_to_counts(int32_t(std::lround(10000 * ratio)), AXIS_A));
  EXPECT_EQ(rotary_move_length(0, 360000, AXIS_A), 62832);  // a full turn on a 2 in diameter

  // A G107 alone ends it and gives the mapped axes their saved targets back.
  axis_targets[AXIS_X] = 99;
  ASSERT_EQ(parse("G107"), 0);
  start_cylindrical_mapping();
  EXPECT_EQ(cylindrical_map.rotary_axis, 0);
  // The 99 is dropped in favour of the 5000 held when the mapping began.
  EXPECT_EQ(axis_targets[AXIS_X], 5000);
}

TEST_F(AxisTargets, G107NeedsAnUsableRotaryAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "cylindrical mapping G107 is a MILL code; the LATHE's B is a length word";
  ASSERT_EQ(parse("G107 X1. Q2."), 0);
  start_cylindrical_mapping();
  // The parse succeeds; the fault travels as a negative code in the queue, so it takes its turn
  // behind earlier records.
  EXPECT_EQ(motion_queue[0].code, -95);  // raises 395 when executed
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_DISABLED);
  ASSERT_EQ(parse("G107 X1. B0 Q2."), 0);
  start_cylindrical_mapping();
  // The rotary word is present this time, but its axis is disabled, which gives a different code
  // in the next slot.
  EXPECT_EQ(motion_queue[1].code, -96);
}

TEST_F(AxisTargets, ACommittedMoveOfTheLinearAxisKeepsTheRotaryTarget) {
  if constexpr (is_lathe) GTEST_SKIP() << "the cylindrical mapping is kept by the MILL commit";
  ASSERT_EQ(parse("G107 X0 A0 Q2."), 0);
  start_cylindrical_mapping();
  const int16_t slot = motion_queue_write_index.load();
  clear_motion_block(slot);
  set_block_axis_word(AXIS_X, 3, 31416);  // half the circumference
  commit_motion_block();
  // 31416 x 5.7296 is about 180000, half a turn. The tolerance of 5 covers rounding of the length
  // and the ratio.
  EXPECT_NEAR(mapping_saved_targets[AXIS_A], 180000, 5);
  restore_rotary_diameters();
  EXPECT_EQ(cylindrical_maps[MAP_EXECUTION].diameter_a, 20000);
}
