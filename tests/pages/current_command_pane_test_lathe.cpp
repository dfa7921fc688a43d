// The lathe's "CURRENT DISPLAY COMMAND" section: its title, the modal codes
// in column 20, the three columns of address words with the lathe's letters,
// and F in the decimals of the F display scale.
#include <gtest/gtest.h>

#include <string>

#include "executive/control_utilities.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "pages_fixture.h"
#include "screen/graphics_driver.h"

namespace {

struct LatheCurrentCommandPane : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    set_viewport(0, 0, 1024, 768);
    set_setting(SETTING_DIMENSIONING, 0);
    for (int16_t& g : modal_codes_kept) g = -1;
    for (int32_t& v : shown_word_values) v = 0;
    f_display_scale = 1;
  }
  void TearDown() override { f_display_scale = 1; }
  static std::string cells(int16_t row, int16_t column, int16_t n) {
    return pages_test::text_row(row).append(200, ' ').substr(size_t(column), size_t(n));
  }
};

TEST_F(LatheCurrentCommandPane, TitleCodesAndTheLathesLetters) {
  modal_codes_kept[1] = 1;
  modal_codes_kept[3] = 90;
  shown_word_values['X' - 'A'] = 12345;
  shown_word_values['Z' - 'A'] = -5000;
  shown_word_values['T' - 'A'] = 101;
  shown_word_values['O' - 'A'] = 1234;
  draw_active_codes();
  EXPECT_EQ(cells(2, 28, 23), "CURRENT DISPLAY COMMAND");
  EXPECT_EQ(cells(4, 20, 4), "G01 ");
  EXPECT_EQ(cells(5, 20, 4), "G90 ");
  EXPECT_EQ(cells(6, 20, 4), "    ") << "groups without a code are left out";
  // Column 1 N X Z I J K P Q R at x 29, column 2 M S T F D H L at x 41,
  // column 3 O A B C U V W E at x 53; X, Z and R in their long form.
  EXPECT_EQ(cells(4, 29, 12), "N0          ");
  EXPECT_EQ(cells(5, 29, 12), "X1.2345     ");
  EXPECT_EQ(cells(6, 29, 12), "Z-0.5       ");
  EXPECT_EQ(cells(12, 29, 2), "R0");
  EXPECT_EQ(cells(13, 29, 12), std::string(12, ' ')) << "no Y and nothing below R";
  EXPECT_EQ(cells(4, 41, 3), "M00");
  EXPECT_EQ(cells(6, 41, 10), "T0101     ");
  EXPECT_EQ(cells(10, 41, 2), "L0");
  EXPECT_EQ(cells(4, 53, 10), "O01234    ") << "O with its number";
  EXPECT_EQ(cells(11, 53, 2), "E0");
}

// F is shown in 12 cells with the decimals its F display scale gives it.
TEST_F(LatheCurrentCommandPane, FeedInTheDecimalsOfItsScale) {
  struct row {
    int16_t scale;
    const char* shown;
  };
  const row rows[] = {{1, "F12.3456    "}, {10, "F1.23456    "}, {100, "F0.123456   "}};
  for (const row& r : rows) {
    f_display_scale = r.scale;
    shown_word_values['F' - 'A'] = 123456;
    draw_active_codes();
    EXPECT_EQ(cells(7, 41, 12), r.shown) << "scale " << r.scale;
  }
}

}  // namespace
