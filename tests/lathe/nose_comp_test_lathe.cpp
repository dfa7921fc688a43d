// Tool-nose compensation of lathe blocks parsed as the editor stores them:
// the tip direction, start and exit on arcs, the outside corner by setting
// 58, the straight test, a negative radius, G17 alone and under G112, and a
// full queue. Inch, X on the diameter; the nose radius 0.0312 is 312 in the
// axis unit.
#include "../interpreter/interpreter_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

constexpr int32_t R = 312;

struct LatheNoseComp : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_RATIO, AXIS_X, 20000);
    set_axis_parameter(KIND_RATIO, AXIS_Z, 40000);
    compute_axis_unit_scales();
    modal_codes[GROUP_FEED_MODE] = 98;
    modal_codes[GROUP_PLANE] = 18;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = axis_offsets[a] = 0;
    nose(3120, 3);
    set_setting(SETTING_CUTTER_COMPENSATION, 1);
    set_setting(SETTING_CUTTER_COMP_TYPE, 0);
    read_ahead_running = 1;
    run("G00 X1. Z0");  // X radius 5000, Z 0
  }
  // Tool offset 1: nose radius in tenths, tip direction.
  static void nose(int32_t radius_tenths, uint8_t tip) {
    tool_offset_table[TOOL_RADIUS_GEOMETRY][0] = radius_tenths;
    tool_offset_table[TOOL_RADIUS_WEAR][0] = 0;
    tool_tips[0] = tip;
    tool_offset_number = 1;
  }
  // Parses line and builds its move; the slot the builder started at.
  static int16_t run(const std::string& line) {
    const int16_t at = motion_queue_write_index.load();
    EXPECT_EQ(parse(line), 0) << line;
    queue_lathe_block_move();
    return at;
  }
  static const motion_block_rec& block(int16_t slot) { return motion_queue[slot]; }
  static int16_t write_index() { return motion_queue_write_index.load(); }
};

}  // namespace

TEST_F(LatheNoseComp, TipDirectionPutsTheTipOrTheCentreOnTheLine) {
  // A Z move under G42 into a straight continuation: the held block ends on
  // the offset of its end; tip 3 brings the tip back onto X and R past Z.
  struct row {
    uint8_t tip;
    int32_t x, z;
  };
  const row rows[] = {{3, 5000, -10000 - R}, {9, 5000 + R, -10000}, {0, 5000 + R, -10000}, {2, 5000 + 2 * R, -10000 - R}};
  for (const auto& r : rows) {
    SetUp();
    nose(3120, r.tip);
    const int16_t first = run("G42 G01 Z-1. F10.");
    run("Z-2.");
    EXPECT_EQ(block(first).target[AXIS_X], r.x) << "tip " << int(r.tip);
    EXPECT_EQ(block(first).target[AXIS_Z], r.z) << "tip " << int(r.tip);
    EXPECT_EQ(comp_held_slot, first + 1) << "tip " << int(r.tip);
  }
}

TEST_F(LatheNoseComp, StartAndEndOnArcsStopTheRun) {
  const int16_t at = run("G41 G02 X1.2 Z-.1 R.1 F10.");
  EXPECT_EQ(block(at).code, -ALARM_CUTTER_COMP_BEGINS_ON_ARC);
  EXPECT_EQ(pending_stop_code, ALARM_CUTTER_COMP_BEGINS_ON_ARC);
  EXPECT_EQ(comp_held_slot, -1);

  SetUp();
  run("G42 G01 Z-1. F10.");
  const int16_t exit = run("G40 G03 X1.2 Z-1.1 R.1");
  EXPECT_EQ(block(exit).code, -ALARM_CUTTER_COMP_ENDS_ON_ARC);
  EXPECT_EQ(pending_stop_code, ALARM_CUTTER_COMP_ENDS_ON_ARC);
  EXPECT_EQ(read_ahead_running, 0);
  EXPECT_EQ(comp_held_slot, -1);
}

TEST_F(LatheNoseComp, OutsideCornerArcOrExtensions) {
  // -Z then -X under G42: a left turn, outside. Tip 9: written points are nose centres.
  nose(3120, 9);
  run("G42 G01 Z-1. F10.");
  const int16_t z_line = run("Z-2.");
  const int16_t x_line = run("X.6");
  // Setting 58 on: the Z line ends at its offset, one G03 of the nose radius
  // about the corner follows, then the X line.
  EXPECT_EQ(block(z_line).target[AXIS_X], 5000 + R);
  EXPECT_EQ(block(z_line).target[AXIS_Z], -20000);
  const motion_block_rec& corner = block(int16_t(z_line + 1));
  EXPECT_EQ(corner.code, 2);
  EXPECT_EQ(corner.letter, 3);
  EXPECT_EQ(corner.radius, R);
  EXPECT_EQ(corner.target[AXIS_X], 5000);
  EXPECT_EQ(corner.target[AXIS_Z], -20000 - R);
  EXPECT_EQ(corner.centre_i, 0);   // Z from the start to the corner
  EXPECT_EQ(corner.centre_j, -R);  // X
  EXPECT_EQ(comp_held_slot, x_line + 1);
  EXPECT_EQ(block(comp_held_slot).target[AXIS_X], 3000);
  EXPECT_EQ(write_index(), x_line + 2);

  // Setting 58 off: the two offset lines meet at X 5312, Z -20312; nothing inserted.
  SetUp();
  nose(3120, 9);
  set_setting(SETTING_CUTTER_COMPENSATION, 0);
  run("G42 G01 Z-1. F10.");
  const int16_t z2 = run("Z-2.");
  const int16_t x2 = run("X.6");
  EXPECT_EQ(x2, z2 + 1);
  EXPECT_EQ(block(z2).code, 1);
  EXPECT_EQ(block(z2).target[AXIS_X], 5000 + R);
  EXPECT_EQ(block(z2).target[AXIS_Z], -20000 - R);
  EXPECT_EQ(comp_held_slot, x2);
  EXPECT_EQ(write_index(), x2 + 1);
}

TEST_F(LatheNoseComp, InsideCornerEndsWhereTheOffsetLinesCross) {
  // -Z then +X (up a shoulder) under G42: a right turn, inside. The Z line's
  // offset lies at X 5312, the X line's at Z -20000 + 312; nothing is inserted.
  nose(3120, 9);
  run("G42 G01 Z-1. F10.");
  const int16_t z_line = run("Z-2.");
  const int16_t x_line = run("X1.4");
  EXPECT_EQ(x_line, z_line + 1);
  EXPECT_EQ(block(z_line).target[AXIS_X], 5000 + R);
  EXPECT_EQ(block(z_line).target[AXIS_Z], -20000 + R);
  // G40 on a line then runs from there to the programmed point.
  const int16_t exit = run("G40 G01 X1.6");
  EXPECT_EQ(comp_held_slot, -1);
  EXPECT_EQ(block(exit).target[AXIS_X], 8000);
  EXPECT_EQ(block(exit).target[AXIS_Z], -20000);
}

TEST_F(LatheNoseComp, TurnsWithinThreeHundredthsOfADegreeAreStraight) {
  // -Z, then 2.0 in further with X 0.0005 lower on the radius (0.014
  // degree): straight on, nothing inserted; 0.005 lower (0.14 degree) is an
  // outside corner and gets its arc.
  struct row {
    const char* next;
    int16_t inserted;
  };
  const row rows[] = {{"X.999 Z-4.", 0}, {"X.99 Z-4.", 1}};
  for (const auto& r : rows) {
    SetUp();
    nose(3120, 9);
    run("G42 G01 Z-1. F10.");
    const int16_t z_line = run("Z-2.");
    const int16_t held = run(r.next);
    EXPECT_EQ(write_index() - held - 1, r.inserted) << r.next;
    if (r.inserted == 0) EXPECT_EQ(block(z_line).target[AXIS_X], 5000 + R) << r.next;
  }
}

TEST_F(LatheNoseComp, NegativeRadiusUnderG41IsThePositiveUnderG42) {
  nose(3120, 9);
  const int16_t a = run("G42 G01 Z-1. F10.");
  run("Z-2.");
  run("X.6");
  const motion_block_rec g42_first = block(a), g42_second = block(int16_t(a + 1)), g42_arc = block(int16_t(a + 2));
  SetUp();
  nose(-3120, 9);
  const int16_t b = run("G41 G01 Z-1. F10.");
  run("Z-2.");
  run("X.6");
  for (int16_t k = 0; k < 3; ++k) {
    const motion_block_rec& want = k == 0 ? g42_first : k == 1 ? g42_second : g42_arc;
    const motion_block_rec& got = block(int16_t(b + k));
    EXPECT_EQ(got.code, want.code) << k;
    EXPECT_EQ(got.letter, want.letter) << k;
    EXPECT_EQ(got.target[AXIS_X], want.target[AXIS_X]) << k;
    EXPECT_EQ(got.target[AXIS_Z], want.target[AXIS_Z]) << k;
  }
  EXPECT_EQ(modal_codes[GROUP_CUTTER_COMP], 41);  // the programmed code stays in force
}

TEST_F(LatheNoseComp, G19ArcsAreRefusedUnderCompensation) {
  // The arc builder refuses a G19 arc while G41/G42 is in force.
  const int16_t at = run("G19 G41 G02 Y1. Z-1. R1. F10.");
  EXPECT_EQ(block(at).code, -ALARM_CUTTER_COMP_WITH_G18_G19);
}

TEST_F(LatheNoseComp, NothingIsCompensatedInG17) {
  const int16_t a = run("G17 G42 G01 Z-1. F10.");
  const int16_t b = run("X.6");
  EXPECT_EQ(comp_held_slot, -1);
  EXPECT_EQ(block(a).target[AXIS_Z], -10000);
  EXPECT_EQ(block(b).target[AXIS_X], 3000);
  EXPECT_EQ(write_index(), b + 1);
}

TEST_F(LatheNoseComp, ACornerThatFindsNoRoomGives209AndOverwritesNothing) {
  // The ring holds 119 records before the done index (0): fill it up to
  // where the X line comes third from the end, so that the corner arc and
  // the moved X line no longer fit.
  nose(3120, 9);
  while (write_index() < 116) {
    clear_motion_block(write_index());
    ASSERT_EQ(commit_motion_block(), 0);
  }
  run("G42 G01 Z-1. F10.");
  const int16_t z_line = run("Z-2.");
  const int16_t x_line = run("X.6");
  EXPECT_EQ(x_line, 118);
  EXPECT_TRUE(alarm_posted(ALARM_QUEUE_CUTTER_COMP_ERROR));
  EXPECT_EQ(comp_held_slot, -1);
  EXPECT_EQ(read_ahead_running, 0);
  // The Z line ended at its offset, the X line was committed where it was built.
  EXPECT_EQ(block(z_line).target[AXIS_X], 5000 + R);
  EXPECT_EQ(block(x_line).code, 1);
  EXPECT_EQ(block(x_line).target[AXIS_X], 3000);
  EXPECT_EQ(write_index(), 119);
  EXPECT_EQ(motion_queue_count.load(), 119);
  EXPECT_EQ(block(0).code, 0);  // the oldest record is untouched
}

// Under G112 the engine works on the Cartesian X-Y points of the polar moves
// and writes every compensated end back as an X radius and a C angle, with
// the Cartesian starts and distances in counts (2 counts a unit on X).
TEST_F(LatheNoseComp, PolarMovesAreCompensatedInTheirCartesianPlane) {
  // From (5000, 0): up +Y to (5000, 5000), left to (2000, 5000), down to
  // (2000, 2000), then G40 right to (5000, 2000). G41 with three left turns:
  // every corner is inside.
  nose(3120, 9);
  const int16_t first = run("G112 G17 G41 G01 Y.5 F10.");
  const int16_t second = run("X.2");
  const int16_t third = run("Y.2");
  const int16_t exit = run("G40 X.5");
  struct row {
    int16_t slot;
    double x, y;           // the compensated Cartesian end
    int32_t start_x, start_y;  // the Cartesian start in counts
  };
  const row rows[] = {
      {first, 5000, 5000 - R, 10000, 0},                    // the start move ends on the next line's offset
      {second, 2000 + R, 5000 - R, 10000, 2 * (5000 - R)},  // where the two offset lines cross
      {third, 2000 + R, 2000, 2 * (2000 + R), 2 * (5000 - R)},  // cancelled: the held line's own offset
      {exit, 5000, 2000, 2 * (2000 + R), 4000},             // the exit runs to the programmed point
  };
  for (const auto& r : rows) {
    const motion_block_rec& b = block(r.slot);
    EXPECT_EQ(b.code, 1) << r.slot;
    EXPECT_EQ(b.kind[AXIS_X], 17) << r.slot;
    EXPECT_EQ(b.kind[AXIS_C], 17) << r.slot;
    EXPECT_EQ(b.kind[AXIS_Y], 0) << r.slot;
    EXPECT_NEAR(b.target[AXIS_X], std::hypot(r.x, r.y), 1.0) << r.slot;
    EXPECT_NEAR(b.target[AXIS_C], std::atan2(r.y, r.x) * 180000.0 / M_PI, 2.0) << r.slot;
    EXPECT_EQ(b.x_start, r.start_x) << r.slot;
    EXPECT_EQ(b.c_start, r.start_y) << r.slot;
    EXPECT_EQ(b.centre_i, int32_t(2 * r.x) - r.start_x) << r.slot;
    EXPECT_EQ(b.centre_j, int32_t(2 * r.y) - r.start_y) << r.slot;
  }
  EXPECT_EQ(write_index(), exit + 1);  // inside corners insert nothing
  EXPECT_EQ(comp_held_slot, -1);
}

// C goes the short way from the compensated start, also across 0 degrees;
// an outside corner's arc is written as a polar arc of the nose radius.
TEST_F(LatheNoseComp, PolarCornerArcAndTheShortWayRound) {
  nose(3120, 9);
  run("G112 G17 G42 G01 Y-.5 F10.");  // down from (5000, 0): C below 0, the short way
  const int16_t x_line = run("X.8");  // G42 and a left turn: outside, setting 58 inserts an arc
  const motion_block_rec& down = block(int16_t(x_line - 1));
  EXPECT_LT(down.target[AXIS_C], 0);
  EXPECT_GT(down.target[AXIS_C], -90000);
  const motion_block_rec& arc = block(x_line);
  EXPECT_EQ(arc.code, 2);
  EXPECT_EQ(arc.letter, 3);
  EXPECT_EQ(arc.kind[AXIS_X], 4);
  EXPECT_EQ(arc.kind[AXIS_C], 5);
  EXPECT_EQ(arc.radius, R);
  // About the corner (5000, -5000) from the down line's offset (5000 - R,
  // -5000) to the X line's offset below it (5000, -5000 - R).
  EXPECT_NEAR(arc.target[AXIS_X], std::hypot(5000.0, 5000.0 + R), 1.0);
  EXPECT_NEAR(arc.target[AXIS_C], -std::atan2(5000.0 + R, 5000.0) * 180000.0 / M_PI, 2.0);
  EXPECT_EQ(arc.x_start, 2 * (5000 - R));
  EXPECT_EQ(arc.c_start, -10000);
}
