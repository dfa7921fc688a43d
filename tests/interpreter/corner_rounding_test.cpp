// G01 chamfer and corner rounding: a move with ",C" or ",R" waits for the
// next move, then the corner's three records (the first move to A, the
// chamfer or rounding to B, the end move) are queued; and its refusals.
#include "moves_support.h"

#include <vector>

#include "executive/alarm_numbers.h"
#include "interpreter/arcs.h"
#include "interpreter/corner_rounding.h"

namespace {

// Drives a cornered G01 and the block after it through the parser one at a time, then reads what
// they left in the motion queue. The held move lives in global state, with corner_pending_plane at
// 17 while a G17 corner waits and 0 once it is built or dropped. Table rows therefore clear the
// queue, that state and the axis targets before running their two blocks in order. Accepted
// corners are compared by target and record code, refusals by their negative alarm record.
struct CornerRounding : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    // The refusal test ends with a move still held; without this clear, a later test's first block
    // would be taken as its end move.
    clear_corner_run_state();
  }
};

// The move and alarm records committed so far, in order.
std::vector<motion_block_rec> moves() {
  std::vector<motion_block_rec> out;
  // The walk starts at slot 0, not at the read index, so it gives the full order only while the
  // queue has not wrapped.
  for (int16_t s = 0; s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
    const motion_block_rec& r = motion_queue[s];
    if (r.code == 1 || r.code == 2 || r.code < 0) out.push_back(r);
  }
  return out;
}

// Targets are in ten-thousandths, so X1. is 10000.
struct point {
  int32_t x, y;
  int16_t code;  // 1 line, 2 arc
};

void expect_moves(const std::vector<point>& expected, const char* name) {
  const std::vector<motion_block_rec> got = moves();
  // A size mismatch leaves only this helper, before got or expected could be indexed past its end;
  // the calling test carries on.
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].code, expected[k].code) << name << " record " << k;
    EXPECT_EQ(got[k].target[AXIS_X], expected[k].x) << name << " record " << k;
    EXPECT_EQ(got[k].target[AXIS_Y], expected[k].y) << name << " record " << k;
  }
}

TEST_F(CornerRounding, ChamferAndRoundingInG90AndG91) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  struct row {
    const char* name;
    const char* first;
    const char* second;
    std::vector<point> expected;
  } rows[] = {
      {"chamfer G90", "G90 G17 G01 X1. ,C0.1 F10.", "G01 Y1.", {{9000, 0, 1}, {10000, 1000, 1}, {10000, 10000, 1}}},
      {"chamfer G91", "G91 G17 G01 X1. ,C0.1 F10.", "G01 Y1.", {{9000, 0, 1}, {10000, 1000, 1}, {10000, 10000, 1}}},
      {"rounding G90", "G90 G17 G01 X1. ,R0.25 F10.", "G01 Y1.", {{7500, 0, 1}, {10000, 2500, 2}, {10000, 10000, 1}}},
      {"rounding G91", "G91 G17 G01 X1. ,R0.25 F10.", "G01 Y1.", {{7500, 0, 1}, {10000, 2500, 2}, {10000, 10000, 1}}},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    clear_corner_run_state();
    // Every row counts from the origin. A G91 row started at the previous row's end, (10000,
    // 10000), would miss its expected points.
    for (auto& t : axis_targets) t = 0;
    ASSERT_EQ(run(c.first), 0) << c.name;
    // Records with other codes may already be queued; only motion and alarm records must be
    // absent.
    EXPECT_EQ(motion_queue_count.load() == 0 || moves().empty(), true) << c.name;  // held back
    EXPECT_EQ(corner_pending_plane, 17) << c.name;
    ASSERT_EQ(run(c.second), 0) << c.name;
    expect_moves(c.expected, c.name);
    EXPECT_EQ(corner_pending_plane, 0) << c.name;
    // The first move and the corner block are single-block stop points.
    const std::vector<motion_block_rec> got = moves();
    // Checked again because a failed size check in expect_moves does not stop this test, and
    // got[1] is read below.
    ASSERT_EQ(got.size(), 3u) << c.name;
    EXPECT_TRUE(got[0].flags & BLOCK_SINGLE_BLOCK) << c.name;
    EXPECT_TRUE(got[1].flags & BLOCK_SINGLE_BLOCK) << c.name;
    // In G91 the words of the three blocks are relative to their starts.
    if (modal_codes[GROUP_DISTANCE] == 91) {
      // The end move starts at B, so its Y word is what remains: 10000 - 1000 = 9000 after the
      // chamfer, 10000 - 2500 = 7500 after the rounding.
      EXPECT_EQ(value('Y'), 10000 - c.expected[1].y) << c.name;
      EXPECT_EQ(value('X'), 0) << c.name;
    }
  }
}

// Both directions share the same end points, so the turn has to be checked through the record's
// letter and axis kinds.
TEST_F(CornerRounding, RoundingArcRunsCounterClockwiseAboutItsCentre) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  ASSERT_EQ(run("G90 G17 G01 X1. ,R0.25 F10."), 0);
  ASSERT_EQ(run("G01 Y1."), 0);
  const std::vector<motion_block_rec> got = moves();
  ASSERT_EQ(got.size(), 3u);
  // Counter-clockwise arcs name Y first (kind 4); the centre (0.75, 0.25) lies 0.25 above A.
  EXPECT_EQ(got[1].letter, 3);
  EXPECT_EQ(got[1].kind[AXIS_Y], 4);
  EXPECT_EQ(got[1].kind[AXIS_X], 5);
}

// The rounding centre lies 10000 - 2500 = 7500 from the origin at Y 2500, so its X, and A's, is
// sqrt(7500² - 2500²) = 7071. Scaling that centre by 10000 / 7500 gives B at (9428, 3333). I-1. J0
// was measured from the old corner and would miss the centre from B, while the radius still holds.
TEST_F(CornerRounding, LineIntoArcWithoutRIsBuiltByItsRadiusFromB) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  // A line to (1, 0), then a counter-clockwise quarter about (0, 0) to (0, 1).
  ASSERT_EQ(run("G90 G17 G01 X1. Y0 ,R0.25 F10."), 0);
  ASSERT_EQ(run("G03 X0 Y1. I-1. J0"), 0);
  const std::vector<motion_block_rec> got = moves();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].code, 1);
  EXPECT_NEAR(got[0].target[AXIS_X], 7071, 1);
  EXPECT_EQ(got[0].target[AXIS_Y], 0);
  EXPECT_EQ(got[1].code, 2);
  EXPECT_NEAR(got[1].target[AXIS_X], 9428, 1);
  EXPECT_NEAR(got[1].target[AXIS_Y], 3333, 1);
  EXPECT_EQ(got[2].code, 2);
  EXPECT_EQ(got[2].target[AXIS_X], 0);
  EXPECT_EQ(got[2].target[AXIS_Y], 10000);
  EXPECT_EQ(arc_radius, 10000);  // the end arc, now by R from B
}

TEST_F(CornerRounding, RefusalsQueueTheirAlarmAndKeepTheMoveHeld) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  struct row {
    const char* name;
    const char* first;
    const char* second;
    int16_t alarm;
    // It stays 17 when the end move is refused, and is 0 when the refused block is the one asking
    // for the corner, since nothing was held yet.
    int16_t held_plane;  // corner_pending_plane afterwards
  } rows[] = {
      {"chamfer longer than the move", "G90 G17 G01 X0.05 ,C0.1 F10.", "G01 Y1.", ALARM_CHAMFER_DISTANCE, 17},
      {"chamfer longer than the end move", "G90 G17 G01 X1. ,C0.1 F10.", "G01 Y0.05", ALARM_CHAMFER_DISTANCE, 17},
      {"plane changed", "G90 G17 G01 X1. ,R0.25 F10.", "G18 G01 Z-1.", ALARM_CORNER_PLANE_CHANGE, 17},
      {"end move without X Y Z", "G90 G17 G01 X1. ,R0.25 F10.", "G01 A10.", ALARM_NO_END_MOVE_FOR_CORNER, 17},
      {"rounded move without X Y Z", "G90 G17 G01 X1. F10.", "G01 A10. ,R0.25", ALARM_NO_END_MOVE_FOR_CORNER, 0},
      {"lines folding back", "G90 G17 G01 X1. ,R0.25 F10.", "G01 X0.5", ALARM_INVALID_CORNER_TANGENT, 17},
      {"zero-length end move", "G90 G17 G01 X1. ,R0.25 F10.", "G01 X1.", ALARM_CHAMFER_DISTANCE, 17},
      {"rapid after a held move", "G90 G17 G01 X1. ,R0.25 F10.", "G00 X2.", ALARM_CORNER_ANGLE_TOO_SMALL, 17},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    // Most rows leave their move held, which would otherwise meet the next row's first block.
    clear_corner_run_state();
    for (auto& t : axis_targets) t = 0;
    ASSERT_EQ(run(c.first), 0) << c.name;
    // A refusal is not a parser error: run still returns 0 and the alarm arrives as a queued
    // record.
    ASSERT_EQ(run(c.second), 0) << c.name;
    int alarms = 0, lines = 0;
    for (const motion_block_rec& r : moves()) {
      if (r.code < 0) {
        EXPECT_EQ(r.code, -c.alarm) << c.name;
        ++alarms;
      } else {
        ++lines;
      }
    }
    EXPECT_EQ(alarms, 1) << c.name;  // one alarm block, never two
    // A held first move never reaches the queue. In the row with plane 0 the first block has no
    // corner word, so it is queued at once as the single line.
    EXPECT_EQ(lines, c.held_plane ? 0 : 1) << c.name;
    EXPECT_EQ(corner_pending_plane, c.held_plane) << c.name;
  }
}

TEST_F(CornerRounding, ResetDropsTheHeldMove) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  ASSERT_EQ(run("G90 G17 G01 X1. ,C0.1 F10."), 0);
  ASSERT_EQ(corner_pending_plane, 17);
  clear_corner_run_state();
  EXPECT_EQ(corner_pending_plane, 0);
  EXPECT_EQ(corner_chamfer_flag, 0);
  ASSERT_EQ(run("G01 Y1."), 0);
  // One record ending at X 0 shows that the dropped X1. is neither queued late nor carried into
  // the next move's target.
  expect_moves({{0, 10000, 1}}, "after reset");
}

}  // namespace
