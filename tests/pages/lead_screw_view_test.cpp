// The lead-screw compensation view: the rows a table shows for its travel
// and spacing, one correction written with its neighbours interpolated, the
// slope fill of ORIGIN, the refusals, and the check word that stays true.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "executive/derived_values.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "pages/parameters_page.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

constexpr int32_t inch_ratio = 138718;  // counts per inch
constexpr int16_t line_x = 0, line_a = 3, line_b = 4, line_c = 5, line_v = 7;

struct lead_screw_view : pages_fixture {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    pages_fixture::SetUp();
    current_page = PAGE_PARAMETERS;
    rec = find_screen_window(PAGE_PARAMETERS);
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    draw_parameters_page(rec);  // builds the tab lists the view draws on
    set_setting(SETTING_DIMENSIONING, 0);
    set_axis_parameter(KIND_RATIO, 0, inch_ratio);
    set_axis_parameter(KIND_MAX_TRAVEL, 0, 20 * inch_ratio);
    axis_unit_scale[0] = 10000;  // 0.0001 in
    lead_comp_shift[0] = 14;     // 16384 counts: 1181 units apart, 256 of them exceed 20.5 in
    // A rotary axis: 1000 counts a degree, 0.001 degree units.
    set_axis_parameter(KIND_RATIO, 3, 1000);
    axis_unit_scale[3] = 1000;
    lead_comp_shift[3] = 11;  // 2048 units: 256 spacings reach 360 degrees
    message_line_text[0] = 0;
    parameters_page.lead_screw_row = 0;
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static std::string message() { return message_line_text; }
  static int8_t* x_table() { return bbu_array<int8_t>(bbu::lead_screw_x); }
  static int16_t* a_table() { return bbu_array<int16_t>(bbu::lead_screw_a); }
  static bool check_word_true() {
    return uint16_t(table_check_words[CHECK_LEAD_SCREW]) == uint16_t(~lead_screw_tables_crc());
  }
};

TEST_F(lead_screw_view, RowsFollowTravelAndSpacing) {
  if (is_lathe) GTEST_SKIP() << "MILL tables: the LATHE's six tables have their own cases";
  struct row {
    const char* name;
    int16_t line_axis;
    int32_t dimensioning, scale, shift;
    int16_t rows;
    int32_t travel, step;
  } rows[] = {
      {"inch X", line_x, 0, 10000, 14, 42, 205000, 5000},
      {"metric X", line_x, 1, 25400, 14, 53, 520700, 10000},
      {"V shows X", line_v, 0, 10000, 14, 42, 205000, 5000},
      {"X spacing too small", line_x, 0, 10000, 10, 4, 255 * 73, 5000},
      {"rotary A", line_a, 0, 10000, 14, 180, 360000, 2000},
  };
  for (auto r : rows) {
    set_setting(SETTING_DIMENSIONING, r.dimensioning);
    axis_unit_scale[0] = r.scale;
    lead_comp_shift[0] = r.shift;
    lead_screw_geometry_rec g = lead_screw_geometry(r.line_axis);
    EXPECT_EQ(g.rows, r.rows) << r.name;
    EXPECT_EQ(g.travel, r.travel) << r.name;
    EXPECT_EQ(g.step, r.step) << r.name;
  }
  // A with LINEAR DISPL is shown on the X table; a small rotary spacing ends at 255 spacings.
  set_axis_parameter(KIND_SWITCHES, 3, SW_LINEAR_DISPL);
  EXPECT_EQ(lead_screw_geometry(line_a).rotary, 0);
  set_axis_parameter(KIND_SWITCHES, 3, 0);
  lead_comp_shift[3] = 8;
  EXPECT_EQ(lead_screw_geometry(line_a).travel, 255 * 256);
}

TEST_F(lead_screw_view, DrawsPositionsFromHomeDownwards) {
  if (is_lathe) GTEST_SKIP() << "MILL tables: the LATHE's six tables have their own cases";
  parameters_page.lead_screw_row = 41;  // the last row: the view ends there
  draw_lead_screw_view(line_x);
  const int y = 5 * 14;
  // Rows 35..42 are shown with the cursor row the eighth.
  EXPECT_EQ(text_at(rec, 3 * 8, y, 14), " 35   -17.0000");
  EXPECT_EQ(text_at(rec, 3 * 8, y + 7 * 14, 14), " 42   -20.5000");
  EXPECT_EQ(text_at(rec, 3 * 8, 3 * 14, 31), "X AXIS LEAD SCREW COMPENSATION ");
  // Rotary: row 180 is 358 degrees; with MAP 4TH AXIS the B tab reads A2.
  parameters_page.lead_screw_row = 179;
  draw_lead_screw_view(line_a);
  EXPECT_EQ(text_at(rec, 3 * 8, y + 7 * 14, 14), "180    358.000");
  char letter[4];
  set_parameter_by_number(315, 0x100000);
  format_lead_screw_axis_letter(line_b, letter);
  EXPECT_STREQ(letter, "A2");
  format_lead_screw_axis_letter(line_a, letter);
  EXPECT_STREQ(letter, "A1");
  set_parameter_by_number(315, 0);
  format_lead_screw_axis_letter(line_b, letter);
  EXPECT_STREQ(letter, "B");
}

TEST_F(lead_screw_view, WritesOneCorrectionAndInterpolates) {
  if (is_lathe) GTEST_SKIP() << "MILL tables: the LATHE's six tables have their own cases";
  // 0.5 in per row, 1181 units per entry: row 2 (1.0 in) is entry n = 8.
  struct row {
    const char* typed;
    int16_t row;
    int32_t stored;  // counts in entry 256 - n; -1000 refused
    const char* message;
  } rows[] = {
      {"0.0001", 0, -1000, "INVALID NUMBER"},     // row 0 refuses
      {"0.00092", 2, -1000, "INVALID NUMBER"},    // 127 counts
      {"0.00091", 2, 126, ""},                    // 126 counts
      {"x", 2, -1000, "INVALID NUMBER"},
  };
  for (auto r : rows) {
    std::memset(x_table(), 0, 256);
    message_line_text[0] = 0;
    parameters_page.lead_screw_row = r.row;
    type(r.typed);
    write_lead_screw_correction(line_x);
    EXPECT_EQ(message(), r.message) << r.typed;
    if (r.stored != -1000) {
      EXPECT_EQ(x_table()[256 - 8], r.stored) << r.typed;
      // Row 1 lies at entry 4, row 3 at entry 12: the entries between follow the line.
      EXPECT_EQ(x_table()[256 - 4], 0) << r.typed;
      EXPECT_EQ(x_table()[256 - 12], 0) << r.typed;
      EXPECT_GT(x_table()[256 - 6], 0) << r.typed;
      EXPECT_GT(x_table()[256 - 10], 0) << r.typed;
      EXPECT_TRUE(check_word_true());
      EXPECT_EQ(input_line_length, 0);
    } else {
      for (int i = 0; i < 256; ++i) EXPECT_EQ(x_table()[i], 0) << r.typed;
      EXPECT_STREQ(input_line, r.typed);
    }
  }
}

TEST_F(lead_screw_view, OriginFillsTheSlope) {
  type("0.001");
  fill_lead_screw_slope(line_x);
  EXPECT_EQ(x_table()[0], 0);
  EXPECT_EQ(x_table()[255], -16);              // 16384 x 0.001 x -1
  EXPECT_EQ(x_table()[128], -128);             // clipped
  EXPECT_EQ(x_table()[1], -128);
  EXPECT_TRUE(check_word_true());
  EXPECT_EQ(input_line_length, 0);
  type("0.0011");
  fill_lead_screw_slope(line_x);
  EXPECT_EQ(message(), "RANGE ERROR");
  EXPECT_EQ(x_table()[255], -16);
  // A rotary table clears without reading the input.
  for (int i = 0; i < 256; ++i) a_table()[i] = int16_t(i);
  type("junk");
  fill_lead_screw_slope(line_a);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(a_table()[i], 0);
  EXPECT_TRUE(check_word_true());
  // PARAMETER LOCK: not available.
  set_setting(SETTING_PARAMETER_LOCK, 1);
  message_line_text[0] = 0;
  fill_lead_screw_slope(line_a);
  EXPECT_EQ(message(), "NOT AVAILABLE");
}

TEST_F(lead_screw_view, WriteOnTheLastRotaryRowStaysInsideTheTable) {
  if (is_lathe) GTEST_SKIP() << "MILL tables: the LATHE's six tables have their own cases";
  // 256-unit spacing: the travel ends at 255 spacings and the last row's
  // upper neighbour lies past the table.
  lead_comp_shift[3] = 8;
  lead_screw_geometry_rec g = lead_screw_geometry(line_a);
  const int16_t last = int16_t(g.rows - 1);
  ASSERT_GT((int32_t(last) * g.step + g.step) / g.spacing, 255);
  // Guard words after the A and B tables.
  uint8_t* after = bbu_image + bbu::lead_screw_tables_end;
  std::vector<uint8_t> guard(after, after + 64);
  int16_t* b = bbu_array<int16_t>(bbu::lead_screw_b);
  for (int i = 0; i < 256; ++i) b[i] = 7;
  parameters_page.lead_screw_row = last;
  type("1.0");
  EXPECT_EQ(write_lead_screw_correction(line_a), 0);
  const int32_t n = int32_t(last) * g.step / g.spacing;
  EXPECT_EQ(a_table()[n], 1000);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(b[i], 7) << i;
  EXPECT_TRUE(std::equal(guard.begin(), guard.end(), after));
  // The same on the last linear row.
  lead_comp_shift[0] = 10;
  g = lead_screw_geometry(line_x);
  parameters_page.lead_screw_row = int16_t(g.rows - 1);
  type("0.0001");
  EXPECT_EQ(write_lead_screw_correction(line_x), 0);
  EXPECT_TRUE(check_word_true());
}

TEST_F(lead_screw_view, KeysMoveTheRow) {
  if (is_lathe) GTEST_SKIP() << "MILL tables: the LATHE's six tables have their own cases";
  parameters_page.lead_screw_row = 0;
  EXPECT_EQ(handle_lead_screw_key(line_x, KHOME), 0);
  EXPECT_EQ(parameters_page.lead_screw_row, 0);
  handle_lead_screw_key(line_x, KPDOWN);
  EXPECT_EQ(parameters_page.lead_screw_row, 15);
  handle_lead_screw_key(line_x, KEND);
  EXPECT_EQ(parameters_page.lead_screw_row, 41);
  handle_lead_screw_key(line_x, KUP);
  EXPECT_EQ(parameters_page.lead_screw_row, 40);
  EXPECT_EQ(handle_lead_screw_key(line_x, KLEFT), KLEFT);
}

// --- LATHE: X Y Z as bytes, A B C as rotary words; X and Z in tenths ---

struct lathe_lead_screw_view : lead_screw_view {
  void SetUp() override {
    lead_screw_view::SetUp();
    if (!is_lathe) GTEST_SKIP() << "LATHE tables";
    axis_unit_scale[0] = 100000;  // X and Z in 0.00001 in
    axis_unit_scale[2] = 100000;
    set_axis_parameter(KIND_RATIO, 2, inch_ratio);
    set_axis_parameter(KIND_MAX_TRAVEL, 2, 20 * inch_ratio);
    lead_comp_shift[2] = 14;
    set_axis_parameter(KIND_RATIO, 1, inch_ratio);
    set_axis_parameter(KIND_MAX_TRAVEL, 1, 20 * inch_ratio);
    axis_unit_scale[1] = 10000;
    lead_comp_shift[1] = 14;
    set_axis_parameter(KIND_RATIO, 5, 1000);
    axis_unit_scale[5] = 1000;
  }
  static int16_t* c_table() { return bbu_array<int16_t>(bbu::lead_screw_c); }
};

TEST_F(lathe_lead_screw_view, GeometryOfTheSixTables) {
  struct row {
    const char* name;
    int16_t line_axis;
    int32_t switches, dimensioning, ratio;
    int16_t rotary, rows;
    int32_t travel, step, spacing;
  } rows[] = {
      // 100000 counts an inch: 20.5 in of travel is 41 rows of 0.5 in exactly (the MILL view
      // shows one more); X and Z, held in tenths, are divided by 10.
      {"X inch", line_x, 0, 0, 100000, 0, 41, 205000, 5000, 1638},
      {"Z inch", 2, 0, 0, 100000, 0, 41, 205000, 5000, 1638},
      {"Y inch, not divided", 1, 0, 0, 100000, 0, 41, 205000, 5000, 1638},
      {"X metric: 520.7 mm rounds up", line_x, 0, 1, 100000, 0, 53, 520700, 10000, 4161},
      {"A rotary", line_a, 0, 0, 1000, -1, 180, 360000, 2000, 2000},
      {"B rotary", line_b, 0, 0, 1000, -1, 180, 360000, 2000, 2000},
      {"C rotary, ROTARY AXIS clear", line_c, 0, 0, 1000, -1, 180, 360000, 2000, 2000},
      {"C rotary, ROTARY AXIS set", line_c, 0x20000000, 1, 1000, -1, 180, 360000, 2000, 2000},
      {"X RATIO 0: an empty table", line_x, 0, 0, 0, 0, 0, 0, 5000, -1},
  };
  for (auto r : rows) {
    set_setting(SETTING_DIMENSIONING, r.dimensioning);
    axis_unit_scale[0] = axis_unit_scale[2] = r.dimensioning ? 254000 : 100000;
    set_axis_parameter(KIND_SWITCHES, r.line_axis, r.switches);
    if (r.line_axis <= 2) {
      set_axis_parameter(KIND_RATIO, r.line_axis, r.ratio);
      set_axis_parameter(KIND_MAX_TRAVEL, r.line_axis, 20 * r.ratio);
    }
    lead_screw_geometry_rec g = lead_screw_geometry(r.line_axis);
    EXPECT_EQ(g.axis, r.line_axis) << r.name;
    EXPECT_EQ(g.rotary, r.rotary) << r.name;
    EXPECT_EQ(g.rows, r.rows) << r.name;
    EXPECT_EQ(g.travel, r.travel) << r.name;
    EXPECT_EQ(g.step, r.step) << r.name;
    if (r.spacing >= 0) EXPECT_EQ(g.spacing, r.spacing) << r.name;
  }
}

TEST_F(lathe_lead_screw_view, CTableShowsEntryIAtTwoDegreesTimesI) {
  for (int i = 0; i < 256; ++i) c_table()[i] = 0;
  c_table()[179] = 500;
  parameters_page.lead_screw_row = 179;
  draw_lead_screw_view(line_c);
  const int y = 5 * 14;
  EXPECT_EQ(text_at(rec, 3 * 8, 3 * 14, 31), "C AXIS LEAD SCREW COMPENSATION ");
  EXPECT_EQ(text_at(rec, 3 * 8, y, 14), "173    344.000");
  EXPECT_EQ(text_at(rec, 3 * 8, y + 7 * 14, 14), "180    358.000");
  EXPECT_NE(text_at(rec, 3 * 8 + 19 * 8, y + 7 * 14, 10).find("0.5"), std::string::npos);
  EXPECT_EQ(text_at(rec, 3 * 8, y + 8 * 14, 14), std::string(14, ' '));  // nothing after row 180
  // The unit label follows the C axis's ROTARY AXIS switch.
  EXPECT_EQ(text_at(rec, 32 * 8, 4 * 14, 5), "(in) ");
  set_axis_parameter(KIND_SWITCHES, line_c, 0x20000000);
  draw_lead_screw_view(line_c);
  EXPECT_EQ(text_at(rec, 32 * 8, 4 * 14, 5), "(deg)");
  char letter[4];
  format_lead_screw_axis_letter(line_c, letter);
  EXPECT_STREQ(letter, "C");
  set_parameter_by_number(315, 0x100000);  // a LATHE bit that maps no axis
  format_lead_screw_axis_letter(line_b, letter);
  EXPECT_STREQ(letter, "B");
}

TEST_F(lathe_lead_screw_view, WriteOnTheCTableKeepsTheOthers) {
  set_axis_parameter(KIND_SWITCHES, line_c, 0x20000000);
  for (int i = 0; i < 256; ++i) c_table()[i] = 0, a_table()[i] = 7;
  const std::vector<int16_t> a_before(a_table(), a_table() + 256);
  parameters_page.lead_screw_row = 3;
  type("1.0");
  EXPECT_EQ(write_lead_screw_correction(line_c), 0);
  EXPECT_EQ(message(), "");
  EXPECT_NE(c_table()[3], 0);
  EXPECT_TRUE(std::equal(a_before.begin(), a_before.end(), a_table()));
  EXPECT_TRUE(check_word_true());
  // The last row: its neighbour past 358 degrees stays inside the table.
  parameters_page.lead_screw_row = 179;
  type("1.0");
  EXPECT_EQ(write_lead_screw_correction(line_c), 0);
  EXPECT_NE(c_table()[179], 0);
  EXPECT_TRUE(check_word_true());
}

TEST_F(lathe_lead_screw_view, EmptyTableDrawsAndTakesKeys) {
  set_axis_parameter(KIND_RATIO, 0, 0);
  parameters_page.lead_screw_row = 5;
  draw_lead_screw_view(line_x);
  EXPECT_EQ(parameters_page.lead_screw_row, 0);
  EXPECT_EQ(text_at(rec, 3 * 8, 5 * 14, 14), std::string(14, ' '));
  EXPECT_EQ(handle_lead_screw_key(line_x, KEND), 0);
  EXPECT_EQ(handle_lead_screw_key(line_x, KHOME), 0);
  EXPECT_EQ(parameters_page.lead_screw_row, 0);
  type("0.0001");
  EXPECT_EQ(write_lead_screw_correction(line_x), -1);  // nothing to correct
  for (int i = 0; i < 256; ++i) ASSERT_EQ(x_table()[i], 0);
}

}  // namespace
