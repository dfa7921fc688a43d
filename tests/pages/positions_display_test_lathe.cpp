// The LATHE's positions displays: twelve axes with their letters, the axis
// list typed with WRITE (S the tenth, T the eleventh, R the twelfth), X and
// Z held in tenths and shown in the unit, and the coolant pane's HPC line.
#include <gtest/gtest.h>

#include <string>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "lathe/control/high_pressure_coolant.h"
#include "pages/machine_state_panes.h"
#include "pages/position_boxes.h"
#include "pages/position_display.h"
#include "pages_fixture.h"
#include "screen/dual_text.h"
#include "screen/window_widget.h"

namespace {

struct LathePositionDisplays : pages_fixture {
  screen_window_rec rec{};
  void SetUp() override {
    pages_fixture::SetUp();
    reset_position_display_words();
    reset_position_box_words();
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    rec.page_id = PAGE_POSITIONS;
    rec.x = 390;
    rec.y = 506;
    rec.desc = &window_desc_table[37];
    switch_page(PAGE_POSITIONS);
    reset_screen_pass();
    current_page = PAGE_POSITIONS;
    previous_page = PAGE_POSITIONS;
    clear_input_line();
    draw();
  }
  void draw() {
    tick_count.fetch_add(position_refresh_ticks);
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    draw_positions_box(&rec);
    rec.drawn = 255;
    rec.redraw = 0;
  }
  static void type(const char* text) {
    clear_input_line();
    copy_string_bounded(input_line, text, input_line_size - 1);
    input_line_length = int16_t(std::strlen(text));
  }
};

TEST_F(LathePositionDisplays, TypedLettersNameTwelveAxes) {
  struct row {
    const char* typed;
    int16_t order[4];
  } rows[] = {
      {"XZS", {0, 2, 9, -1}},
      {"T", {10, -1, -1, -1}},
      {"R", {11, -1, -1, -1}},
      {"SQX", {9, -1, 0, -1}},  // a character that names no axis keeps its place empty
  };
  for (const row& r : rows) {
    type(r.typed);
    EXPECT_EQ(filter_positions_box_key(KWRITE), 0);
    draw();
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(axis_display_order[i], r.order[i]) << r.typed << " entry " << i;
  }
}

TEST_F(LathePositionDisplays, RecordLettersAndNames) {
  position_display_rec r{};
  init_position_record(&r);
  fill_position_record(&r, 0);
  EXPECT_EQ(r.axes[9].letter, 'S');
  EXPECT_EQ(r.axes[10].letter, ' ');
  EXPECT_EQ(r.axes[11].letter, 0);
  EXPECT_EQ(r.axes[11].shown, 0);
  // Every shown axis carries its plain letter, whatever the MILL's A1/A2 switch says.
  set_parameter_by_number(315, common_switch_4() | CS4_MAP_4TH_AXIS);
  init_position_record(&r);
  EXPECT_STREQ(r.axes[3].name, "A");
  EXPECT_STREQ(r.axes[4].name, "B");
  set_parameter_by_number(315, common_switch_4() & ~CS4_MAP_4TH_AXIS);
}

TEST_F(LathePositionDisplays, TenthsOfXAndZShowInTheUnit) {
  struct value_case {
    int16_t axis, metric;
    int32_t value;
    const char* expected;
  };
  const value_case cases[] = {
      {0, 0, 100000, "     1.0000"},
      {2, 0, -123456, "    -1.2346"},  // to the nearest unit
      {2, 0, -109998, "    -1.1000"},
      {0, 1, 254000, "     25.400"},
      {1, 0, 10000, "     1.0000"},  // Y in its unit
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.expected);
    char text[position_value_field + 1];
    format_position_value(text, shown_position_value(c.axis, c.value), c.metric ? " mm" : " in");
    EXPECT_STREQ(text, c.expected);
  }
}

TEST_F(LathePositionDisplays, HydraulicTailstockWithOneDecimal) {
  const int32_t kept = common_switch_3();
  char text[position_value_field + 1];
  set_parameter_by_number(278, kept | LCS3_HYDRAULIC_TAILSTOCK);
  format_record_value(text, 4, 123456, " in");
  EXPECT_STREQ(text, "       12.3");
  format_record_value(text, 3, 123456, " in");  // another axis keeps its decimals
  EXPECT_STREQ(text, "    12.3456");
  set_parameter_by_number(278, kept & ~LCS3_HYDRAULIC_TAILSTOCK);
  format_record_value(text, 4, 123456, " in");
  EXPECT_STREQ(text, "    12.3456");
  set_parameter_by_number(278, kept);
}

TEST_F(LathePositionDisplays, CoolantPaneHpcLine) {
  set_par<603>(1300);  // COOLANT LEVEL MIN
  set_par<604>(3000);  // COOLANT LEVEL MAX
  screen_window_rec pane{};
  const auto draw_pane = [&pane] {
    pane = screen_window_rec{};
    pane.page_id = 10;
    pane.x = 788;
    pane.y = 34;
    pane.desc = &window_desc_table[12];
    pane.redraw = 255;
    set_viewport(pane.x, pane.y, desc_width(pane.desc), desc_height(pane.desc));
    draw_coolant_pane(&pane);
  };
  const int32_t kept = common_switch_2();
  set_par<209>(kept & ~LCS2_HPC_ENABLE);
  hpc_state = 5;
  draw_pane();
  EXPECT_EQ(text_at(&pane, 5, 39, 6), "      ");  // no HPC line and no spigot line
  set_par<209>(kept | LCS2_HPC_ENABLE);
  draw_pane();
  EXPECT_EQ(text_at(&pane, 5, 39, 6), "HPC ON");
  hpc_state = 0;
  set_par<209>(kept);
}

}  // namespace
