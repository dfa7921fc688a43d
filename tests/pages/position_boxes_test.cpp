// The positions boxes and pane: the system cycle of the one-system box, the
// axis list typed with WRITE, the help popup that holds the box's drawing,
// and the pane's filter that notes ORIGIN and passes it on.
#include <gtest/gtest.h>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "pages/position_boxes.h"
#include "pages/position_display.h"
#include "pages_fixture.h"
#include "screen/dual_text.h"
#include "screen/popups.h"
#include "screen/window_widget.h"

namespace {

struct PositionBoxes : pages_fixture {
  screen_window_rec rec{};
  void SetUp() override {
    pages_fixture::SetUp();
    reset_position_display_words();
    reset_position_box_words();
    for (int16_t a = 0; a < 10; ++a) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
    for (int16_t a : {0, 1, 2}) set_axis_parameter(KIND_SWITCHES, a, 0);
    rec.page_id = PAGE_POSITIONS;
    rec.x = 390;
    rec.y = 506;
    rec.desc = &window_desc_table[37];
    switch_page(PAGE_POSITIONS);
    reset_screen_pass();
    current_page = PAGE_POSITIONS;
    previous_page = PAGE_POSITIONS;
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    clear_input_line();
    draw();  // the first drawing
  }
  void draw() {
    tick_count.fetch_add(position_refresh_ticks);
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    draw_positions_box(&rec);
    rec.drawn = 255;
    rec.redraw = 0;
  }
  void key(int16_t k) {
    EXPECT_EQ(filter_positions_box_key(k), 0);
    draw();
  }
  static void type(const char* text) {
    clear_input_line();
    copy_string_bounded(input_line, text, input_line_size - 1);
    input_line_length = int16_t(std::strlen(text));
  }
};

TEST_F(PositionBoxes, PositPageUpAndPageDownCycleTheSystems) {
  EXPECT_EQ(position_box_records[0].shown_systems, SHOW_MACHINE);
  struct row {
    int16_t key;
    uint16_t shown;
  } rows[] = {
      {KPOSIT, SHOW_DIST_TO_GO}, {KPOSIT, SHOW_OPERATOR}, {KPOSIT, SHOW_WORK},     {KPDOWN, SHOW_MACHINE},
      {KPUP, SHOW_WORK},         {KPUP, SHOW_OPERATOR},   {KPUP, SHOW_DIST_TO_GO}, {KPDOWN, SHOW_OPERATOR},
  };
  for (const row& r : rows) {
    key(r.key);
    EXPECT_EQ(position_box_records[0].shown_systems, r.shown) << "key " << r.key;
  }
}

TEST_F(PositionBoxes, FirstPositThatBringsThePageUpKeepsTheSystem) {
  previous_page = 20;  // the page changed at this screen pass
  key(KPOSIT);
  EXPECT_EQ(position_box_records[0].shown_systems, SHOW_MACHINE);
}

TEST_F(PositionBoxes, TypedAxesAndWriteListExactlyThoseAxes) {
  struct row {
    const char* typed;
    int16_t order[4];
  } rows[] = {
      {"XYZ", {0, 1, 2, -1}},
      {"ZX", {2, 0, -1, -1}},
      {"", {2, 0, -1, -1}},  // an empty line keeps the order
      {"Q", {-1, -1, -1, -1}},
  };
  for (const row& r : rows) {
    type(r.typed);
    key(KWRITE);
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(axis_display_order[i], r.order[i]) << r.typed << " entry " << i;
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(PositionBoxes, HelpPopupHoldsTheBoxAndClosingItRedrawsTheWhole) {
  EXPECT_EQ(filter_positions_box_key(KHELP), 0);
  draw();
  ASSERT_EQ(get_popup_depth(), 1);
  // While the popup is open a changed position draws nothing.
  axis_position_regs[0][1].store(5000);
  const int32_t texts = window_text_draw_count;
  draw();
  EXPECT_EQ(window_text_draw_count, texts);
  // CANCEL closes the popup; the box is drawn again in full.
  key(KCANCEL);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_GT(window_text_draw_count - texts, 10);
  EXPECT_EQ(position_help_state[POSITION_BOX], HELP_NONE);
}

TEST_F(PositionBoxes, HelpItemHandsItsKeyToTheBox) {
  filter_positions_box_key(KHELP);
  draw();
  key(KDOWN);  // PAGE UP
  key(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(position_box_records[0].shown_systems, SHOW_WORK);
}

TEST_F(PositionBoxes, PaneNotesOriginAndPassesItOn) {
  for (int16_t k : {KZORIG, KPOSIT, KWRITE, KUP}) EXPECT_EQ(filter_positions_pane_key(k), k);
  EXPECT_EQ(pending_position_key[POSITION_PANE], KWRITE);
}

TEST_F(PositionBoxes, ShowMachinePositionsSelectsMachine) {
  key(KPOSIT);
  show_machine_positions();
  EXPECT_EQ(position_box_records[0].shown_systems, SHOW_MACHINE);
}

}  // namespace
