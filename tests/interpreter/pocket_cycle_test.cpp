// The pocket cycle G150: the contour read and offset, the set-up checks, the
// levels, the finishing pass and the retract, the mends (a 40-element
// contour, an offset contour that outgrows its table, a scan line of more
// than 20 crossings, an arc above the maximum feed), and the scan lines.
#include "calls_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/pocket_cycle.h"
#include "offsets/offset_tables.h"

namespace {

struct Pocket : calls_test {
  void SetUp() override {
    calls_test::SetUp();
    reset_cutter_compensation_words();
    reset_pocket_cycle_words();
    for (int16_t t = 0; t < tool_offset_count; ++t)
      for (int16_t c = 0; c < tool_offset_column_count; ++c) set_tool_offset_axis_value(c, t, 0);
    set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 2500);
  }

  // Runs program 1 (with the contour programs of text) to its end; the moves.
  std::vector<motion_block_rec> run_program(const std::string& text, int passes = 3000) {
    load(text);
    start(1);
    std::vector<motion_block_rec> trace;
    step(passes, &trace);
    return moves(trace);
  }

  static bool stopped_with(int16_t n) { return pending_stop_code == n || alarm_posted(n); }

  static int z_plunges(const std::vector<motion_block_rec>& m) {
    int n = 0;
    for (const auto& r : m)
      if (r.code == 1 && r.kind[AXIS_Z] != 0 && r.kind[AXIS_X] == 0) ++n;
    return n;
  }
};

// A 2 x 2 square from (0, 0), counter-clockwise, entered from its centre.
const std::string square_contour = "O02000\nG01 X0. Y0.\nX2.\nY2.\nX0.\nY0.\nM99\n";

std::string pocket_program(const std::string& g150, const std::string& contour = square_contour) {
  return "%\n" + contour + "O00001\nG00 G90 G17 G20 G40 G80 X1. Y1. Z1.\nM03 S1000\n" + g150 + "\nG40\nM30\n%\n";
}

TEST_F(Pocket, SquareContourIsOffsetInsideByRadiusPlusK) {
  if constexpr (is_lathe) GTEST_SKIP() << "the pocket cycle G150 is a MILL code; the LATHE parser keeps X and Y in tenths";
  const auto m = run_program(pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 K0.01 F10. G99"));
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(pocket_contour_count, 4);
  ASSERT_EQ(pocket_offset_total, 4);
  // The finishing contour (radius alone) is the one left in the table.
  const int32_t want[4][2] = {{17500, 2500}, {17500, 17500}, {2500, 17500}, {2500, 2500}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pocket_offset_contour[i].end_x, want[i][0]) << i;
    EXPECT_EQ(pocket_offset_contour[i].end_y, want[i][1]) << i;
  }
  // The clearing passes stay inside by R + K: x and y within 0.26 .. 1.74.
  for (const auto& r : m) {
    if (r.code != 1 || r.kind[AXIS_X] == 0) continue;
    EXPECT_GE(r.target[AXIS_X], 2500);
    EXPECT_LE(r.target[AXIS_X], 17500);
  }
  // One level (Q above the depth): plunge, plunge before the contour pass, plunge before the finishing pass.
  EXPECT_EQ(z_plunges(m), 3);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().target[AXIS_Z], 1000);  // G99: back to R
}

TEST_F(Pocket, ClearingContourLiesInsideByRadiusPlusK) {
  if constexpr (is_lathe) GTEST_SKIP() << "the pocket cycle G150 is a MILL code; the LATHE parser keeps X and Y in tenths";
  load(pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 K0.01 F10. G99"));
  start(1);
  for (int i = 0; i < 60 && !(pocket_phase >= 5 && pocket_offset_total > 0); ++i) step(1);
  ASSERT_EQ(pocket_offset_total, 4);
  EXPECT_EQ(comp_radius, 2600);
  const int32_t want[4][2] = {{17400, 2600}, {17400, 17400}, {2600, 17400}, {2600, 2600}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pocket_offset_contour[i].end_x, want[i][0]) << i;
    EXPECT_EQ(pocket_offset_contour[i].end_y, want[i][1]) << i;
  }
}

TEST_F(Pocket, LevelsFinishingPassAndRetract) {
  if constexpr (is_lathe) GTEST_SKIP() << "G150 pocketing is no LATHE code";
  struct row {
    const char* words;
    int plunges;
    int32_t retract_z;
  } rows[] = {
      {"Q0.25 K0 G99", 4, 1000},     // two levels, each plunged twice; no finishing pass
      {"Q1. K0 G98", 2, 10000},      // one level; G98 back to the initial Z
      {"Q0.25 K0.01 G99", 5, 1000},  // the finishing pass plunges once more
  };
  for (const row& c : rows) {
    SetUp();
    const auto m = run_program(pocket_program(std::string("G41 D1 G150 P2000 Z-0.4 R0.1 I0.2 F10. ") + c.words));
    EXPECT_EQ(pending_stop_code, STOP_NORMAL) << c.words;
    EXPECT_EQ(z_plunges(m), c.plunges) << c.words;
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().target[AXIS_Z], c.retract_z) << c.words;
    EXPECT_EQ(m.back().code, 0) << c.words;
  }
}

TEST_F(Pocket, SetUpAndContourErrors) {
  if constexpr (is_lathe) GTEST_SKIP() << "G150 pocketing is no LATHE code";
  struct row {
    std::string program;
    int16_t alarm;
  } rows[] = {
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 J0.1 F10."), ALARM_INVALID_IJK_OR_Q},
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. F10."), ALARM_INVALID_IJK_OR_Q},
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 I0.1 F10."), ALARM_INVALID_IJK_OR_Q},
      {pocket_program("G41 D1 G150 P2999 Z-0.5 R0.1 Q1. I0.1 F10."), ALARM_SUBPROGRAM_NOT_IN_MEMORY},
      {pocket_program("G41 D1 G150 Z-0.5 R0.1 Q1. I0.1 F10."), ALARM_NO_P_CODE},
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 F10.",
                      "O02000\nG03 X0. Y0. R1.\nG01 X2.\nY2.\nX0.\nY0.\nM99\n"),
       ALARM_POCKET_DEFINITION_ERROR},
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 F10.",
                      "O02000\n#100=2.\nG01 X0. Y0.\nX#100\nY2.\nX0.\nY0.\nM99\n"),
       ALARM_UNKNOWN_CODE_IN_POCKET},
      {pocket_program("G41 D1 G150 P2000 Z-0.5 R0.1 Q1. I0.1 F10.", "O02000\nG01 X0. Y0.\nX2.\nY2.\nX0.\nY0.5\nM99\n"),
       ALARM_POCKET_DEFINITION_ERROR},  // not closed
  };
  for (const row& c : rows) {
    SetUp();
    run_program(c.program, 400);
    EXPECT_TRUE(stopped_with(c.alarm)) << c.program << " stop " << pending_stop_code;
  }
}

// A polygon of n corners on a circle of radius 1 about (0, 0), entered from
// the centre; counter-clockwise unless clockwise.
std::string polygon_contour(int n, bool clockwise) {
  std::string s = "O02000\nG01";
  char line[64];
  for (int k = 0; k <= n; ++k) {
    const double a = (clockwise ? -1 : 1) * 2 * 3.14159265358979 * (k % n) / n;
    std::snprintf(line, sizeof line, " X%.4f Y%.4f\n", std::cos(a), std::sin(a));
    s += line;
  }
  return s + "M99\n";
}

TEST_F(Pocket, ContourOfFortyElementsFitsItsTable) {
  if constexpr (is_lathe) GTEST_SKIP() << "G150 pocketing is no LATHE code";
  // The lead-in and 39 sides: 40 elements read.
  load(pocket_program("G41 D1 G150 P2000 X0 Y0 Z-0.5 R0.1 Q1. I0.2 F10.", polygon_contour(39, false)));
  start(1);
  step(40);
  EXPECT_EQ(pocket_contour_count, 39);
  EXPECT_EQ(pocket_offset_total, 39);
  EXPECT_FALSE(stopped_with(ALARM_POCKET_DEFINITION_ERROR));
}

TEST_F(Pocket, OffsetContourThatOutgrowsItsTableIsRefused) {
  if constexpr (is_lathe) GTEST_SKIP() << "G150 pocketing is no LATHE code";
  // Clockwise with G41 every corner is an outside corner and gains a corner arc: 78 elements.
  set_setting(SETTING_CUTTER_COMPENSATION, 1);
  load(pocket_program("G41 D1 G150 P2000 X0 Y0 Z-0.5 R0.1 Q1. I0.2 F10.", polygon_contour(39, true)));
  start(1);
  step(40);
  EXPECT_TRUE(stopped_with(ALARM_POCKET_DEFINITION_ERROR));
  EXPECT_LE(pocket_offset_count, pocket_offset_size);
}

TEST_F(Pocket, ScanLineOfMoreThanTwentyCrossingsIsRefused) {
  if constexpr (is_lathe) GTEST_SKIP() << "G150 pocketing is no LATHE code";
  // A zigzag top edge: the line Y0.3 crosses it 22 times (no tool radius: the contour is its own offset).
  std::string contour = "O02000\nG01 X0. Y0.\nX2.2\n";
  char line[64];
  for (int k = 1; k <= 22; ++k) {
    std::snprintf(line, sizeof line, "X%.1f Y%.1f\n", 2.2 - 0.1 * k, k % 2 ? 0.4 : 0.2);
    contour += line;
  }
  contour += "X0. Y0.\nM99\n";
  run_program(pocket_program("G40 G150 P2000 X1.1 Y0.1 Z-0.5 R0.1 Q1. J0.1 F10.", contour), 200);
  EXPECT_TRUE(stopped_with(ALARM_POCKET_DEFINITION_ERROR));
}

TEST_F(Pocket, LinesAndArcsAboveTheMaximumFeedBecomeAlarmRecords) {
  pocket_offset_contour[0] = {3, 0, 20000, 10000, 10000, 0, 10000, 10000, 0};  // a counter-clockwise quarter
  block_word_values[letter_slot('F')] = 7000000;                                // 700 in/min, above 650
  axis_targets[AXIS_X] = 10000;
  axis_targets[AXIS_Y] = 10000;
  queue_pocket_move(0, 0, 20000, 0);
  const motion_block_rec& arc = motion_queue[0];
  EXPECT_EQ(arc.code, -ALARM_EXCEEDED_MAX_FEEDRATE);
  EXPECT_NE(arc.flags & BLOCK_SINGLE_BLOCK, 0);
  read_ahead_running = 1;
  reset_motion_queue();
  queue_pocket_line(30000, 10000);
  EXPECT_EQ(motion_queue[0].code, -ALARM_EXCEEDED_MAX_FEEDRATE);
}

// --- scan lines on an offset contour set by hand ---

struct ScanLines : Pocket {
  void set_contour(std::initializer_list<pocket_element_rec> elements) {
    pocket_offset_total = 0;
    for (const auto& e : elements) pocket_offset_contour[pocket_offset_total++] = e;
    int32_t d = 0;
    for (int16_t i = 0; i < pocket_offset_total; ++i) {
      auto& e = pocket_offset_contour[i];
      const auto& b = pocket_offset_contour[i == 0 ? pocket_offset_total - 1 : i - 1];
      e.start_x = b.end_x, e.start_y = b.end_y, e.distance = d;
      d += e.type == 1 ? hypot_int(e.end_x - e.start_x, e.end_y - e.start_y) : int32_t(std::lround(6.2831853 * e.radius));
      add_element_box(i);
    }
    pocket_perimeter = d;
    pocket_scan_x = pocket_box_max_x;
    pocket_scan_y = pocket_box_max_y;
    pocket_segment_count = 0;
    comp_side = 41;
  }
  static pocket_element_rec line(int32_t x, int32_t y) { return {1, x, y, 0, 0, 0, 0, 0, 0}; }
};

TEST_F(ScanLines, RectangleIsClearedByVerticalPassesFromTheRight) {
  set_contour({line(10000, 0), line(10000, 5000), line(0, 5000), line(0, 0)});
  pocket_step_over_x = 1000;
  for (int k = 1; k <= 3; ++k) {
    add_scan_line();
    ASSERT_EQ(pocket_segment_count, k);
    const pocket_segment_rec& s = pocket_segments[k - 1];
    EXPECT_EQ(s.a_x, 10000 - 1000 * k);
    EXPECT_EQ(s.b_x, 10000 - 1000 * k);
    EXPECT_EQ(s.a_y, 5000);
    EXPECT_EQ(s.b_y, 0);
  }
}

TEST_F(ScanLines, CornerOnTheScanLineGivesOneCrossing) {
  // A notch at the top with its corner at (0.5, 0.6); the first line X0.5 runs through it.
  set_contour({line(10000, 0), line(10000, 10000), line(5000, 6000), line(0, 10000), line(0, 0)});
  pocket_step_over_x = 5000;
  add_scan_line();
  ASSERT_EQ(pocket_segment_count, 1);
  EXPECT_EQ(pocket_segments[0].a_y, 6000);
  EXPECT_EQ(pocket_segments[0].b_y, 0);
}

TEST_F(ScanLines, CircleWithJIsClearedByHorizontalSegmentsFromTheTop) {
  set_contour({{3, 10000, 0, 0, 0, 0, 0, 10000, 0}});  // one full counter-clockwise circle about (0, 0)
  pocket_step_over_y = 5000;
  const int32_t want_y[3] = {5000, 0, -5000};
  const int32_t want_x[3] = {8660, 10000, 8660};
  for (int k = 0; k < 3; ++k) {
    add_scan_line();
    ASSERT_EQ(pocket_segment_count, k + 1);
    const pocket_segment_rec& s = pocket_segments[k];
    EXPECT_EQ(s.a_y, want_y[k]);
    EXPECT_EQ(s.a_x, want_x[k]);
    EXPECT_EQ(s.b_x, -want_x[k]);
  }
  add_scan_line();  // Y-1. is the bottom of the box: scanning is over
  EXPECT_EQ(pocket_segment_count, 3);
}

}  // namespace
