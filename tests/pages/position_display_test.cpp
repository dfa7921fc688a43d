// The position display engine: which axes are listed, which names are
// highlighted, which cells a change redraws (counted in drawn texts), the
// load column's clamp and bars, and the dashes of an idle overlay.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/online_monitor.h"
#include "emulator/resources.h"
#include "executive/axis_loads.h"
#include "executive/controller_mailbox.h"
#include "executive/derived_values.h"
#include "executive/machine_state.h"
#include "pages/axis_positions.h"
#include "pages/position_display.h"
#include "pages/position_overlay.h"
#include "pages_fixture.h"
#include "screen/window_widget.h"

namespace {

// Checks the position display engine by drawing into a real window and reading the result back as
// text cells, pixel counts and the number of texts drawn. A test changes the global axis words,
// and filling the live record picks those changes up. That record is then compared with the shown
// one, which stands for what is on the screen, and only the differences are drawn. A box must be
// chosen and fully drawn before update() means anything. The last two tests need no window and
// check number formatting and refresh timing alone.
window_desc_rec box_desc = {pack_window_size(410, 188), nullptr, nullptr};
window_desc_rec jog_desc = {pack_window_size(482, 188), nullptr, nullptr};

struct PositionDisplay : pages_fixture {
  screen_window_rec rec{};
  // Both records must come from the same table as display, so use_box switches all three together.
  position_display_rec* live = &jog_position_box_records[0];
  position_display_rec* shown = &jog_position_box_records[1];
  int16_t display = POSITION_JOG_BOX;

  void SetUp() override {
    pages_fixture::SetUp();
    current_page = PAGE_POSITIONS;
    rec.page_id = PAGE_POSITIONS;
    rec.x = 390;
    rec.y = 506;
    rec.desc = &jog_desc;
    open_window(&rec);
    for (int16_t a = 0; a < config_axis_count; ++a) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
    for (int16_t a : {0, 1, 2}) set_axis_parameter(KIND_SWITCHES, a, 0);  // X Y Z in use
  }
  // The four-system box: title, header, first value cell and first name.
  void use_jog_box() {
    // cell() and name() repeat the 40, 42 and 10 set here as literals, so a changed placement must
    // be changed there too.
    std::memset(live, 0, sizeof *live);
    live->placements[0][0] = 8, live->placements[0][1] = 4;
    live->placements[1][0] = 40, live->placements[1][1] = 20;
    live->placements[2][0] = 40, live->placements[2][1] = 42;
    live->placements[3][0] = 10, live->placements[3][1] = 42;
    live->shown_systems = SHOW_OPERATOR | SHOW_WORK | SHOW_MACHINE | SHOW_DIST_TO_GO;
    live->title_font_query = {14, 8, 1, {}, 0};
    live->title_font = find_font_for_charset(&live->title_font_query);
    live->value_font_query = {17, 10, 1, {}, 0};
    live->value_font = find_best_font(&live->value_font_query);
  }
  // The one-system box with its load column (MACHINE only).
  void use_box() {
    live = &position_box_records[0];
    shown = &position_box_records[1];
    display = POSITION_BOX;
    rec.desc = &box_desc;
    open_window(&rec);
    // Fills in whatever live points at, so it has to follow the switch to the one-system record.
    use_jog_box();
    live->shown_systems = SHOW_MACHINE;
    live->placements[2][0] = 40;
  }
  // Setup and a full drawing, as a display's full redraw does.
  void draw_full() {
    init_position_record(live);
    fill_position_record(live, display != POSITION_JOG_BOX);
    reset_load_bars();
    draw_axis_names(&rec, live);
    // No comparison has run yet, so the mask is set by hand to draw every value. It is cleared
    // afterwards, and copying live to shown lets the next update() start with no differences.
    position_redraw_mask = REDRAW_ALL;
    draw_position_values(&rec, live);
    if (display == POSITION_BOX) draw_load_column(&rec, live, 1);
    position_redraw_mask = 0;
    *shown = *live;
  }
  // A later drawing: fill, compare, draw what changed; returns the texts drawn.
  int update() {
    // The counter keeps running, so only the difference counts. Nothing is copied to shown here,
    // yet successive calls expect only new changes, so the engine's own steps must bring it up to
    // date.
    const int32_t before = window_text_draw_count;
    fill_position_record(live, display != POSITION_JOG_BOX);
    compare_position_records(live, shown, display);
    draw_position_changes(&rec, live, shown, display);
    return window_text_draw_count - before;
  }
  std::string cell(int column, int row) {
    // Columns are 11 characters of 10 pixels apart and rows 25 pixels: cell(2, 1) reads nine
    // characters from x 260, y 67.
    const int w = 10;  // value font cell width
    return text_at(&rec, 40 + column * 11 * w, 42 + 25 * row, 9);
  }
  std::string name(int row) { return text_at(&rec, 10, 42 + 25 * row, 1); }
};

}  // namespace

// Rows close up but records stay indexed by axis: Z is drawn in row 1 while axes[1] still belongs
// to Y, with an empty name.
TEST_F(PositionDisplay, DisabledAxisIsSkippedAndLaterRowsMoveUp) {
  set_axis_parameter(KIND_SWITCHES, 1, SW_DISABLED);
  axis_position_regs[2][1].store(12345);
  use_jog_box();
  draw_full();
  EXPECT_EQ(name(0), "X");
  EXPECT_EQ(name(1), "Z");
  EXPECT_EQ(name(2), " ");
  EXPECT_EQ(cell(2, 1), "   1.2345");  // Z's MACHINE value in the second row
  EXPECT_EQ(live->axes[1].name[0], 0);
}

TEST_F(PositionDisplay, ZeroedAxisAtMachineZeroIsHighlightedUntilItMoves) {
  use_jog_box();
  axis_zeroed[0].store(-1);
  draw_full();
  const uint8_t highlighted = colour_foreground_bytes[2];  // name text 32 on the current page
  EXPECT_GT(pixels_of(&rec, 10, 42, 10, 17, highlighted), 10);
  EXPECT_EQ(pixels_of(&rec, 10, 42 + 25, 10, 17, highlighted), 0);  // Y is not zeroed
  // The zeroed flag stays set, so the highlight must go because the machine position is no longer
  // 0.
  axis_position_regs[0][1].store(10);
  update();
  EXPECT_EQ(pixels_of(&rec, 10, 42, 10, 17, highlighted), 0);
  axis_zeroed[0].store(0);
}

TEST_F(PositionDisplay, UnchangedRecordDrawsNothing) {
  use_jog_box();
  draw_full();
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(position_redraw_mask, 0);
}

TEST_F(PositionDisplay, SelectedAxisChangeRedrawsFourCellsOfEachAxis) {
  use_jog_box();
  jog_axis = 0;
  draw_full();
  jog_axis = 1;
  // Four system cells for the axis losing the selection and four for the one gaining it make 8.
  EXPECT_EQ(update(), 8);
  axis_position_regs[2][2].store(40);  // Z's distance to go alone
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(cell(3, 2), "   0.0040");
}

TEST_F(PositionDisplay, LoadIsClampedForTextAndBar) {
  use_box();
  fuse_level_root[0] = 100;
  draw_full();
  axis_load_readings[0].store(250);
  // Only X's load changed, but the column is redrawn whole, hence three texts for X, Y and Z.
  EXPECT_EQ(update(), 3);  // the load column: one text per listed axis; the bar grows in pictures
  EXPECT_EQ(text_at(&rec, 320, 40, 4), "200%");
  EXPECT_EQ(load_bar_table[0].drawn_length, 168);
  // Counted from x 150, this sample covers 160 to 167 of the 168 drawn, the very end of the bar.
  EXPECT_GT(pixels_of(&rec, 150 + 160, 40 + 2, 8, 10, 7), 20);  // the last segments are red
  EXPECT_GT(pixels_of(&rec, 150 + 40, 40 + 2, 8, 10, 56), 20);  // the first ones green
  // draw_full() calls none of these four, so they are drawn here for the text checks and the saved
  // picture.
  draw_position_title(&rec, live);
  draw_position_header(&rec, live);
  draw_load_label(&rec, live);
  draw_posit_hint(&rec, live);
  EXPECT_EQ(text_at(&rec, 8, 4, 16), is_mill ? " POSITION:  (IN)" : " POSITION : (IN)");
  EXPECT_EQ(text_at(&rec, 40, 20, 7), "MACHINE");
  const std::string path = pages_test::save_region("position_box_load_250", rec.x, rec.y, 410, 188);
  EXPECT_FALSE(path.empty());
  axis_load_readings[0].store(0);
  fill_position_record(live, 1);
  // Set after the fill, which would otherwise overwrite it.
  live->axes[0].load_pct = -20;  // a negative load shows 0 % and an empty bar
  draw_load_column(&rec, live, 0);
  EXPECT_EQ(text_at(&rec, 320, 40, 4), "  0%");
  EXPECT_EQ(load_bar_table[0].drawn_length, 0);
  EXPECT_EQ(pixels_of(&rec, 150 + 2, 40 + 2, 160, 10, 7), 0);
  EXPECT_EQ(pixels_of(&rec, 150 + 2, 40 + 2, 160, 10, 56), 0);
}

TEST_F(PositionDisplay, DisplayOrderListsOnlyValidEntries) {
  use_jog_box();
  // Entries of -1 are skipped without leaving a gap: entry 1 (Z) takes row 0 and entry 3 (X) row
  // 1.
  for (int16_t& o : axis_display_order) o = -1;
  axis_display_order[1] = 2;
  axis_display_order[3] = 0;
  init_position_record(live);
  fill_position_record(live, 0);
  const int32_t before = window_text_draw_count;
  draw_axis_names(&rec, live);
  EXPECT_EQ(window_text_draw_count - before, 2);
  EXPECT_EQ(name(0), "Z");
  EXPECT_EQ(name(1), "X");
  // The order is a global, so it is put back to one entry per axis for later tests.
  for (int16_t i = 0; i < config_axis_count; ++i) axis_display_order[i] = i;
}

TEST_F(PositionDisplay, IdleOverlayShowsDashesKeepingThePoint) {
  use_jog_box();
  operating_mode = MODE_MEM;
  // Must come before the fill, which then finds the idle overlay and gives the fourth column to
  // it.
  update_position_overlay(0);
  ASSERT_EQ(get_position_overlay_grade(), OVERLAY_GRADE_IDLE);
  draw_full();
  EXPECT_EQ(live->fourth_system, POS_DIST_TO_OVERLAY);
  EXPECT_EQ(cell(3, 0), "----.----");
  EXPECT_EQ(cell(2, 0), "   0.0000");
}

TEST(PositionValueText, FourOrThreeDecimalsAndNoCutSign) {
  struct row {
    int32_t value;
    const char* units;
    const char* text;
  };
  // Inches have four decimals, the others three. The number is held to nine characters,
  // right-aligned in eleven, by rounding off decimals and never the sign: -12345.678 becomes
  // -12345.68, and INT32_MIN, -214748.3648, becomes -214748.4.
  const row rows[] = {
      {12345, " in", "     1.2345"},    {-5000, " in", "    -0.5000"},     {12345, " mm", "     12.345"},
      {-360000, " deg", "   -360.000"}, {-12345678, " deg", "  -12345.68"}, {2000000000, " mm", "  2000000.0"},
      {INT32_MIN, " in", "  -214748.4"},
  };
  for (const row& r : rows) {
    char text[16];
    format_position_value(text, r.value, r.units);
    EXPECT_STREQ(text, r.text) << r.value << r.units;
  }
}

TEST(PositionRefresh, AtMostEveryTwoTicksAndAcrossTheCounterWrap) {
  reset_position_display_words();
  struct row {
    int32_t tick;
    int16_t redraw;
    int16_t result;
  };
  // The rows depend on their order, since each accepted refresh restarts the count: the forced one
  // at 101 makes 102 too early and 103 due. INT32_MIN is one tick after INT32_MAX, so it is
  // refused and the next tick accepted.
  const row rows[] = {
      {100, 0, -1}, {101, 0, 0}, {101, 1, -1}, {102, 0, 0}, {103, 0, -1},
      {INT32_MAX, 0, -1}, {INT32_MIN, 0, 0}, {INT32_MIN + 1, 0, -1},
  };
  for (const row& r : rows) {
    tick_count.store(r.tick);
    EXPECT_EQ(position_refresh_now(POSITION_PANE, r.redraw), r.result) << r.tick << " " << r.redraw;
  }
  tick_count.store(0);
}
