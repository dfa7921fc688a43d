// The MILL's "CURRENT DISPLAY COMMAND" section: the address words in its
// three columns, F, R, X, Y and Z as numbers with their decimals.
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

struct MillCurrentCommandPane : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    set_viewport(0, 0, 1024, 768);
    set_setting(SETTING_DIMENSIONING, 0);
    for (int16_t& g : modal_codes_kept) g = -1;
    for (int32_t& v : shown_word_values) v = 0;
  }
  static std::string cells(int16_t row, int16_t column, int16_t n) {
    return pages_test::text_row(row).append(200, ' ').substr(size_t(column), size_t(n));
  }
};

// Column 1 A B C D E F H I J K at x 29, column 2 L M N P Q R S at x 42,
// column 3 T U V W X Y Z at x 54.
TEST_F(MillCurrentCommandPane, EachWordInItsForm) {
  struct row {
    char letter;
    int32_t value;
    int16_t row, column, width;
    const char* shown;
  };
  const row rows[] = {
      {'F', 123456, 9, 29, 12, "F12.3456    "},  // a feed of 12.3456 in/min, not a one-byte code
      {'F', 250000, 9, 29, 12, "F25.        "},
      {'H', 1, 10, 29, 10, "H01       "},
      {'M', 3, 5, 42, 10, "M03       "},
      {'R', 5000, 9, 42, 12, "R0.5        "},
      {'X', -12345, 8, 54, 12, "X-1.2345    "},
      {'Y', 20000, 9, 54, 12, "Y2.         "},
      {'Z', -5000, 10, 54, 12, "Z-0.5       "},
  };
  for (const row& r : rows) {
    shown_word_values[r.letter - 'A'] = r.value;
    draw_active_codes();
    EXPECT_EQ(cells(r.row, r.column, r.width), r.shown) << r.letter << r.value;
  }
  EXPECT_EQ(cells(2, 28, 23), "CURRENT DISPLAY COMMAND");
}

}  // namespace
