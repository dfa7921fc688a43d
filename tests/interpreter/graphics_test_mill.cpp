// The tool-path graphics: the view geometry (extents, scales, origin from the
// zoom settings, status window), the segment ring and its replay, the
// simulation of moves and words as the drawing orders and positions they
// leave, and the GRAPHICS page's keys (the MILL's; the LATHE's are in
// tests/lathe/graphics_sim_test_lathe.cpp).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <vector>

#include "../screen/pages_support.h"
#include "interpreter_support.h"
#include "executive/key_codes.h"
#include "executive/power_up.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "executive/spindle.h"
#include "executive/cycle_state.h"
#include "executive/units.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/graphics_page.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/macro_variables.h"
#include "program/editor_menus.h"
#include "screen/draw_primitives.h"
#include "screen/frame_buffer_driver.h"
#include "transfer/dnc.h"
#include "emulator/keys.h"

namespace {

// Axis parameters and arc lengths are set in counts, while graphics positions, targets and extents
// are in units, so expected values differ from their inputs by 8: 30 inches of X is 2400000 counts
// and appears as an extent of 300000 units.
constexpr int32_t counts_per_inch = 80000;  // 8 counts per unit of 0.0001 in

// A mill of 30 x 16 x 20 inches of travel in inch units, on a fresh screen.
struct graphics_test : interpreter_test {
  // The order matters: ratios and travels go in before the unit scales are computed from them, and
  // graphics mode is entered once both are there. The ring is cleared last, so a test that counts
  // orders starts from an empty ring whatever entering the mode queued.
  void SetUp() override {
    interpreter_test::SetUp();
    pages_test::fresh_pages();
    set_setting(SETTING_DIMENSIONING, 0);
    for (int16_t axis : {AXIS_X, AXIS_Y, AXIS_Z}) set_axis_parameter(KIND_RATIO, axis, counts_per_inch);
    for (int16_t axis : {AXIS_A, AXIS_B}) set_axis_parameter(KIND_RATIO, axis, 1000);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_X, 30 * counts_per_inch);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Y, 16 * counts_per_inch);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, 20 * counts_per_inch);
    compute_axis_unit_scales();
    current_display = DISPLAY_GRAPHICS;
    enter_graphics_mode(1);
    clear_graphics_ring();
  }

  // One world unit per pixel with the view's top-right corner at machine zero.
  static void unit_scale_view() {
    // The height is assigned again after the zoom call because the scale setting holds only a
    // tenth of it: a height not divisible by ten would lose its last digit if it were taken back
    // from the setting. The scales must see the exact pixel height, since that is what makes a
    // scale of 128, one unit a pixel. The two plots at the end take the current positions as the
    // starting points, so set the positions before calling this.
    graphics_view_height = view_pixel_height;
    set_graphics_zoom_settings(view_pixel_height / 10, 0, 0, 0);
    graphics_view_height = view_pixel_height;
    setup_graphics_scales(0);
    plot_path_segment(0);
    plot_inset_segment(0);
  }

  // Empties the ring as it reads, so a second call returns only what was queued in between. Tests
  // that need two views of the same orders keep the returned vector and filter it.
  static std::vector<graphics_segment_rec> take_all() {
    std::vector<graphics_segment_rec> out;
    graphics_segment_rec s;
    while (take_graphics_segment(&s)) out.push_back(s);
    return out;
  }
  // Keeps the orders in ring order, which the step-by-step checks rely on. The types given must
  // differ from each other, because an order is pushed once for each match.
  static std::vector<graphics_segment_rec> of_types(const std::vector<graphics_segment_rec>& all,
                                                    std::initializer_list<int16_t> types) {
    std::vector<graphics_segment_rec> out;
    for (const auto& s : all)
      for (int16_t t : types)
        if (s.type == t) out.push_back(s);
    return out;
  }
  // The record at the read index, cleared, as the executor hands it on.
  static motion_block_rec& record() {
    // The simulation takes no argument and works on this queue slot, so the reference is filled in
    // place. Clearing it keeps the fields of an earlier block, such as an arc's radius or an axis
    // kind, out of the next one. The read index does not move, so a second call wipes the record
    // the first one returned.
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    r = motion_block_rec{};
    return r;
  }
  // Kind 2 marks an axis as having a target of its own. Without with_z the Z kind stays 0 from the
  // cleared record and the z argument is ignored. Targets are in units, not counts.
  static void move_to(int16_t code, int32_t x, int32_t y, int32_t z, bool with_z = false) {
    motion_block_rec& r = record();
    r.code = code;
    r.kind[AXIS_X] = r.kind[AXIS_Y] = 2;
    r.target[AXIS_X] = x;
    r.target[AXIS_Y] = y;
    if (with_z) {
      r.kind[AXIS_Z] = 2;
      r.target[AXIS_Z] = z;
    }
    simulate_motion_block();
  }
  // Holds only while the view's top-right corner is at machine zero, as unit_scale_view leaves it.
  // At a scale of 128, X -5 lands five pixels left of x1. Y is subtracted because screen rows grow
  // downward, so Y -5 lands five rows below y0.
  static int16_t pixel_x(int32_t x) { return int16_t(view_rect_table[1].x1 + x * 128 / graphics_scale[AXIS_X]); }
  static int16_t pixel_y(int32_t y) { return int16_t(view_rect_table[1].y0 - y * 128 / graphics_scale[AXIS_Y]); }
};

// --- view geometry ---

TEST_F(graphics_test, ZoomSettingsPutTheirCornerAtTheViewsTopRight) {
  // The offsets are the corner's position with the sign turned, so 1000 and 2000 put the corner at
  // X -1000, Y -2000. The scale setting of 500 stands for a height of 5000 units.
  set_graphics_zoom_settings(500, 1000, 2000, 0);
  graphics_view_height = get_setting(SETTING_GRAPH_SCALE) * 10;
  setup_graphics_scales(0);
  int16_t x = 0, y = 0;
  ASSERT_TRUE(map_world_to_graphics_view(-1000, -2000, &x, &y));
  EXPECT_EQ(x, view_rect_table[1].x1);
  EXPECT_EQ(y, view_rect_table[1].y0);
  // The shift by 7 divides by the 128 of the scale, turning pixels into units. One scale serves
  // both directions here, so the width follows from the Y scale, and a zoom step is a twentieth of
  // the view either way.
  EXPECT_EQ(graphics_view_width, (view_pixel_width * graphics_scale[AXIS_Y]) >> 7);
  EXPECT_EQ(zoom_box.step_x, graphics_view_width / 20);
  EXPECT_EQ(zoom_box.step_y, graphics_view_height / 20);
}

TEST_F(graphics_test, FullViewShowsTheWholeTravelThatBindsTheFit) {
  // 30 x 16 inches in a window wider than the table's aspect? The fit shows all of the binding axis.
  EXPECT_EQ(graphics_extent_x, -300000);
  EXPECT_EQ(graphics_extent_y, -160000);
  // The travel's aspect is 300000 / 160000 = 1.875. A window at least that wide is limited by its
  // height, so exactly 160000 units fit from top to bottom; a narrower one is limited by its width
  // and shows exactly 300000 across. Only the limiting direction has an exact value, hence the two
  // branches.
  const double window = double(view_pixel_width) / view_pixel_height;
  if (window >= 300000.0 / 160000.0)
    EXPECT_EQ(graphics_view_height, 160000);
  else
    EXPECT_EQ(graphics_view_width, 300000);
  EXPECT_EQ(get_setting(SETTING_GRAPH_SCALE), graphics_view_height / 10);
}

TEST_F(graphics_test, ZViewCoversTheTravelAndTheToolChangeOffset) {
  // Both parameters are in counts: 200000 units of travel and 40000 of tool change offset add up
  // to the depth of 240000.
  set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, 200000 * 8);
  set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 40000 * 8);
  init_graphics_view(0);
  setup_graphics_scales(0);
  EXPECT_EQ(graphics_view_depth, 240000);
}

TEST_F(graphics_test, StatusWindowLinesCountItsAxes) {
  view_rect_table[4].flags |= VIEW_RECT_STATUS;
  // A has no switches set and so stays enabled, B is disabled and no auxiliary axis is numbered,
  // which gives 8 lines. The 112 pixel rows between the window's top and the view's foot come to
  // 14 for each line.
  set_axis_parameter(KIND_SWITCHES, AXIS_A, 0);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_DISABLED);
  set_setting(SETTING_AUX_AXIS_NUMBER, 0);
  EXPECT_EQ(count_graphics_status_lines(), 8);
  setup_graphics_scales(0);
  EXPECT_EQ(view_rect_table[1].y1 - view_rect_table[4].y0, 112);
}

TEST_F(graphics_test, ATravelOfAHundredUnitsOrLessGivesThePositiveExtent) {
  // 800 counts are 100 units, the largest travel that keeps its plus sign. Longer travels give a
  // negative extent, as the -300000 of the full view shows.
  set_axis_parameter(KIND_MAX_TRAVEL, AXIS_X, 100 * 8);
  compute_travel_extents();
  EXPECT_EQ(graphics_extent_x, 100);
}

// --- segment ring ---

TEST_F(graphics_test, ReplayDrawsInOrderAndEmptiesTheRing) {
  add_graphics_segment(GSEG_MARKER, 100, 100, 0, 0);
  add_graphics_segment(GSEG_LINE, 100, 100, 150, 120);
  add_graphics_segment(GSEG_DRILL_POINT, 150, 120, 0, 0);
  const auto all = take_all();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].type, GSEG_MARKER);
  EXPECT_EQ(all[1].type, GSEG_LINE);
  EXPECT_EQ(all[2].type, GSEG_DRILL_POINT);
  // The earlier orders have already been taken out, so this one sits further along the ring. The
  // replay must bring the read index up to the write index and also mark the slots empty, which is
  // why both are checked.
  add_graphics_segment(GSEG_LINE, 10, 40, 50, 60);
  replay_graphics_segments();
  EXPECT_EQ(graphics_segment_ring.read_index, graphics_segment_ring.write_index);
  for (const auto& s : graphics_segment_ring.slots) ASSERT_EQ(s.type, GSEG_EMPTY);
}

TEST_F(graphics_test, TheWriterLappingTheReaderOverwritesTheOldestOrder) {
  // Exactly one ring's worth of orders brings the write index back to 0 with the reader still
  // there. The next order replaces the first move in slot 0, so the reader gets the newest order
  // first: x1 is 7, where the lost move had 0.
  for (int i = 0; i < graphics_ring_size; ++i) add_graphics_segment(GSEG_MOVE, int16_t(i % 100), 0, 0, 0);
  EXPECT_EQ(graphics_segment_ring.write_index, 0);
  add_graphics_segment(GSEG_LINE, 7, 7, 8, 8);
  EXPECT_EQ(graphics_segment_ring.slots[0].type, GSEG_LINE);
  EXPECT_EQ(graphics_segment_ring.write_index, 1);
  graphics_segment_rec s;
  ASSERT_TRUE(take_graphics_segment(&s));
  EXPECT_EQ(s.x1, 7);
}

TEST_F(graphics_test, AMarkerDrawnTwiceRestoresThePixels) {
  // A marker toggles its pixels, so the same order again erases it. Each order is replayed on its
  // own so that the picture can be seen in between. The rectangle's corners are inclusive, hence
  // the + 1 in width and height.
  const view_rect_rec& r = view_rect_table[1];
  const uint64_t before = pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  add_graphics_segment(GSEG_MARKER, 200, 150, 0, 0);
  replay_graphics_segments();
  EXPECT_NE(pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1), before);
  add_graphics_segment(GSEG_MARKER, 200, 150, 0, 0);
  replay_graphics_segments();
  EXPECT_EQ(pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1), before);
}

TEST_F(graphics_test, AToolPictureOrderWithEqualOldAndNewLeavesThePicture) {
  const view_rect_rec& r = view_rect_table[3];
  // The picture is drawn directly, without an order, so that it is on the screen before the
  // replay. A tool order carries the old depth and phase in x1, y1 and the new ones in x2, y2;
  // with the two equal, the picture must neither be erased nor toggled away.
  draw_z_view_tool(40, 5);
  const uint64_t drawn = pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  add_graphics_segment(GSEG_Z_TOOL, 40, 5, 40, 5);
  replay_graphics_segments();
  EXPECT_EQ(pages_test::region_hash(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1), drawn);
}

// A replay erases the picture the last order drew and draws the next one; the
// picture drawn at a step's end and erased at the next step's start is one
// pass there. The pixels, the work-zero row and the drawing colour are what
// the pictures drawn one by one leave: at every depth from the face to past
// the view's foot, phases through a flute's spacing, the work-zero line
// inside the view and clamped above and below it, with and without a cycle
// running, over a background of the toggle colours and others.
TEST_F(graphics_test, ToolPicturesErasedInTheReplayPaintWhatTheyPaintOneByOne) {
  struct picture_case {
    int16_t depth, phase;     // of the picture drawn twice; the others differ
    int32_t zero_offset;      // work offset in Z, view rows x scale / 128
    int16_t running;
  };
  const view_rect_rec& r = view_rect_table[3];
  const int32_t scale = graphics_scale[AXIS_Z];
  const picture_case cases[] = {
      {0, 0, 40, 1},    {3, 2, 40, 1},    {12, 5, 40, 0},  {25, 11, 40, 1},   {40, 7, 2, 1},
      {60, 0, -500, 1}, {90, 3, 5000, 1}, {140, 9, 60, 1}, {141, 1, 60, 0},   {200, 4, 30, 1},
  };
  // Three of these are also set as colours in start, so the pictures pass over pixels that already
  // have a drawing colour. The pattern changes colour from each pixel to the next, which makes a
  // shifted or missing pixel show up.
  const uint8_t colours[4] = {0x42, 0xFF, 0x07, 0x39};
  // Both runs of a case must begin from the same state, so everything the drawing reads or leaves
  // behind is set again: both pixel buffers, the colours, the work offset, the cycle flag and the
  // remembered work-zero row. The row is reset before the first picture is drawn, or the line of
  // the previous run would still count as being on the screen.
  auto start = [&](const picture_case& c) {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        frame_buffer[y * 1024 + x] = frame_buffer_shadow[y * 1024 + x] = colours[(x * 7 + y * 3) % 4];
    set_colour(0x42);
    set_foreground_only(0x07);  // the drawing colour differs from the foreground until a picture is drawn
    current_graphics_driver->drawing_colour = 0x39;
    work_offsets_in_effect[AXIS_Z] = graphics_origin[AXIS_Z] + c.zero_offset * scale / 128;
    cycle_running = c.running;
    reset_work_zero_line();
    draw_z_view_tool(int16_t(c.depth + 5), int16_t(c.phase + 1));  // the picture the replay starts by erasing
  };
  for (const picture_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " phase " << c.phase << " zero " << c.zero_offset
                                    << (c.running ? " running" : ""));
    start(c);
    // Repeating a picture erases it, so the four calls read: erase the starting picture, draw the
    // next, erase it, draw the last. The two orders queued below describe the same sequence, with
    // the new picture of the first being the old picture of the second.
    draw_z_view_tool(int16_t(c.depth + 5), int16_t(c.phase + 1));
    draw_z_view_tool(c.depth, c.phase);
    draw_z_view_tool(c.depth, c.phase);
    draw_z_view_tool(int16_t(c.depth + 1), int16_t(c.phase + 3));
    const std::vector<uint8_t> expected(frame_buffer, frame_buffer + 1024 * 768);
    const int16_t expected_row = work_zero_line_row;
    const uint8_t expected_colour = current_graphics_driver->drawing_colour;
    start(c);
    add_graphics_segment(GSEG_Z_TOOL, int16_t(c.depth + 5), int16_t(c.phase + 1), c.depth, c.phase);
    add_graphics_segment(GSEG_Z_TOOL, c.depth, c.phase, int16_t(c.depth + 1), int16_t(c.phase + 3));
    replay_graphics_segments();
    // The shadow is held against the same expected pixels as the visible buffer, so the replay has
    // to keep the two alike.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow));
    EXPECT_EQ(work_zero_line_row, expected_row);
    EXPECT_EQ(current_graphics_driver->drawing_colour, expected_colour);
  }
  // The flag is global and would otherwise carry the last case's value into later tests.
  cycle_running = 0;
}

// --- simulation ---

TEST_F(graphics_test, ARapidIsDrawnAsLegsOfEquallyFastAxes) {
  unit_scale_view();
  set_setting(SETTING_GRAPHICS_RAPID_PATH, 1);
  // Both axes run at the same speed until Y arrives at -5, then X goes on alone to -10. The path
  // therefore bends at X -5, Y -5, and the loop below looks for that corner and checks the points
  // on each side of it.
  move_to(0, -10, -5, 0);
  EXPECT_EQ(graphics_positions[AXIS_X], -10);
  EXPECT_EQ(graphics_positions[AXIS_Y], -5);
  const auto path = of_types(take_all(), {GSEG_MOVE, GSEG_LINE});
  ASSERT_FALSE(path.empty());
  bool corner = false;
  for (const auto& s : path) {
    if (s.x2 == pixel_x(-5) && s.y2 == pixel_y(-5)) corner = true;
    // Beyond X -5 only X moves: the second leg.
    if (s.x2 < pixel_x(-5)) { EXPECT_EQ(s.y2, pixel_y(-5)); }
    // On the first leg both axes move alike.
    if (s.x2 > pixel_x(-5)) { EXPECT_EQ(s.x2 - view_rect_table[1].x1, view_rect_table[1].y0 - s.y2); }
  }
  EXPECT_TRUE(corner);
  EXPECT_EQ(path.back().x2, pixel_x(-10));
}

TEST_F(graphics_test, RapidsMoveTheMarkerOrDrawEverySecondStepBySetting4) {
  struct row {
    int32_t setting4;
    std::vector<int16_t> types;
  };
  for (const row& c : {row{0, {GSEG_MOVE, GSEG_MOVE, GSEG_MOVE}}, row{1, {GSEG_MOVE, GSEG_LINE, GSEG_MOVE}}}) {
    // The positions go back to zero before unit_scale_view, which takes them as the starting point
    // of the plot; otherwise the second row would start at X -12 and have no way to go. The ring
    // is cleared afterwards so that the set-up plots are not counted as steps.
    graphics_positions[AXIS_X] = graphics_positions[AXIS_Y] = 0;
    unit_scale_view();
    clear_graphics_ring();
    set_setting(SETTING_GRAPHICS_RAPID_PATH, c.setting4);
    move_to(0, -12, 0, 0);  // three steps of 4 units
    const auto path = of_types(take_all(), {GSEG_MOVE, GSEG_LINE});
    ASSERT_EQ(path.size(), c.types.size()) << c.setting4;
    for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(path[i].type, c.types[i]) << c.setting4 << " step " << i;
  }
}

TEST_F(graphics_test, AZOnlyFeedAddsADrillCrossWithoutThreeDimensions) {
  struct row {
    int32_t setting3, setting5;
    size_t crosses;
  };
  // A cross needs three-dimensional graphics off and the drill point setting on, so only the first
  // row gives one. Z returns to 0 in each row because a move to the depth already reached has zero
  // length and would plot nothing.
  for (const row& c : {row{0, 1, 1}, row{1, 1, 0}, row{0, 0, 0}}) {
    graphics_positions[AXIS_Z] = 0;
    unit_scale_view();
    clear_graphics_ring();
    set_setting(SETTING_3D_GRAPHICS, c.setting3);
    set_setting(SETTING_GRAPHICS_DRILL_POINT, c.setting5);
    motion_block_rec& r = record();
    r.code = 1;
    r.kind[AXIS_Z] = 2;
    r.target[AXIS_Z] = -5000;
    simulate_motion_block();
    EXPECT_EQ(of_types(take_all(), {GSEG_DRILL_POINT}).size(), c.crosses) << c.setting3 << c.setting5;
    EXPECT_EQ(graphics_positions[AXIS_Z], -5000);
  }
}

TEST_F(graphics_test, ARigidTapGoesDownAndBackWithTheToolTurningBack) {
  unit_scale_view();
  // The tap starts at Z -1000 and must end there again, although its target is -30000. The spindle
  // direction is turned for the way up and has to be back at 1 afterwards.
  graphics_positions[AXIS_Z] = -1000;
  spindle_direction = 1;
  motion_block_rec& r = record();
  r.code = 17;
  r.kind[AXIS_Z] = 2;
  r.target[AXIS_Z] = -30000;
  simulate_motion_block();
  EXPECT_EQ(graphics_positions[AXIS_Z], -1000);
  EXPECT_EQ(spindle_direction, 1);
  const auto pictures = of_types(take_all(), {GSEG_Z_TOOL});
  ASSERT_GT(pictures.size(), 2u);
  // Down: the phase steps forward; up: backward.
  EXPECT_EQ((pictures.front().y2 - pictures.front().y1 + 12) % 12, 1);
  EXPECT_EQ((pictures.back().y2 - pictures.back().y1 + 12) % 12, 11);
  // The end position alone would also fit a tap that never moved, so the greatest depth drawn is
  // compared with the last one to show that the tool went down and came back.
  int16_t deepest = 0;
  for (const auto& p : pictures) deepest = std::max(deepest, p.x2);
  EXPECT_GT(deepest, pictures.back().x2);
}

TEST_F(graphics_test, AZeroLengthMovePlotsNothing) {
  unit_scale_view();
  // Plotting once at X -20 makes it the last plotted point; the clear then drops what that queued.
  // The move to the same point must add nothing at all, not even a tool picture.
  graphics_positions[AXIS_X] = -20;
  plot_path_segment(0);
  clear_graphics_ring();
  move_to(1, -20, 0, 0);
  EXPECT_TRUE(take_all().empty());
  EXPECT_EQ(graphics_positions[AXIS_X], -20);
}

TEST_F(graphics_test, AMoveWhollyOutsideTheViewSnapsAtOnce) {
  unit_scale_view();
  // At one unit a pixel the view reaches only as far below machine zero as it has pixels, so both
  // the start and the end lie far outside it. The position must still arrive at the target, though
  // no path, marker or tool picture is queued on the way.
  graphics_positions[AXIS_X] = -5000;
  graphics_positions[AXIS_Y] = -5000;
  plot_path_segment(0);
  clear_graphics_ring();
  move_to(1, -9000, -7000, 0);
  EXPECT_EQ(graphics_positions[AXIS_X], -9000);
  EXPECT_EQ(graphics_positions[AXIS_Y], -7000);
  EXPECT_TRUE(of_types(take_all(), {GSEG_MOVE, GSEG_LINE, GSEG_MARKER, GSEG_Z_TOOL}).empty());
}

TEST_F(graphics_test, AnArcShorterThanEightPixelsIsSteppedInEightPieces) {
  unit_scale_view();
  motion_block_rec& r = record();
  r.code = 2;
  r.kind[AXIS_X] = 4;
  r.kind[AXIS_Y] = 5;
  r.target[AXIS_X] = -7;
  r.target[AXIS_Y] = -3;
  r.radius = 10;
  // The centre offsets, the radius and the arc length are in counts, unlike the targets. With cos
  // equal to value the scaled radius stays 10 x 64 / 64 = 10, so the arc is stepped and not just
  // snapped to its end.
  r.centre_i = -10;
  r.centre_j = 0;
  r.value = 64;  // 8 units of arc, in counts
  r.cos = 64;
  r.sin = 0;
  simulate_motion_block();
  // Eight steps and the snap to the end point, each with its tool picture.
  EXPECT_EQ(of_types(take_all(), {GSEG_Z_TOOL}).size(), 9u);
  EXPECT_EQ(graphics_positions[AXIS_X], -7);
  EXPECT_EQ(graphics_positions[AXIS_Y], -3);
}

TEST_F(graphics_test, AnArcWhoseScaledRadiusIsZeroSnapsToItsEnd) {
  // Mended: the sweep would divide by a zero radius.
  unit_scale_view();
  motion_block_rec& r = record();
  r.code = 2;
  r.kind[AXIS_X] = 4;
  r.kind[AXIS_Y] = 5;
  r.target[AXIS_X] = -40;
  r.target[AXIS_Y] = -20;
  r.radius = 1;
  r.value = 1000;
  r.cos = 8;  // scaled radius 1 x 8 / 1000 = 0
  // Floating-point exception flags stay set until cleared, so one raised by earlier work would
  // fail the check below.
  std::feclearexcept(FE_ALL_EXCEPT);
  simulate_motion_block();
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  // Not stepped: only the snap to the end point is plotted.
  EXPECT_EQ(of_types(take_all(), {GSEG_Z_TOOL}).size(), 1u);
  EXPECT_EQ(graphics_positions[AXIS_X], -40);
  EXPECT_EQ(graphics_positions[AXIS_Y], -20);
}

TEST_F(graphics_test, ToolClampLowersAndUnclampRaisesTheZTarget) {
  // The offset is in counts, so the clamp takes 8000 / 8 = 1000 units off the target and the
  // unclamp puts them back. The codes change the Z target, not the position.
  set_parameter_by_number(PAR_DRAW_BAR_OFFSET, 8000);  // 1000 units
  graphics_targets[AXIS_Z] = -2000;
  simulate_device_code(155);
  EXPECT_EQ(graphics_targets[AXIS_Z], -3000);
  simulate_device_code(156);
  EXPECT_EQ(graphics_targets[AXIS_Z], -2000);
}

TEST_F(graphics_test, MachinePositionVariableReadsTheSimulatedX) {
  // The variable is read in inches with the dimensioning setting at 0, and a unit is 0.0001 inch,
  // so -12345 reads as -1.2345. A result of 0 means that the variable was read.
  graphics_positions[AXIS_X] = -12345;
  float value = 0;
  ASSERT_EQ(read_macro_variable(5021, &value), 0);
  EXPECT_FLOAT_EQ(value, -1.2345f);
}

TEST_F(graphics_test, MessageLinesOfTheRecordsAndStops) {
  struct row {
    int16_t code;
    int16_t state;
  };
  // The codes are those of the records, not M numbers: 33 is the end by M02. The state goes back
  // to 0 for each row so that the state of the row before cannot pass for this one.
  for (const row& c : {row{30, EXEC_PROGRAM_END_M30}, row{31, EXEC_PROGRAM_STOP}, row{33, EXEC_PROGRAM_END_M02}}) {
    execution_state.store(0);
    motion_block_rec& r = record();
    r.letter = 'M';
    r.code = c.code;
    simulate_m_code(c.code);
    EXPECT_EQ(execution_state.load(), c.state) << c.code;
  }
}

TEST_F(graphics_test, SimulatedOutputWordsOnlyNameThemselves) {
  struct row {
    int32_t value;  // output kind x 256 + on
    int16_t message;
    int16_t direction;
  };
  for (const row& c : {row{5 * 256 + 1, MESSAGE_COOLANT_ON, 0}, row{1 * 256 + 1, MESSAGE_SPINDLE_CW, 1},
                       row{2 * 256 + 1, MESSAGE_SPINDLE_CCW, -1}, row{1 * 256, MESSAGE_SPINDLE_STOP, 0}}) {
    // A simulated word may change the message and the simulated spindle direction but must not
    // reach the machine. The output words are noted beforehand and compared afterwards, and
    // nothing may be left pending for the controller.
    const uint32_t outputs = output_word.load(), outputs_2 = output_word_2.load();
    spindle_direction = 0;
    motion_block_rec& r = record();
    r.letter = 'M';
    r.code = RUN_OUTPUT_BLOCK;
    r.value = c.value;
    r.ready = -2;
    simulate_word_block();
    EXPECT_STREQ(message_line_text, get_message_text(c.message)) << c.value;
    EXPECT_EQ(spindle_direction, c.direction) << c.value;
    EXPECT_EQ(output_word.load(), outputs) << c.value;
    EXPECT_EQ(output_word_2.load(), outputs_2) << c.value;
    EXPECT_EQ(controller_mailbox.pending.load(), 0) << c.value;
  }
}

// --- the GRAPHICS page's keys ---

struct graphics_page_test : graphics_test {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    graphics_test::SetUp();
    // The page's keys need its window record, which is found by the description it points to and
    // not by its place in the table. If none matches, the fatal assertion ends the set-up and the
    // test body is not run with a null record.
    for (screen_window_rec& r : screen_window_table)
      if (r.desc == &window_desc_table[23]) rec = &r;
    ASSERT_NE(rec, nullptr);
    current_page = PAGE_GRAPHICS;
    graphics_view_height = get_setting(SETTING_GRAPH_SCALE) * 10;
    redraw_graphics_page(rec, 1);
  }
  void press(int16_t key) { handle_graphics_key(rec, key, 0); }
};

TEST_F(graphics_page_test, TwoPageDownsAndWriteZoomIntoTheBox) {
  press(KFUN2);
  ASSERT_EQ(help_topic, HELP_TOPIC_ZOOM);
  const zoom_box_rec before = zoom_box;
  press(KPDOWN);
  press(KPDOWN);
  press(KWRITE);
  // Each page down moves every side of the box in by one step, so the height loses two steps a
  // press and four in all, while the right and top edges move by two. Writing stores the new
  // corner with its sign turned and a tenth of the height.
  EXPECT_EQ(graphics_view_height, before.top - before.bottom - 4 * before.step_y);
  EXPECT_EQ(get_setting(SETTING_GRAPH_SCALE), graphics_view_height / 10);
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_X_OFFSET), -(before.right - 2 * before.step_x));
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_Y_OFFSET), -(before.top - 2 * before.step_y));
  // The settings carry a checksum, which must be brought up to date when the zoom is written, or
  // the stored word would no longer match them.
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  EXPECT_EQ(help_topic, HELP_TOPIC_GRAPHICS);
}

TEST_F(graphics_page_test, HomeInZoomModeResetsTheZoomSettings) {
  set_graphics_zoom_settings(500, 1000, 2000, 300);
  press(KFUN2);
  press(KHOME);
  // The whole travel needs a view at least 160000 units high, a setting of 16000 or more, so any
  // value above 500 shows that the small zoom is gone.
  EXPECT_GT(get_setting(SETTING_GRAPH_SCALE), 500);
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_X_OFFSET), 0);
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_Y_OFFSET), 0);
  EXPECT_EQ(get_setting(SETTING_GRAPHICS_Z_OFFSET), 0);
}

TEST_F(graphics_page_test, ExecutionSpeedStepsDownToZeroAndBack) {
  std::vector<int16_t> seen;
  // The speed goes from 30 down in steps of 3, recorded here as a percentage: 27 gives 90 and the
  // tenth press gives 0. The eleventh press checks that it stops there. Of the twelve presses back
  // up, ten reach 30 and two must leave it there.
  for (int i = 0; i < 11; ++i) {
    press(KFUN3);
    seen.push_back(int16_t(execution_speed / 3 * 10));
  }
  EXPECT_EQ(seen.front(), 90);
  EXPECT_EQ(seen[9], 0);
  EXPECT_EQ(seen[10], 0);
  for (int i = 0; i < 12; ++i) press(KFUN4);
  EXPECT_EQ(execution_speed, 30);
  EXPECT_EQ(graphics_page_key(KFUN3), 0);
  EXPECT_EQ(graphics_page_key(KFUN4), KFUN4);
}

TEST_F(graphics_page_test, NoZoomInThreeDimensions) {
  set_setting(SETTING_3D_GRAPHICS, 1);
  press(KFUN2);
  EXPECT_EQ(help_topic, HELP_TOPIC_GRAPHICS);
  EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_NO_ZOOM_IN_3D));
}

TEST_F(graphics_page_test, HelpAndZoomWaitWhileTheMachineMoves) {
  for (int16_t key : {KFUN1, KFUN2}) {
    controller_mailbox.pending.store(1);  // a move under way
    // The message line is blanked for each key, as the text left by the first key would otherwise
    // satisfy the check for the second.
    show_message("", 0);
    press(key);
    EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_WAIT_OR_RESET)) << key;
    EXPECT_EQ(help_topic, HELP_TOPIC_GRAPHICS) << key;
    EXPECT_EQ(dnc_help_window_open, 0) << key;
  }
  // Stopped at a single-block point, the keys act.
  single_block_stop.store(-1);
  press(KFUN2);
  EXPECT_EQ(help_topic, HELP_TOPIC_ZOOM);
  controller_mailbox.pending.store(0);
  single_block_stop.store(0);
}

TEST_F(graphics_page_test, ResetClearsTheRing) {
  add_graphics_segment(GSEG_MARKER, 1, 1, 0, 0);
  add_graphics_segment(GSEG_MARKER, 1, 1, 0, 0);
  // Moving the read index by hand leaves one order behind the reader and one ahead of it. Reset
  // must clear both slots and not just the order still waiting.
  graphics_segment_ring.read_index = 1;  // an order waiting
  press(KRESET);
  EXPECT_EQ(graphics_segment_ring.write_index, 0);
  for (const auto& s : graphics_segment_ring.slots) ASSERT_EQ(s.type, GSEG_EMPTY);
}


TEST_F(graphics_test, TheInsetScalesTakenOnceAMoveLeaveWhatScalesTakenAtEveryStepLeave) {
  // With a key waiting (F3, which the poll leaves queued) every step's poll
  // handles it and the inset's scales are worked out again at every step, as
  // before they were taken once a move; with none waiting they are taken once.
  struct outcome {
    std::vector<graphics_segment_rec> orders;
    int32_t positions[5], last[5];
    plot_state_rec plot;
  };
  const struct {
    const char* what;
    int16_t code;
    int32_t start[3], end[3];
    bool arc;
  } rows[] = {
      {"a feed in X and Y", 1, {-2000, -3000, 0}, {-18000, -9500, 0}, false},
      {"a feed with Z", 1, {-2000, -3000, 0}, {-6000, -4500, -30000}, false},
      {"a rapid as legs", 0, {-2000, -3000, 0}, {-40000, -9000, -5000}, false},
      {"a feed entering the view", 1, {-250000, -3000, 0}, {-10000, -4000, 0}, false},
      {"a quarter arc", 2, {-10000, -10000, 0}, {-20000, -20000, 0}, true},
  };
  for (const auto& c : rows) {
    outcome runs[2];
    int16_t inset_start[2] = {};
    for (int16_t run = 0; run < 2; ++run) {
      // 100 units a pixel: the moves cross pixels of the inset as well.
      set_graphics_zoom_settings(view_pixel_height * 10, 0, 0, 0);
      graphics_view_height = view_pixel_height * 100;
      setup_graphics_scales(0);
      spindle_direction = 1;
      // The start positions and tool phases are put back for each run because the run before left
      // its own end state. They must be in place before the two plots, which take them as the last
      // plotted points; the inset's start is noted after that and before the move.
      graphics_positions[AXIS_X] = c.start[0];
      graphics_positions[AXIS_Y] = c.start[1];
      graphics_positions[AXIS_Z] = c.start[2];
      tool_path_plot_state.tool_phase = tool_path_plot_state.tool_previous_phase = 0;
      plot_path_segment(0);
      plot_inset_segment(0);
      inset_start[0] = tool_path_plot_state.inset_point[AXIS_X];
      inset_start[1] = tool_path_plot_state.inset_point[AXIS_Y];
      clear_graphics_ring();
      clear_key_queue();
      if (run == 1) post_key(KFUN3, 0);
      motion_block_rec& r = record();
      r.code = c.code;
      if (c.arc) {
        // A clockwise quarter of radius 10000 about (-10000, -20000), 15708 units long.
        r.kind[AXIS_X] = 4;
        r.kind[AXIS_Y] = 5;
        // Radius, centre offset and length are in counts while the targets below are in units:
        // 10000 x 8 = 80000 and 15708 x 8 = 125664. With cos equal to value the radius is not
        // scaled down.
        r.radius = 80000;
        r.centre_i = 0;
        r.centre_j = -80000;
        r.value = 125664;
        r.cos = 125664;
        r.sin = 0;
      } else {
        r.kind[AXIS_X] = r.kind[AXIS_Y] = r.kind[AXIS_Z] = 2;
      }
      r.target[AXIS_X] = c.end[0];
      r.target[AXIS_Y] = c.end[1];
      r.target[AXIS_Z] = c.end[2];
      simulate_motion_block();
      runs[run].orders = take_all();
      // The results are copied out at once, since the second run overwrites the same globals.
      std::memcpy(runs[run].positions, graphics_positions, sizeof runs[run].positions);
      std::memcpy(runs[run].last, last_plotted_position, sizeof runs[run].last);
      runs[run].plot = tool_path_plot_state;
    }
    // The posted F3 is still queued after the second run and would be handled by a later test's
    // poll. The spindle direction is global too.
    clear_key_queue();
    spindle_direction = 0;
    const outcome& once = runs[0];
    const outcome& every = runs[1];
    // Guards the comparison itself: if the inset point had stayed where it was, the inset's scales
    // would have had no effect and equal runs would prove nothing about them.
    EXPECT_TRUE(once.plot.inset_point[AXIS_X] != inset_start[0] || once.plot.inset_point[AXIS_Y] != inset_start[1])
        << c.what << ": the inset point moved";
    // The sizes must match before the loop, which reads both vectors with one index.
    ASSERT_EQ(once.orders.size(), every.orders.size()) << c.what;
    for (size_t i = 0; i < once.orders.size(); ++i) {
      const graphics_segment_rec& a = once.orders[i];
      const graphics_segment_rec& b = every.orders[i];
      EXPECT_TRUE(a.type == b.type && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2)
          << c.what << ": order " << i;
    }
    EXPECT_EQ(std::memcmp(once.positions, every.positions, sizeof once.positions), 0) << c.what;
    EXPECT_EQ(std::memcmp(once.last, every.last, sizeof once.last), 0) << c.what;
    EXPECT_EQ(std::memcmp(&once.plot, &every.plot, sizeof once.plot), 0) << c.what;
  }
}

}  // namespace
