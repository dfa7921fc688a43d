// G02 and G03 by R and by I J K, their checks, helices and pocket circles.
#include "moves_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "interpreter/arcs.h"

namespace {

using Arcs = moves_test;

// The write index names the slot to be filled next, so the newest record lies one slot behind it.
// Tests use this where the record they want need not be in slot 0.
const motion_block_rec& last_record() {
  return motion_queue[previous_queue_slot(motion_queue_write_index.load())];
}

// The chord from the origin to X2. is 20000 units, so R must reach 10000. R.9995 gives 9995, 5
// short, and is accepted; R.9994 is 6 short and refused.
TEST_F(Arcs, RadiusMayFallShortOfHalfTheChordByFiveUnits) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  struct row {
    const char* block;
    int16_t code;  // of the record: 2 an arc, else the alarm
  } rows[] = {
      {"G02 X2. Y0 R1. F10.", 2},      // a half circle
      {"G02 X2. Y0 R.9995 F10.", 2},   // 5 units short: taken as half the chord
      {"G02 X2. Y0 R.9994 F10.", -ALARM_INVALID_R_IN_ARC},
      {"G02 X2. Y0 R0 F10.", -ALARM_INVALID_R_IN_ARC},
      {"G02 X0 Y0 R1. F10.", -ALARM_INVALID_XYZ_IN_ARC},  // no chord
  };
  for (const row& c : rows) {
    // Each row starts with an empty queue, so its record lands in slot 0, and from the origin.
    // Without zeroed targets the second row would start at X2., where the first ended, and have no
    // chord.
    reset_motion_queue();
    for (auto& t : axis_targets) t = 0;
    // A refused arc still returns 0 here: the refusal travels through the queue as a record whose
    // code is the negated alarm number.
    ASSERT_EQ(run(c.block), 0) << c.block;
    EXPECT_EQ(motion_queue[0].code, c.code) << c.block;
  }
}

// I1. puts the centre at X1., so the start radius is 10000 units. The end radius may differ by 10
// either way: X1.999 gives 9990 and passes, X1.9989 gives 9989 and is refused.
TEST_F(Arcs, EndPointMayLieTenUnitsOffTheCircle) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE reads G01 in its default G99 (feed per revolution) through the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  struct row {
    const char* block;
    int16_t code;
  } rows[] = {
      {"G02 X2. Y0 I1. F10.", 2},
      {"G02 X2.001 Y0 I1. F10.", 2},    // end radius 1.0010
      {"G02 X2.0011 Y0 I1. F10.", -ALARM_INVALID_IJK_IN_ARC},
      {"G02 X1.999 Y0 I1. F10.", 2},
      {"G02 X1.9989 Y0 I1. F10.", -ALARM_INVALID_IJK_IN_ARC},
      {"G02 X2. Y0 I0 J0 F10.", -ALARM_INVALID_IJK_IN_ARC},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    for (auto& t : axis_targets) t = 0;
    ASSERT_EQ(run(c.block), 0) << c.block;
    EXPECT_EQ(motion_queue[0].code, c.code) << c.block;
  }
}

// With the centre given by I, equal start and end still define a circle; the same end point with R
// is refused, as the radius test shows.
TEST_F(Arcs, StartEqualToEndIsAFullCircle) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(run("G02 X0 Y0 I1. F10."), 0);
  EXPECT_EQ(motion_queue[0].code, 2);
  EXPECT_EQ(arc_length, 62832);  // 2 pi x 1.0000 in
  EXPECT_EQ(arc_radius, 10000);
}

// Two circles of radius 1. pass through both points, centred at X1. Y0 and X0 Y1. Clockwise, the
// first gives 90 degrees and the second 270; the negative R picks the second.
TEST_F(Arcs, NegativeRadiusTakesTheLongArc) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  ASSERT_EQ(run("G02 X1. Y1. R1. F10."), 0);
  EXPECT_EQ(arc_length, 15708);  // a quarter
  // Back to the origin, so both blocks join the same two points. The queue may keep the first
  // record, since only the arc_ values are compared.
  for (auto& t : axis_targets) t = 0;
  ASSERT_EQ(run("G02 X1. Y1. R-1. F10."), 0);
  EXPECT_EQ(arc_length, 47124);  // three quarters
  EXPECT_EQ(arc_radius, 10000);
  // The centres lie on opposite sides of the chord.
  EXPECT_EQ(arc_centre_first, 0);
  EXPECT_EQ(arc_centre_second, 10000);
}

TEST_F(Arcs, DirectionOrdersThePlaneAxes) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  struct row {
    const char* block;
    int16_t first, second;  // the axes of kind 4 and kind 5
    int16_t letter;
  } rows[] = {
      {"G17 G02 X1. Y1. R1. F10.", AXIS_X, AXIS_Y, 2},
      {"G17 G03 X1. Y1. R1. F10.", AXIS_Y, AXIS_X, 3},
      {"G18 G02 X1. Z1. R1. F10.", AXIS_Z, AXIS_X, 2},
      {"G18 G03 X1. Z1. R1. F10.", AXIS_X, AXIS_Z, 3},
      {"G19 G02 Y1. Z1. R1. F10.", AXIS_Y, AXIS_Z, 2},
      {"G19 G03 Y1. Z1. R1. F10.", AXIS_Z, AXIS_Y, 3},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    for (auto& t : axis_targets) t = 0;
    ASSERT_EQ(run(c.block), 0) << c.block;
    const motion_block_rec& r = motion_queue[0];
    // G03 rows also give code 2: the direction shows in the swapped axis kinds and in letter.
    EXPECT_EQ(r.code, 2) << c.block;
    EXPECT_EQ(r.kind[c.first], 4) << c.block;
    EXPECT_EQ(r.kind[c.second], 5) << c.block;
    EXPECT_EQ(r.letter, c.letter) << c.block;
  }
}

TEST_F(Arcs, MirroredYInG19TurnsG02IntoG03WithJNegated) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  mirror_program_bits = mirror_bit(AXIS_Y);
  update_mirror_bits();
  ASSERT_EQ(run("G19 G02 Y1. Z1. J1. F10."), 0);
  const motion_block_rec& r = motion_queue[0];
  // Mirroring one axis of the plane reverses the turn, and the modal group itself changes, not
  // just the queued record.
  EXPECT_EQ(modal_codes[GROUP_MOTION], 3);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.letter, 3);
  EXPECT_EQ(r.target[AXIS_Y], -10000);
  // Counter-clockwise: Z first; the centre along Y (J) is -1.0000.
  EXPECT_EQ(r.kind[AXIS_Z], 4);
  EXPECT_EQ(r.kind[AXIS_Y], 5);
  EXPECT_EQ(r.centre_j, -10000);
  EXPECT_EQ(r.centre_i, 0);
}

TEST_F(Arcs, HelixAddsTheThirdAxisToBothLengths) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  ASSERT_EQ(run("G02 X0 Y0 Z-.5 I.5 F20."), 0);
  const motion_block_rec& r = last_record();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.kind[AXIS_Z], 3);
  EXPECT_EQ(r.target[AXIS_Z], -5000);
  // Arc 31416 units (251328 counts) and Z 5000 units (40000 counts).
  EXPECT_EQ(r.cos, 251328);
  EXPECT_EQ(r.sin, 251328);
  EXPECT_EQ(r.length_2, 31811);  // sqrt(31416^2 + 5000^2)
  EXPECT_EQ(r.value, 254491);    // sqrt(251328^2 + 40000^2)
  EXPECT_EQ(r.feed, 1600016);
  // Centre and radius in the measure of the count length.
  EXPECT_EQ(r.centre_i, 5063);
  EXPECT_EQ(r.radius, 5063);
}

TEST_F(Arcs, CutterCompensationRefusesG18AndG19Arcs) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates G18 arcs by the nose radius (LatheNoseComp)";
  // Compensation is set directly in the modal table, so the block under test needs no G41 move
  // before it.
  modal_codes[GROUP_CUTTER_COMP] = 41;
  ASSERT_EQ(run("G18 G02 X1. Z1. R1. F10."), 0);
  EXPECT_EQ(last_record().code, -ALARM_CUTTER_COMP_WITH_G18_G19);
}

TEST_F(Arcs, PocketHalfAndFullCircles) {
  // Sets the feed without leaving a record, as the first pocket arc is expected in slot 0.
  ASSERT_EQ(parse("G01 F10."), 0);
  queue_pocket_arc(-1, 20000, 0);  // a half circle 2.0000 across, clockwise
  const motion_block_rec& h = motion_queue[0];
  EXPECT_EQ(h.letter, 2);
  EXPECT_EQ(h.kind[AXIS_X], 4);
  EXPECT_EQ(h.kind[AXIS_Y], 5);
  EXPECT_EQ(h.target[AXIS_X], 20000);
  EXPECT_EQ(h.centre_i, 10000);
  EXPECT_EQ(h.radius, 10000);
  EXPECT_EQ(h.length_2, 31416);
  EXPECT_EQ(h.value, 251328);
  queue_pocket_arc(1, 20000, 1);  // the full circle, counter-clockwise: X stays
  const motion_block_rec& f = motion_queue[1];
  EXPECT_EQ(f.letter, 3);
  EXPECT_EQ(f.kind[AXIS_Y], 4);
  EXPECT_EQ(f.target[AXIS_X], 20000);
  EXPECT_EQ(f.centre_j, 10000);
  EXPECT_EQ(f.length_2, 62832);
}

// Unlike X0 Y0 with R, which names an end point and gets an alarm, a bare G02 commits nothing.
TEST_F(Arcs, ArcWithoutWordsQueuesNoArc) {
  ASSERT_EQ(run("G02 F10."), 0);
  EXPECT_EQ(committed(), 0);  // neither an arc nor the alarm of an arc without end point
}

}  // namespace
