// The lathe's graphics run: plots on the segment ring (Z across, X up), the
// dog-leg rapid, the spindle rule of feed per revolution, arcs with their
// travel checks and the mends (a sub-pixel arc, a zero scale), the device
// and M blocks' messages and effects, the graphics-run word step and the
// GRAPHICS page's lathe forms (no Z-height view, the key-help states).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../interpreter/interpreter_support.h"
#include "../screen/pages_support.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/key_codes.h"
#include "executive/machine_keys.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_page.h"
#include "interpreter/dprnt.h"
#include "screen/screen_pass.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_tracking.h"
#include "transfer/dnc.h"
#include "emulator/keys.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/execution/machine_state_functions.h"
#include "lathe/interpreter/graphics_sim.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/graphics_plot.h"
#include "program/editor_menus.h"
#include "screen/draw_primitives.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// One inch is 10000 units, so 80000 counts an inch leave 8 counts a unit; a travel given as 20
// inches becomes 1600000 counts, or 200000 units, the figure the extent test expects.
constexpr int32_t counts_per_inch = 80000;  // 8 counts per unit of 0.0001 in

// A lathe of 10 inches of X (radius) and 20 inches of Z travel, inch units,
// on a fresh screen with the GRAPHICS view set up.
struct LatheGraphics : interpreter_test {
  // Parameters come first, then the unit scales, then the view, because the extents and the pixel
  // scales are wanted for this machine. Run state such as the hold, restart and spindle words is
  // put back too, so no test starts with what an earlier one left.
  void SetUp() override {
    interpreter_test::SetUp();
    pages_test::fresh_pages();
    set_setting(SETTING_DIMENSIONING, 0);
    // Six axes get the same ratio, so a distance in units means the same length on X, Y, Z and the
    // rotary axes.
    for (int16_t axis = 0; axis < 6; ++axis) set_axis_parameter(KIND_RATIO, axis, counts_per_inch);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_X, 10 * counts_per_inch);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Y, 4 * counts_per_inch);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, 20 * counts_per_inch);
    // Runs once the ratios and travels above are in place and before the graphics mode is entered,
    // so that the view is built with scales for 8 counts a unit.
    compute_axis_unit_scales();
    set_setting(SETTING_3D_GRAPHICS, 0);
    set_setting(LSETTING_GRAPH_X_ZERO_LOCATION, 0);
    set_setting(LSETTING_GRAPH_Z_ZERO_LOCATION, 0);
    current_display = DISPLAY_GRAPHICS;
    // Tests that give no start point rely on this zero: the first block then runs from X0 Z0, the
    // view's top-right corner.
    for (int32_t& p : graphics_positions) p = 0;
    enter_graphics_mode(1);
    spindle_running_flag.store(0);
    sub_spindle_running_direction = 0;
    set_active_spindle(1);
    hold_request.store(0);
    execution_state.store(0);
    restart_mode = 0;
    // -1 stands for no tool offset in effect; 0 and up are table indexes, offset 3 being index 2.
    active_offset_index_page = -1;
    unit_scale_view();
    // Comes last, because entering the mode and the repositioning above may plot; a test then
    // counts just the orders it caused itself.
    clear_graphics_ring();
  }
  void TearDown() override {
    // The spindle flag and the display number are globals that outlive the fixture, so they are
    // put back for tests of other fixtures that run in the same program.
    spindle_running_flag.store(0);
    current_display = 0;
  }

  // One world unit per pixel with the view's top-right corner at machine zero.
  static void unit_scale_view() {
    // The zoom setting holds a tenth of the view height. The division drops the last digit when
    // the pixel height is no multiple of ten, so the height itself is then stored directly to keep
    // exactly one unit per pixel.
    set_graphics_zoom_settings(view_pixel_height / 10, 0, 0, 0);
    graphics_view_height = view_pixel_height;
    setup_graphics_scales(0);
    // Repositioning makes the present position the last plotted point without drawing. Without it
    // the next plot would draw a line from a point worked out under the former scale.
    plot_path_segment(PLOT_REPOSITION);
    plot_inset_marker(PLOT_REPOSITION);
  }

  // Empties the whole ring and keeps the records of the wanted types. The others are lost, so a
  // second call for another type finds nothing; ask for several types in one call.
  static std::vector<graphics_segment_rec> take_all(std::initializer_list<int16_t> types) {
    std::vector<graphics_segment_rec> out;
    graphics_segment_rec s;
    while (take_graphics_segment(&s))
      for (int16_t t : types)
        if (s.type == t) out.push_back(s);
    return out;
  }
  // The record at the read index, cleared, as the executor hands it on.
  static motion_block_rec& record() {
    // The read index is not advanced, so each call returns and clears the same slot. Fields set
    // through an earlier call are gone after the next one; hold on to the reference to fill in
    // several fields.
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    r = motion_block_rec{};
    return r;
  }
  // Builds a straight move with X and Z programmed (kind 2) and the other axes left at kind 0.
  // Code 0 gives a rapid and 1 a feed; targets are machine positions in units, normally negative.
  static motion_block_rec& move(int16_t code, int32_t x, int32_t z) {
    motion_block_rec& r = record();
    r.code = code;
    r.kind[AXIS_X] = r.kind[AXIS_Z] = 2;
    r.target[AXIS_X] = x;
    r.target[AXIS_Z] = z;
    return r;
  }
  // The scale is in 128ths of a unit per pixel: at 128 a Z of -50 lies 50 pixels left of the right
  // edge, at 256 only 25. The division truncates toward zero.
  static int16_t column(int32_t z) { return int16_t(view_rect_table[1].x1 + z * 128 / lathe_graphics_scale[0]); }
  // X is subtracted because rows count downward: at a scale of 128, X-20 lies 20 rows below the
  // top edge.
  static int16_t row(int32_t x) { return int16_t(view_rect_table[1].y0 - x * 128 / lathe_graphics_scale[1]); }
  static std::string message() { return std::string(message_line_text); }
};

// --- plots ---

TEST_F(LatheGraphics, TheViewRunsZAcrossAndXUp) {
  // The extents are negative because travel runs from machine zero downward: 20 inches at 10000
  // units give -200000, 10 inches give -100000.
  EXPECT_EQ(graphics_extent_x, -200000) << "Z travel across";
  EXPECT_EQ(graphics_extent_y, -100000) << "X travel up";
  EXPECT_EQ(lathe_graphics_scale[1], 128) << "one unit per pixel up";
  int16_t col = 0, r = 0;
  // The arguments come as across then up, that is Z before X, the reverse of the usual axis order.
  ASSERT_TRUE(map_world_to_graphics_view(-50, -20, &col, &r));
  EXPECT_EQ(col, column(-50));
  EXPECT_EQ(r, row(-20));
}

TEST_F(LatheGraphics, ARapidIsADogLegOfEquallyFastAxes) {
  // From X0 Z0 to X-100 Z-500: a 45-degree leg to X-100 Z-100, then Z alone.
  move(0, -100, -500);
  // Carries out the record that move() left at the read index. The path is judged from the ring,
  // the end point from the simulated positions.
  simulate_motion_block();
  EXPECT_EQ(message(), "RAPID");
  const auto moves = take_all({PLOT_MOVE});
  ASSERT_GE(moves.size(), 2u);
  // The number of steps per leg is not fixed here, so the corner is searched for by its pixel. -1
  // means not found, and the assertion below stops the test before it could serve as an index.
  int16_t corner = -1;
  for (size_t i = 0; i < moves.size(); ++i)
    if (moves[i].x2 == column(-100) && moves[i].y2 == row(-100)) corner = int16_t(i);
  ASSERT_GE(corner, 0) << "the first leg ends at X-100 Z-100";
  // Left and down are opposite signs on the screen: at the corner the column has changed by -100
  // and the row by +100, so one is the negative of the other along the whole leg.
  for (int16_t i = 0; i <= corner; ++i)
    EXPECT_EQ(moves[i].x2 - column(0), -(moves[i].y2 - row(0))) << "45 degrees: " << i;
  for (size_t i = size_t(corner) + 1; i < moves.size(); ++i) EXPECT_EQ(moves[i].y2, row(-100)) << "Z alone: " << i;
  EXPECT_EQ(moves.back().x2, column(-500));
  EXPECT_EQ(graphics_positions[AXIS_X], -100);
  EXPECT_EQ(graphics_positions[AXIS_Z], -500);
}

TEST_F(LatheGraphics, PathSegmentsByType) {
  // Each row plots once from X-40 Z-60. With dx 0 the point is unchanged, and what is added then
  // depends on the plot type and on whether the spindle turns; with dx -30 X goes to -70.
  const struct { const char* what; int16_t type; int32_t dx; int16_t spindle; int16_t setting3; size_t added; } rows[] = {
      {"unchanged point adds nothing", PLOT_LINE, 0, 0, 0, 0},
      {"unchanged but the marker turns", PLOT_LINE, 0, 1, 0, 1},
      {"unchanged marker plot is shown", PLOT_MARKER, 0, 0, 0, 1},
      {"a moved point adds its line", PLOT_LINE, -30, 0, 0, 1},
      {"type 4 adds nothing", PLOT_NONE, -30, 0, 0, 0},
      {"reposition adds nothing", PLOT_REPOSITION, -30, 0, 0, 0},
  };
  for (const auto& c : rows) {
    graphics_positions[AXIS_X] = -40;
    graphics_positions[AXIS_Z] = -60;
    // Sets the last plotted point, so that dx alone decides whether the plot below sees a moved
    // point; the ring is cleared next to leave that plot's orders by themselves.
    plot_path_segment(PLOT_REPOSITION);
    clear_graphics_ring();
    spindle_running_flag.store(c.spindle);
    graphics_positions[AXIS_X] += c.dx;
    plot_path_segment(c.type);
    std::vector<graphics_segment_rec> all;
    graphics_segment_rec s;
    while (take_graphics_segment(&s)) all.push_back(s);
    // The ring is read without a type filter, so an extra order of another type would fail the
    // count as well.
    EXPECT_EQ(all.size(), c.added) << c.what;
  }
}

// X and Y are added for the vertical coordinate: the start is 0 + -10 = -10 and the end -30 + -10
// = -40. The start is expected to include Y even though it was plotted before the setting went on.
TEST_F(LatheGraphics, With3DGraphicsThePlottedXIncludesY) {
  graphics_positions[AXIS_Y] = -10;
  plot_path_segment(PLOT_REPOSITION);
  clear_graphics_ring();
  set_setting(SETTING_3D_GRAPHICS, 1);
  graphics_positions[AXIS_X] = -30;
  plot_path_segment(PLOT_LINE);
  const auto lines = take_all({PLOT_LINE});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].y1, row(-10));
  EXPECT_EQ(lines[0].y2, row(-40));
}

// Travel runs from 0 down to -200000 in Z and -40000 in Y. A position outside it goes to 0 and not
// to the nearer end: Z-300000 is below the range and still lands at the top. Y-100 is inside and
// stays.
TEST_F(LatheGraphics, AStartOutsideTheTravelStartsAtTheUpperBound) {
  graphics_positions[AXIS_X] = 500;      // above machine zero
  graphics_positions[AXIS_Z] = -300000;  // past the Z travel
  graphics_positions[AXIS_Y] = -100;     // inside
  check_graphics_start_position();
  EXPECT_EQ(graphics_positions[AXIS_X], 0);
  EXPECT_EQ(graphics_positions[AXIS_Z], 0);
  EXPECT_EQ(graphics_positions[AXIS_Y], -100);
}

TEST_F(LatheGraphics, AZeroScaleIsTakenAsOneAndAZeroHeightTakesTheFullView) {
  // Zero travel parameters: no view coordinate divides by zero.
  for (int16_t axis = 0; axis < 6; ++axis) set_axis_parameter(KIND_MAX_TRAVEL, axis, 0);
  // The height is zeroed by hand, past the setting, so that the screen set-up has to supply both
  // the scales and a usable height.
  graphics_view_height = 0;
  init_graphics_screen(0);
  for (int32_t s : lathe_graphics_scale) EXPECT_NE(s, 0);
  EXPECT_NE(graphics_view_height, 0) << "GRAPH SCALE 0 takes the full view";
  // The setting and the height must agree as one tenth and the whole, since the page reads the
  // height back as the setting times ten.
  EXPECT_EQ(get_setting(SETTING_GRAPH_SCALE), graphics_view_height / 10);
  graphics_positions[AXIS_Z] = -5;
  plot_path_segment(PLOT_LINE);
  EXPECT_EQ(view_point[0], -5 * 128 / lathe_graphics_scale[0]);
  // Scales forced to 0 count as 1.
  for (int32_t& sc : lathe_graphics_scale) sc = 0;
  // The scales are not worked out again between the zeroing and this plot, so the plot itself
  // meets the zero divisor: taken as 1 it gives -5 * 128 / 1 = -640.
  plot_path_segment(PLOT_LINE);
  EXPECT_EQ(view_point[0], -5 * 128);
}

TEST_F(LatheGraphics, TheTargetsAlreadyHoldTheToolOffsetSoThePlotAddsNothing) {
  // A block's targets are built with the tool's offset, so neither the offset in
  // effect nor the graph zero location shifts the plot a second time.
  set_setting(LSETTING_GRAPH_X_ZERO_LOCATION, 500);
  // Together with the X location and the tool terms, these are four different non-zero shifts;
  // adding one of them to the plot would show in the checks below.
  set_setting(LSETTING_GRAPH_Z_ZERO_LOCATION, -700);
  exec_tool_term[AXIS_X] = -1000;
  exec_tool_term[AXIS_Z] = -3000;
  const struct { const char* what; int16_t index; int32_t value; int16_t axis; } rows[] = {
      {"X with an offset in effect", 2, 1, AXIS_X},
      {"Z with an offset in effect", 2, 1, AXIS_Z},
      {"no offset in effect", -1, 1, AXIS_X},
      {"value 0", 2, 0, AXIS_Z},
      {"Y never", 2, 1, AXIS_Y},
  };
  // The rows vary the offset index, the value and the axis, and the answer is 0 throughout.
  for (const auto& c : rows) {
    active_offset_index_page = c.index;
    EXPECT_EQ(get_tool_axis_offset(c.axis, c.value), 0) << c.what;
  }
  // A move's simulated end is the block's own target.
  active_offset_index_page = 2;
  // The end must be X-4000 Z-6000 exactly. With the tool terms of -1000 and -3000 taken in again
  // it would miss both figures.
  move(1, -4000, -6000);
  simulate_motion_block();
  EXPECT_EQ(graphics_positions[AXIS_X], -4000);
  EXPECT_EQ(graphics_positions[AXIS_Z], -6000);
  exec_tool_term[AXIS_X] = exec_tool_term[AXIS_Z] = 0;
}

// --- feeds, arcs and the spindle rule ---

TEST_F(LatheGraphics, FeedPerRevolutionNeedsTheSpindleInUse) {
  // The first column picks the spindle whose direction counts: 1 the main spindle, 0 the
  // secondary. The other one's direction is set to mislead, as in the first row, where the
  // secondary turns. Either sign counts as turning.
  const struct { const char* what; int16_t main; int16_t main_dir; int16_t sub_dir; bool alarm; } rows[] = {
      {"main spindle stopped", 1, 0, 1, true},
      {"main spindle running", 1, 1, 0, false},
      {"after G14 the secondary decides: stopped", 0, 1, 0, true},
      {"after G14 the secondary decides: running", 0, 0, -1, false},
  };
  for (const auto& c : rows) {
    // An alarm from the row before would otherwise still be counted here, and its execution state
    // could end the block early.
    alarm_count = 0;
    execution_state.store(0);
    set_active_spindle(c.main);
    spindle_running_flag.store(c.main_dir);
    sub_spindle_running_direction = c.sub_dir;
    motion_block_rec& r = move(1, -10, -20);
    r.marks = MARK_FEED_PER_REV;
    // Blanks the line first: the second row leaves LINEAR there, and the third, which must stop
    // before that message, would otherwise fail on the old text.
    show_message("", 0);
    simulate_motion_block();
    if (c.alarm) {
      EXPECT_TRUE(alarm_posted(ALARM_SPINDLE_NOT_TURNING)) << c.what;
      EXPECT_NE(message(), "LINEAR") << c.what;
    } else {
      EXPECT_EQ(alarm_count, 0) << c.what;
      EXPECT_EQ(message(), "LINEAR") << c.what;
    }
  }
}

// A G18 arc record from the current point: centre offsets (Z, X), radius and path length in units.
motion_block_rec& arc(int16_t direction, int32_t end_x, int32_t end_z, int32_t ci, int32_t cj, int32_t radius,
                      int32_t length) {
  // Fills the slot at the read index. The letter field carries the direction here, not a class
  // letter. The centre is the start plus the offsets: from X-100 Z-100 with ci 0 and cj -200 it
  // lies at X-300 Z-100.
  motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
  r = motion_block_rec{};
  r.code = 2;
  r.letter = direction;
  r.kind[AXIS_Z] = 4;
  r.kind[AXIS_X] = 5;
  r.target[AXIS_X] = end_x;
  r.target[AXIS_Z] = end_z;
  r.centre_i = ci;
  r.centre_j = cj;
  r.radius = radius;
  r.length_2 = length;
  return r;
}

TEST_F(LatheGraphics, ArcsAreSteppedAndChecked) {
  // The quarter circle's length is 200 * pi / 2 = 314 units; in pieces of 8 that is about 39
  // lines, so at least 20 is a loose bound. The last row is a half circle about X-100 Z-300 with a
  // length of 628; its top reaches X+100, above the limit of 0.
  const struct { const char* what; int32_t x0, z0; int16_t dir; int32_t ex, ez, ci, cj, radius, length; int16_t alarm; size_t least; } rows[] = {
      // A quarter circle of radius 200 about X-300 Z-100: stepped in pieces of 8 pixels.
      {"a quarter circle", -100, -100, 3, -300, -300, 0, -200, 200, 314, 0, 20},
      {"radius 0 is not simulated", -100, -100, 3, -300, -300, 0, -200, 0, 314, 0, 0},
      // The arc swings above machine zero in X: alarm 316 ends the block.
      {"beyond the X travel", -100, -100, 3, -100, -500, -200, 0, 200, 628, ALARM_X_OVER_TRAVEL_RANGE, 0},
  };
  for (const auto& c : rows) {
    alarm_count = 0;
    graphics_positions[AXIS_X] = c.x0;
    graphics_positions[AXIS_Z] = c.z0;
    // Makes the row's start the last plotted point, so the first line of the arc does not begin
    // where the row before ended.
    plot_path_segment(PLOT_REPOSITION);
    clear_graphics_ring();
    arc(c.dir, c.ex, c.ez, c.ci, c.cj, c.radius, c.length);
    simulate_motion_block();
    const auto lines = take_all({PLOT_LINE});
    // For the travel alarm neither the lines nor the end position are checked, since the block
    // ends partway.
    if (c.alarm) {
      EXPECT_TRUE(alarm_posted(c.alarm)) << c.what;
      continue;
    }
    EXPECT_EQ(alarm_count, 0) << c.what;
    // With radius 0 the block is dropped whole: no lines, and the position stays at the start
    // instead of jumping to the end.
    if (c.radius == 0) {
      EXPECT_EQ(lines.size(), 0u) << c.what;
      EXPECT_EQ(graphics_positions[AXIS_X], c.x0) << c.what;
      continue;
    }
    EXPECT_GE(lines.size(), c.least) << c.what;
    EXPECT_EQ(lines.back().x2, column(c.ez)) << c.what;
    EXPECT_EQ(lines.back().y2, row(c.ex)) << c.what;
    EXPECT_EQ(graphics_positions[AXIS_X], c.ex) << c.what;
  }
}

TEST_F(LatheGraphics, AnArcBelowOnePixelIsNotSteppedButEndsAtOnce) {
  // A coarse zoom: 10000 units a pixel; the arc of radius 50 is less than a pixel.
  set_graphics_zoom_settings(view_pixel_height * 1000, 0, 0, 0);
  // The setting above is a tenth of this height. A radius of 50 units is 0.005 pixel at this zoom,
  // far too little to divide into steps.
  graphics_view_height = view_pixel_height * 10000;
  setup_graphics_scales(0);
  graphics_positions[AXIS_X] = -1000;
  graphics_positions[AXIS_Z] = -1000;
  plot_path_segment(PLOT_REPOSITION);
  clear_graphics_ring();
  arc(3, -1100, -1100, 0, -50, 50, 78);
  simulate_motion_block();
  EXPECT_EQ(alarm_count, 0);
  // Later blocks start from the simulated position, so it must reach the programmed end even
  // though nothing was stepped.
  EXPECT_EQ(graphics_positions[AXIS_X], -1100);
  EXPECT_EQ(graphics_positions[AXIS_Z], -1100);
}

// --- device and M blocks, the word step ---

TEST_F(LatheGraphics, DeviceBlocksNameThemselves) {
  // The codes 50 to 56 are passed straight to the routine; the record is merely cleared, so
  // nothing from the row before can play a part.
  const struct { int32_t code; const char* text; } rows[] = {
      {50, "TURRET IN"}, {51, "TURRET OUT"}, {52, "SPINDLE ORI"}, {53, "SEL HI GEAR"},
      {54, "SEL LOW GEAR"}, {55, "TOOL CLAMP"}, {56, "TOOL UNCLAMP"},
  };
  for (const auto& c : rows) {
    // Started anew for each row, because code 52 stops it and the rows after that would otherwise
    // find it already at 0.
    spindle_running_flag.store(1);
    record();
    describe_device_block(c.code);
    EXPECT_EQ(message(), c.text);
    EXPECT_EQ(spindle_running_flag.load(), c.code == 52 ? 0 : 1) << "only the orientation stops the spindle";
  }
}

TEST_F(LatheGraphics, StopsAndProgramEndByTheMBlock) {
  const struct { const char* what; int16_t code; int16_t m01; int16_t after_tc; const char* text; int16_t state; } rows[] = {
      {"M30", 30, 0, 0, "M30 FOUND", EXEC_PROGRAM_END_M30},
      {"M00", RUN_PROGRAM_STOP, 0, 0, "M00 FOUND", EXEC_PROGRAM_STOP},
      {"M01 with OPTIONAL STOP", RUN_PROGRAM_STOP, 1, 0, "M01 FOUND", EXEC_PROGRAM_STOP},
      {"M00 after a tool change", RUN_PROGRAM_STOP, 0, -1, "M00 AFTER TC", EXEC_PROGRAM_STOP},
      {"M02", RUN_PROGRAM_END_NO_REWIND, 0, 0, "M02 FOUND", EXEC_PROGRAM_END_M02},
  };
  for (const auto& c : rows) {
    execution_state.store(0);
    // This flag turns M00 FOUND into M01 FOUND, and the tool change word gives M00 AFTER TC. Both
    // must be 0 after the block, or the next stop would be announced under the wrong name.
    graphics_m01_flag = c.m01;
    stop_after_tool_change = c.after_tc;
    // Starts on the secondary spindle so that M30's return to the main one shows; the other rows
    // must leave it at 0.
    set_active_spindle(0);
    record().letter = 'M';
    describe_m_block(c.code);
    EXPECT_EQ(message(), c.text) << c.what;
    EXPECT_EQ(execution_state.load(), c.state) << c.what;
    EXPECT_EQ(graphics_m01_flag, 0) << c.what;
    EXPECT_EQ(stop_after_tool_change, 0) << c.what;
    EXPECT_EQ(active_spindle_main, c.code == 30 ? 1 : 0) << c.what << ": M30 returns to the main spindle";
  }
}

TEST_F(LatheGraphics, AMacroStopCommentFillsTheMessageLineAfterItsPrefix) {
  // The area is taken as rows of 80 characters, and the message goes to the eighth: bytes 560 to
  // 639. The filler shows whether a byte before or after it is touched.
  uint8_t* area = bbu_array<uint8_t>(bbu::message_area);
  std::memset(area, 'k', 700);  // 60 bytes beyond the 640 of the line must stay as they are
  // Uses the longest comment a block may hold, the case in which a copy would run past the end of
  // the row.
  const std::string comment(block_comment_limit, 'c');
  ASSERT_TRUE(store("M131 (" + comment + ")"));
  motion_block_rec& r = record();
  r.letter = 'M';
  // Points the record at the stored block, because the comment is taken from the program text and
  // is not carried in the record.
  r.memory_position = block_at;
  describe_m_block(RUN_MACRO_STOP);
  EXPECT_EQ(execution_state.load(), EXEC_PROGRAM_STOP);
  for (int i = 0; i < 560; ++i) ASSERT_EQ(area[i], 'k') << i;
  const std::string written(reinterpret_cast<const char*>(area) + 560, 80);
  EXPECT_EQ(written.substr(0, comment.size()), comment);
  // The rest of the row must be blanks and not the old filler, so a short comment leaves no tail
  // of an earlier message.
  for (size_t i = comment.size(); i < 80; ++i) EXPECT_EQ(written[i], ' ') << i;
  for (int i = 640; i < 700; ++i) EXPECT_EQ(area[i], 'k') << "beyond the line: " << i;
}

TEST_F(LatheGraphics, OutputBlocksNameTheOutputAndKeepTheSpindleWord) {
  record().letter = 'M';
  // The output number is in the high byte and its state in the low one: 65 * 256 + 1 = 16641 means
  // output 65 on.
  record().value = 65 * 256 + 1;  // spindle forward on
  describe_m_block(RUN_OUTPUT_BLOCK);
  EXPECT_EQ(spindle_running_flag.load(), 1);
  // Output 66 on makes the word -1, replacing the 1 left by the block before.
  record().value = 66 * 256 + 1;
  describe_m_block(RUN_OUTPUT_BLOCK);
  EXPECT_EQ(spindle_running_flag.load(), -1);
  // A low byte of 0 switches the output off and the word goes to 0, although output 66 was the
  // last one switched on.
  record().value = 65 * 256;
  describe_m_block(RUN_OUTPUT_BLOCK);
  EXPECT_EQ(spindle_running_flag.load(), 0);
}

TEST_F(LatheGraphics, TheWordStepByClassLetter) {
  const struct { const char* what; int16_t letter; int16_t code; int32_t value; int16_t restart; const char* text; } rows[] = {
      {"dwell", 'P', 0, 100, 0, "DWELL FOUND"},
      {"speed", 'S', 100, 500, 0, "SPEED COMD"},
      {"jog", 'J', 0, 0, 0, "JOG COMD"},
      {"an M block", 'M', 30, 0, 0, "M30 FOUND"},
      {"under the controller hold an M block is skipped", 'M', 30, 0, -2, ""},
  };
  for (const auto& c : rows) {
    // The last row expects no message at all, which can be told apart only if the text of the row
    // before is blanked first.
    show_message("", 0);
    execution_state.store(0);
    restart_mode = c.restart;
    motion_block_rec& r = record();
    r.letter = c.letter;
    r.code = c.code;
    r.value = c.value;
    // These blocks carry no axis move, so a position other than 0 must come through unchanged.
    graphics_positions[AXIS_X] = -77;
    run_graphics_word_step();
    EXPECT_EQ(message(), c.text) << c.what;
    EXPECT_EQ(graphics_positions[AXIS_X], -77) << c.what;
  }
  // The last row leaves -2 here, the hold under which M blocks are skipped; it is cleared before
  // the spindle-select blocks are run.
  restart_mode = 0;
  // The spindle-select block of G14 (0) and G15 (1) picks the spindle in use.
  for (int32_t v : {0, 1}) {
    motion_block_rec& r = record();
    r.letter = 'S';
    // Code 102 tells this block from the speed command above, which has the same letter S with
    // code 100. The value is the new spindle word itself.
    r.code = 102;
    r.value = v;
    run_graphics_word_step();
    EXPECT_EQ(active_spindle_main, v);
  }
}

// --- the page ---

TEST_F(LatheGraphics, TheReplaySkipsZViewOrders) {
  const view_rect_rec& r = view_rect_table[3];
  // The rectangle's corners are inclusive, hence the + 1 for width and height.
  const uint64_t before = pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  add_graphics_segment(GSEG_Z_TOOL, 40, 5, 0, 0);
  add_graphics_segment(GSEG_MARKER, 200, 150, 0, 0);
  replay_graphics_segments();
  EXPECT_EQ(pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1), before);
  // Equal indexes mean an empty ring. An order that is not drawn must still be taken, or it would
  // hold up those behind it.
  EXPECT_EQ(graphics_segment_ring.read_index, graphics_segment_ring.write_index) << "the order is taken all the same";
}

// The page as the display shows it.
struct LatheGraphicsPage : LatheGraphics {
  screen_window_rec* rec = nullptr;
  // Builds on the base set-up: the window is found, the page drawn, the view set to the full
  // travels, and then the page drawn again at that view. The assertion stops the set-up before a
  // null window could be used.
  void SetUp() override {
    LatheGraphics::SetUp();
    for (screen_window_rec& r : screen_window_table)
      if (r.desc == &window_desc_table[23]) rec = &r;
    ASSERT_NE(rec, nullptr);
    current_page = PAGE_GRAPHICS;
    graphics_page_draw(rec);
    init_graphics_view(1);  // the full view of the travels
    // The setting is a tenth of the height, so the height read back is a multiple of ten and
    // agrees with what the setting can hold.
    graphics_view_height = get_setting(SETTING_GRAPH_SCALE) * 10;
    redraw_graphics_page(rec, 1);
  }
  void press(int16_t key) { handle_graphics_key(rec, key, 0); }
  uint64_t screen() { return pages_test::region_hash(0, 0, 640, 480); }
};

TEST_F(LatheGraphicsPage, TheHelpLineKnowsStatesOneToTwelveOnly) {
  help_topic = 2;
  draw_graphics_help_line(&rec->window);
  // Hash of the screen with a known help text on it. The states that draw nothing must leave this
  // text standing, so the comparison holds from one state to the next without redrawing.
  const uint64_t zoom_line = screen();
  for (int16_t topic : {13, 14, 16, 20}) {
    help_topic = topic;
    draw_graphics_help_line(&rec->window);
    EXPECT_EQ(screen(), zoom_line) << "state " << topic << " draws nothing";
  }
  // The counter-check: a state that does draw must change the hash, which shows that the
  // comparison can notice a new text.
  help_topic = 12;
  draw_graphics_help_line(&rec->window);
  EXPECT_NE(screen(), zoom_line) << "state 12 draws its text";
}

TEST_F(LatheGraphicsPage, TheZoomBoxRunsInZAndX) {
  press(KFUN2);
  ASSERT_EQ(help_topic, HELP_TOPIC_ZOOM);
  // A copy, because the key presses change the box itself while the expected values are worked out
  // from where it began.
  const zoom_box_rec before = zoom_box;
  EXPECT_EQ(before.right, lathe_graphics_origin[0]) << "Z across";
  EXPECT_EQ(before.top, lathe_graphics_origin[1]) << "X up";
  press(KPDOWN);
  press(KPDOWN);
  press(KWRITE);
  // Each press moves all four edges in by one step, so two presses take 2 * 2 = 4 vertical steps
  // off the height, while the top and the right edge each move by 2.
  EXPECT_EQ(graphics_view_height, before.top - before.bottom - 4 * before.step_y);
  // The settings hold the corner with its sign reversed: a right edge at -500 is stored as 500.
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_X_OFFSET), -(before.right - 2 * before.step_x));
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_Y_OFFSET), -(before.top - 2 * before.step_y));
  EXPECT_EQ(lathe_graphics_origin[0], before.right - 2 * before.step_x);
  EXPECT_EQ(lathe_graphics_origin[1], before.top - 2 * before.step_y);
  EXPECT_EQ(help_topic, HELP_TOPIC_GRAPHICS);
}

TEST_F(LatheGraphicsPage, TheUncalledZoomRoutinesDrawAndToggleTheOption) {
  graphics_option_word = 0;
  const uint64_t before = screen();
  toggle_zoom_box_lathe();
  EXPECT_EQ(graphics_option_word, GRAPHICS_OPTION_ZOOM);
  toggle_zoom_box_lathe();
  EXPECT_EQ(graphics_option_word, 0);
  EXPECT_EQ(screen(), before) << "drawn twice, the box is gone";
  // Bit 0x1 is set beside the zoom option to show that drawing the inset's box clears the zoom bit
  // alone.
  graphics_option_word = GRAPHICS_OPTION_ZOOM | 0x1;
  draw_inset_zoom_box();
  EXPECT_EQ(graphics_option_word, 0x1);
}

TEST_F(LatheGraphics, TheKeyPollArmsNoHoldToRunKey) {
  // CYCLE START ends a hold of the graphics run; the lathe has no hold-to-run poll of setting 103.
  set_setting(SETTING_CYC_START_FH_SAME, 1);
  hold_to_run_armed = 0;
  // -1 stands for a hold in force. The start key must bring it to 0, and the poll must return 0,
  // since a non-zero answer breaks off a stepped move.
  hold_request.store(-1);
  clear_key_queue();
  post_key(KSTART, 0);
  EXPECT_EQ(handle_dnc_key(), 0);
  EXPECT_EQ(hold_request.load(), 0);
  EXPECT_EQ(hold_to_run_armed, 0);
  clear_key_queue();
  // The fixture's own set-up does not reset this setting, so it is put back here.
  set_setting(SETTING_CYC_START_FH_SAME, 0);
}


// --- the stepped move against its straightforward form ---

// The straight move as stepped before its per-move values were taken once:
// every axis, its view coordinate and the inset's scale worked out at every
// step through the public plots, the key check called at every step.
void stepped_move_reference(int16_t mode, const int32_t* target) {
  const motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
  // Clipping works in view order, Z across and X up, from the present position to the target.
  set_clip_line(graphics_positions[AXIS_Z], graphics_positions[AXIS_X], target[AXIS_Z], target[AXIS_X], 1);
  // A move with no part inside the view is not stepped: the position jumps to the target, the plot
  // point follows without an order, and the inset gets one line.
  if (!clip_line(1)) {
    set_graphics_position(target);
    plot_path_segment(PLOT_NONE);
    plot_inset_marker(PLOT_LINE);
    return;
  }
  int32_t from[6], distance[6];
  // An index into the order table, not an axis number. It marks the axis with the longest way; on
  // a tie the earlier one stays, because the comparison is strict.
  int16_t lead = 0;
  for (int16_t i = 0; i < graphics_axes; ++i) {
    const int16_t a = graphics_order_axis[i];
    from[a] = graphics_positions[a];
    distance[a] = target[a] - from[a];
    if (std::abs(distance[a]) > std::abs(distance[graphics_order_axis[lead]])) lead = i;
  }
  const int64_t total = std::abs(int64_t(distance[graphics_order_axis[lead]]));
  // Nothing moves, and the interpolation below would divide by this total.
  if (total == 0) {
    set_graphics_position(target);
    return;
  }
  // One step is a 32nd of the longest distance: 640 units give 20. The limit of half the graph
  // scale setting can make it smaller, and the floor of 1 keeps a 3-unit move, whose quotient is
  // 0, from standing still forever.
  int64_t step = total * 4 / 128;
  const int32_t limit = get_setting(SETTING_GRAPH_SCALE) >> 1;
  if (limit > 0 && step > limit) step = limit;
  if (step < 1) step = 1;
  const bool alternate = get_setting(SETTING_3D_GRAPHICS) != 0;
  int64_t done = 0;
  int32_t count = 0;
  for (;;) {
    // While held, the loop neither advances nor plots but goes on polling the keys, which is how
    // the start key can end the hold. A block marked against feed hold ignores it.
    const bool held = hold_request.load() != 0 && !(r.marks & MARK_NO_FEED_HOLD);
    if (!held) {
      done = std::min(done + step, total);
      for (int16_t a = 0; a < graphics_axes; ++a) {
        // Worked out from the start each time, so rounding does not add up. For X-40 to X-173 over
        // a longest way of 971, 30 done gives -133 * 30 / 971 = -4, so X-44. The product is taken
        // in 64 bits because two long distances overflow 32.
        graphics_positions[a] = from[a] + int32_t(int64_t(distance[a]) * done / total);
        if ((distance[a] > 0 && graphics_positions[a] > target[a]) || (distance[a] < 0 && graphics_positions[a] < target[a]))
          graphics_positions[a] = target[a];
      }
      // The inset comes before the path segment at each step; the two forms are compared order by
      // order, so this sequence is part of the result.
      plot_inset_marker(PLOT_LINE);
      ++count;
      int16_t type = mode == 1 ? PLOT_LINE : PLOT_MOVE;
      // With 3D graphics a rapid alternates its types to look dashed. The count is already 1 at
      // the first step, so odd steps are moves and even ones lines.
      if (mode != 1 && alternate) type = count % 2 ? PLOT_MOVE : PLOT_LINE;
      plot_path_segment(type);
    }
    // The key poll stands first, so it runs at every step, the last one included, before the other
    // conditions can cut it short.
    if (handle_dnc_key() != 0 || alarm_count != 0 || execution_state.load() == EXEC_ALARM_STOP || done >= total) break;
  }
  // Reached after an early break as well, so the position ends at the target whatever ended the
  // loop.
  set_graphics_position(target);
}

// What a stepped move leaves: the ring's orders and the plot words.
struct stepped_move_result {
  // The orders show what was drawn; the words below show where the next plot would start from.
  // Both must agree, or a difference would appear only in the block that follows.
  std::vector<graphics_segment_rec> orders;
  int32_t positions[6];
  int16_t view[6], last_view[6], marker, inset[2], last_inset[2];
};

stepped_move_result take_stepped_move_result() {
  stepped_move_result out{};
  // Empties the ring, so it can be taken once per run and leaves nothing for the next.
  graphics_segment_rec s;
  while (take_graphics_segment(&s)) out.orders.push_back(s);
  std::memcpy(out.positions, graphics_positions, sizeof out.positions);
  std::memcpy(out.view, view_point, sizeof out.view);
  std::memcpy(out.last_view, last_view_point, sizeof out.last_view);
  out.marker = tool_marker_index;
  std::memcpy(out.inset, inset_point, sizeof out.inset);
  std::memcpy(out.last_inset, last_inset_point, sizeof out.last_inset);
  return out;
}

TEST_F(LatheGraphics, AStraightMoveLeavesWhatTheStepByStepFormLeaves) {
  // Ends in lathe axis order X Y Z A B C.
  const struct {
    // The three_d, key and coarse columns choose the paths that differ: dashed rapids, a waiting
    // key, and a zoom at which positions do not divide evenly into pixels.
    const char* what;
    int16_t mode;
    int32_t start[6], end[6];
    int16_t spindle, three_d, key, coarse;
  } rows[] = {
      {"a Z feed", 1, {-40, 0, -60, 0, 0, 0}, {-40, 0, -700, 0, 0, 0}, 0, 0, 0, 0},
      {"an X feed outwards", 1, {-300, 0, -60, 0, 0, 0}, {-10, 0, -60, 0, 0, 0}, 1, 0, 0, 0},
      {"a taper feed, spindle reversed", 1, {-40, 0, -60, 0, 0, 0}, {-173, 0, -1031, 0, 0, 0}, -1, 0, 0, 0},
      {"a short feed", 1, {-40, 0, -60, 0, 0, 0}, {-43, 0, -61, 0, 0, 0}, 1, 0, 0, 0},
      {"a rapid dashed with 3D graphics, Y lifting", 0, {-40, -5, -60, 0, 0, 0}, {-240, -95, -360, 0, 0, 0}, 0, 1, 0, 0},
      {"a feed with C turning", 1, {-100, 0, -100, 0, 0, 3000}, {-50, 0, -900, 0, 0, -4500}, 1, 0, 0, 0},
      {"a coarse view: divisions with remainders", 1, {-1234, 0, -5678, 0, 0, 0}, {-54321, 0, -98765, 0, 0, 0}, 1, 0, 0, 1},
      {"a coarse view, a rapid beyond the view's top", 0, {-1000, 0, -2000, 0, 0, 0}, {70000, 0, -150000, 0, 0, 0}, 0, 0, 0, 1},
      {"a Z rapid with 3D graphics, Y standing", 0, {-40, -30, -60, 0, 0, 0}, {-40, -30, -900, 0, 0, 0}, 1, 1, 0, 0},
      {"a coarse view, an X feed, spindle stopped", 1, {-1234, 0, -5678, 0, 0, 0}, {-60000, 0, -5678, 0, 0, 0}, 0, 0, 0, 1},
      {"a key waiting (F3): every step worked out anew", 1, {-40, 0, -60, 0, 0, 0}, {-255, 0, -611, 0, 0, 0}, 1, 0, KFUN3, 0},
  };
  for (const auto& c : rows) {
    if (c.coarse) {
      // 37 units a pixel. Multiplying before dividing by 10 keeps the digits that 37 / 10 = 3
      // would lose.
      set_graphics_zoom_settings(view_pixel_height * 37 / 10, 0, 0, 0);
      graphics_view_height = view_pixel_height * 37;
      setup_graphics_scales(0);
      ASSERT_NE(lathe_graphics_scale[0], 128) << c.what;
    } else {
      // Needed in each fine row, because the row before may have left the coarse scale.
      unit_scale_view();
    }
    set_setting(SETTING_3D_GRAPHICS, c.three_d);
    spindle_running_flag.store(c.spindle);
    // The record's code stays 1 even for the rapids; the mode argument decides the plot type. The
    // record is there for its marks, which the reference reads for the feed hold.
    motion_block_rec& r = move(1, c.end[AXIS_X], c.end[AXIS_Z]);
    r.marks = 0;
    stepped_move_result results[2];
    // Run 0 is the reference and run 1 the routine under test. Both begin from the same position,
    // plot points, marker index, empty ring and key queue, so that a difference can come only from
    // the stepping.
    for (int16_t run = 0; run < 2; ++run) {
      set_graphics_position(c.start);
      plot_path_segment(PLOT_REPOSITION);
      plot_inset_marker(PLOT_REPOSITION);
      tool_marker_index = 5;
      clear_graphics_ring();
      clear_key_queue();
      // Posted again for each run, since the first run's polling may have used it up.
      if (c.key) post_key(c.key, 0);
      if (run == 0)
        stepped_move_reference(c.mode, c.end);
      else
        plot_simulated_move(c.mode, c.end);
      results[run] = take_stepped_move_result();
    }
    clear_key_queue();
    const stepped_move_result& want = results[0];
    const stepped_move_result& got = results[1];
    // Guards against a hollow pass: two empty rings would also be equal.
    EXPECT_GT(want.orders.size(), 2u) << c.what;
    // Stops the test on unequal counts, because the loop below indexes both lists by the
    // reference's size.
    ASSERT_EQ(got.orders.size(), want.orders.size()) << c.what;
    for (size_t i = 0; i < want.orders.size(); ++i) {
      const graphics_segment_rec& a = want.orders[i];
      const graphics_segment_rec& b = got.orders[i];
      EXPECT_TRUE(a.type == b.type && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2)
          << c.what << ": order " << i;
    }
    EXPECT_EQ(std::memcmp(got.positions, want.positions, sizeof want.positions), 0) << c.what;
    EXPECT_EQ(std::memcmp(got.view, want.view, sizeof want.view), 0) << c.what;
    EXPECT_EQ(std::memcmp(got.last_view, want.last_view, sizeof want.last_view), 0) << c.what;
    EXPECT_EQ(got.marker, want.marker) << c.what;
    EXPECT_EQ(std::memcmp(got.inset, want.inset, sizeof want.inset), 0) << c.what;
    EXPECT_EQ(std::memcmp(got.last_inset, want.last_inset, sizeof want.last_inset), 0) << c.what;
  }
  set_setting(SETTING_3D_GRAPHICS, 0);
}

TEST_F(LatheGraphics, TheInsetRoundingIsTheLibrarysRounding) {
  // Chosen where adding a half and truncating goes wrong: 0.49999999999999994 + 0.5 rounds up to
  // 1.0, and 4503599627370497.0 + 0.5 has no exact double and becomes ...498. Others lie just past
  // the 32-bit range, at exact halves of both signs, or where a double has no fraction left.
  const double values[] = {0.0, -0.0, 0.25, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                           -0.49999999999999994, 0.5000000000000001, 1234.4999999999998, -1234.5, 99999.5,
                           -99999.50000000001, 4503599627370495.5, -4503599627370495.5, 4503599627370497.0,
                           9007199254740993.0, -1e15 - 0.5, 2147483647.5, -2147483648.5, 1e18, -1e18};
  for (double v : values) EXPECT_EQ(round_half_away(v), std::lround(v)) << v;
  // Quotients as the inset forms them: positions over units a pixel.
  const double pers[] = {1.0, 3.0, 7.5, 128.0 / 3.0, 0.1, 1234.567};
  // A stride of 97 gives 2062 positions for each divisor, on both sides of zero, with remainders
  // that keep changing.
  for (double per : pers)
    for (int32_t pos = -100000; pos <= 100000; pos += 97) {
      const double v = pos / per;
      EXPECT_EQ(round_half_away(v), std::lround(v)) << pos << " / " << per;
    }
}

}  // namespace
