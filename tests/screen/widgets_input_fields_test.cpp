// Input-field widgets: the toggle draws only on a change, number fields
// show their value with the kind's unit, typed numbers are stored in the
// field's units, an invalid number keeps the value, and a choice index out of
// the list shows the first choice without changing it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config.h"
#include "executive/input_line.h"
#include "executive/parameters.h"
#include "pages_support.h"
#include "screen/dual_text.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"

namespace {

class InputFields : public ::testing::Test {
 protected:
  input_field_rec field{};
  void SetUp() override {
    pages_test::fresh_pages();
    field = {};
    set_rect(&field.col0, 10, 10, 30, 11);
    field.label = "DEPTH";
  }
  void type(const char* text) {
    std::memset(input_line, 0, sizeof input_line);
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

}  // namespace

TEST_F(InputFields, ToggleDrawsOnlyWhenSomethingChanged) {
  toggle_widget_rec t{};
  int32_t value = 0;
  set_rect(&t.x0, 100, 100, 140, 130);
  t.value = &value;
  t.last_highlight = -5;
  draw_toggle_widget(&t, 0, 0);
  EXPECT_EQ(pages_test::px(100, 100), 192);  // three frames in the current colour (blue on white)
  EXPECT_EQ(pages_test::px(102, 110), 192);
  EXPECT_EQ(pages_test::px(103, 110), 255);
  fill_screen_rect(90, 90, 60, 50, 255);
  draw_toggle_widget(&t, 0, 0);  // unchanged: nothing drawn
  EXPECT_EQ(pages_test::px(100, 100), 255);
  draw_toggle_widget(&t, 0, -1);  // forced
  EXPECT_EQ(pages_test::px(100, 100), 192);
  draw_toggle_widget(&t, -1, 0);  // highlighted: attribute 71 (white on red is 0x47... foreground 7 = white)
  EXPECT_EQ(pages_test::px(100, 100), colour_foreground_bytes[(71 >> 4) & 7]);
  EXPECT_EQ(get_colour(), default_colour_attribute);  // the attribute is restored
}

TEST_F(InputFields, NumberKindsShowValueAndUnit) {
  static int32_t value;  // outlives the fixture's field, which points at it
  value = 12345;
  field.value = &value;
  struct row {
    int32_t kind;
    const char* text;
  };
  const row rows[] = {{1, "1.2345"}, {4, "12.345"}, {5, "12345"}, {0, "12.345"}};
  for (const row& r : rows) {
    clear_screen_text_map();
    field.kind = r.kind;
    draw_input_field_widget(&field, 0);
    std::string line = pages_test::text_row(11);
    EXPECT_NE(line.find(r.text), std::string::npos) << line;
    if (r.kind == 1) {
      EXPECT_NE(line.find(std::string(r.text) + get_screen_text(423)), std::string::npos) << line;
    }
    if (r.kind == 4) {
      EXPECT_NE(line.find(std::string(r.text) + get_screen_text(424)), std::string::npos) << line;
    }
    EXPECT_NE(pages_test::text_row(10).find("DEPTH"), std::string::npos);
  }
}

TEST_F(InputFields, TypedNumbersAreStoredInTheFieldsUnits) {
  int32_t value = 777;
  field.value = &value;
  field.kind = 3;  // degrees, thousandths
  set_setting(SETTING_DIMENSIONING, 0);
  type("1.5");
  store_input_line_in_widget(&field);
  EXPECT_EQ(value, 1500);
  EXPECT_EQ(field.old_value, 777);
  set_setting(SETTING_DIMENSIONING, 1);
  type("1.5");
  store_input_line_in_widget(&field);
  EXPECT_EQ(value, 1500);
  // A whole number without a decimal point is stored as typed.
  set_setting(SETTING_DIMENSIONING, 0);
  type("45");
  store_input_line_in_widget(&field);
  EXPECT_EQ(value, 45);
}

TEST_F(InputFields, InvalidNumberKeepsTheValueAndSaysSo) {
  int32_t value = 42;
  field.value = &value;
  field.kind = 4;
  type("1.2.3");
  store_input_line_in_widget(&field);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(field.old_value, 42);
  EXPECT_EQ(compare_string(message_line_text, get_message_text(20)), 0);
}

// Every field kind, inch and metric, with the numbers at and past what it
// holds: a number it can hold is stored, any other is refused with "INVALID
// NUMBER" and the old value stays (nothing becomes 0 without a word).
TEST_F(InputFields, NumbersBeyondWhatAFieldHoldsAreRefused) {
  struct row {
    int32_t kind;
    int16_t metric;
    const char* typed;
    int32_t stored;  // kept_value: refused
  };
  constexpr int32_t kept_value = 4242;
  const row rows[] = {
      // inch lengths (kinds 1, 2): 0.0001 in, up to 214748.3631
      {1, 0, "0", 0},
      {1, 0, "214748.3631", 2147483631},
      {1, 0, "214748.3632", kept_value},
      {1, 0, "214748.3648", kept_value},
      {1, 0, "999999.", kept_value},
      {1, 0, "9999999.", kept_value},
      {1, 0, "1E5", kept_value},
      {1, 0, "12345678901.", kept_value},
      {2, 0, "214748.3648", kept_value},
      // metric lengths (kind 4): 0.001 mm; the MILL's long form holds up to
      // 214748.363, the LATHE's A word to 8380.000
      {4, 1, "0", 0},
      {4, 1, "8380.", 8380000},
      {4, 1, "214748.363", is_lathe ? kept_value : 214748363},
      {4, 1, "214748.364", kept_value},
      {4, 1, "999999.", kept_value},
      {4, 1, "1E5", kept_value},
      {4, 1, "12345678901.", kept_value},
      // degrees (kind 3) and plain numbers (kind 0, 5) and seconds (kind 6)
      {3, 0, "0", 0},
      {3, 0, "1E12", kept_value},
      {3, 0, "214748.3648", kept_value},
      {3, 0, "12345678901.", kept_value},
      {0, 0, "12345678901.", kept_value},
      {5, 0, "8388607", 8388607},
      {5, 0, "12345678901", kept_value},
      {5, 0, "1E5", kept_value},
      {6, 0, "214748.3648", kept_value},
      // a choice field holds a 16-bit index
      {INPUT_KIND_CHOICE, 0, "0", 0},
      {INPUT_KIND_CHOICE, 0, "32767", 32767},
      {INPUT_KIND_CHOICE, 0, "32768", kept_value},
      {INPUT_KIND_CHOICE, 0, "65536", kept_value},
      {INPUT_KIND_CHOICE, 0, "1E5", kept_value},
      {INPUT_KIND_CHOICE_ARROWS, 0, "100000", kept_value},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.typed) + " kind " + std::to_string(r.kind) + (r.metric ? " metric" : " inch"));
    int32_t value32 = kept_value;
    int16_t value16 = int16_t(kept_value);
    const bool choice = r.kind == INPUT_KIND_CHOICE || r.kind == INPUT_KIND_CHOICE_ARROWS;
    field.value = choice ? static_cast<void*>(&value16) : static_cast<void*>(&value32);
    field.kind = r.kind;
    set_setting(SETTING_DIMENSIONING, r.metric);
    std::memset(message_line_text, 0, sizeof message_line_text);
    type(r.typed);
    store_input_line_in_widget(&field);
    EXPECT_EQ(choice ? int32_t(value16) : value32, r.stored);
    const bool refused = compare_string(message_line_text, get_message_text(20)) == 0;
    EXPECT_EQ(refused, r.stored == kept_value);
  }
}

TEST_F(InputFields, ChoiceOutOfTheListShowsTheFirstChoice) {
  int16_t index = 5;
  field.value = &index;
  field.kind = INPUT_KIND_CHOICE_ARROWS;
  field.choice_count = 3;
  std::strcpy(field.choices[0], "CLIMB");
  std::strcpy(field.choices[1], "CONVENTIONAL");
  std::strcpy(field.choices[2], "BOTH");
  draw_input_field_widget(&field, -1);
  EXPECT_NE(pages_test::text_row(11).find("CLIMB"), std::string::npos);
  EXPECT_EQ(index, 5);
  index = -1;
  clear_screen_text_map();
  draw_input_field_widget(&field, 0);
  EXPECT_NE(pages_test::text_row(11).find("BOTH"), std::string::npos);
  pages_test::save_region("input_field", 60, 130, 200, 40);
}

TEST_F(InputFields, ResetClearsTheLinks) {
  int32_t value = 1;
  field.value = &value;
  field.state = 3;
  field.state32 = 4;
  reset_input_widget(&field);
  EXPECT_EQ(field.label, nullptr);
  EXPECT_EQ(field.value, nullptr);
  EXPECT_EQ(field.state, 0);
  EXPECT_EQ(field.state32, 0);
  toggle_widget_rec t{};
  t.value_link = 9;
  reset_widget_value(&t);
  EXPECT_EQ(t.value_link, 0);
}
