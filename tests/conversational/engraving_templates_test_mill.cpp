// The STRAIGHT LINE and SERIAL NUMBER engraving templates: the grid cursor
// and the entry rules as one table of keys, the angle's scale across a units
// switch, #599 written and read back (truncated, and 0 for a value no int32
// holds), the golden programs, and the widest G47 blocks written whole into
// program memory through the hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/template_generators.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

using lines = std::vector<std::string>;

// Runs the screen's check before formatting, so an empty result means the check refused the
// entries. A screen with a null check goes straight to format_lines. The buffer is static and
// overwritten by the next call, which is why the lines are copied into strings.
lines generate(template_screen_rec& screen) {
  static char buffer[template_lines_max][template_line_size];
  lines out;
  if (screen.check && screen.check() != 0) return out;
  const int16_t n = screen.format_lines(buffer, template_lines_max);
  for (int16_t i = 0; i < n; ++i) out.emplace_back(buffer[i]);
  return out;
}

// Fills the input line directly in place of key presses. The text and its closing zero must fit in
// input_line, since nothing here limits the length; the longest text used is 45 characters.
void type_line(const std::string& text) {
  clear_input_line();
  std::memcpy(input_line, text.data(), text.size());
  input_line[text.size()] = 0;
  input_line_length = int16_t(text.size());
}

// Starts each test in inch with tool 4 as the one set-up tool. Stored lengths count 1/10000 in
// inch and 1/1000 in metric, so 10000 is written as 1.0000 and 25400 as 25.400.
struct engraving_templates : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_conversational_page_words();
    reset_engraving_template_words();
    reset_engraving_text();
    current_page = PAGE_CONVERSATIONAL;
    set_setting(SETTING_DIMENSIONING, 0);
    set_par<PAR_NUMBER_OF_TOOLS>(24);
    // 4: an end mill, 3000 RPM, 12 in/min
    tool_types[3] = TOOL_TYPE_END_MILL;
    // Tool tables are indexed from 0, so slot 3 is tool 4. The feed is scaled like a length:
    // 120000 is written as F12.0000.
    tool_spindle_speeds[3] = 3000;
    tool_feed_rates[3] = 120000;
    message_line_text[0] = 0;
  }
  // The units setting outlives the fixture, so a test that ends in metric must not hand that on to
  // the next one.
  void TearDown() override { set_setting(SETTING_DIMENSIONING, 0); }
};

// One key on a screen: the cursor before, what is typed, the key; the cursor
// after, the message line, and what the field holds.
struct key_case {
  const char* what;
  bool serial;
  int16_t column, row;
  const char* typed;  // nullptr: nothing typed
  int16_t key;
  int16_t column_after, row_after;
  const char* message;  // "" none
  // Called after the key has been handled, so it sees the stored values and not those from when
  // the table was built.
  std::function<bool()> holds;
};

TEST_F(engraving_templates, GridKeysAndEntryRules) {
  const std::string typed_45(45, 'A');
  // The returned lambda copies t because the argument can be a temporary, such as the substr
  // below; a captured reference would dangle by the time holds is called.
  auto text_is = [](const std::string& t) { return [t] { return std::string(engraving_text) == t; }; };
  auto text_value = [](int16_t f, int32_t v) { return [f, v] { return text_engraving_values[f] == v; }; };
  auto serial_value = [](int16_t f, int32_t v) { return [f, v] { return serial_engraving_values[f] == v; }; };
  auto nothing = [] { return true; };
  // The text screen has rows 0 to 3 in two columns and row 4 as one field shared by both, where
  // the column still decides which way KDOWN leaves. The serial screen has five separate rows in
  // each column. A refused entry leaves the cursor in place, an accepted one moves it on.
  const key_case cases[] = {
      {"KDOWN from the text field in column 0 reaches ANGLE", false, 0, 4, nullptr, KDOWN, 1, 0, "", nothing},
      {"KDOWN from the text field in column 1 reaches TOOL", false, 1, 4, nullptr, KDOWN, 0, 0, "", nothing},
      {"KDOWN from DEPTH reaches the text field", false, 1, 3, nullptr, KDOWN, 1, 4, "", nothing},
      {"KUP from TOOL reaches the text field of column 1", false, 0, 0, nullptr, KUP, 1, 4, "", nothing},
      {"KLEFT wraps from column 0 to 1", false, 0, 2, nullptr, KLEFT, 1, 2, "", nothing},
      {"KRIGHT wraps from column 1 to 0", false, 1, 2, nullptr, KRIGHT, 0, 2, "", nothing},
      {"WRK ZERO OFST 60 is refused", false, 0, 1, "60", KWRITE, 0, 1, "INVALID NUMBER",
       text_value(TE_WORK_OFFSET, 54)},
      {"WRK ZERO OFST 109 is refused", false, 0, 1, "109", KWRITE, 0, 1, "INVALID NUMBER",
       text_value(TE_WORK_OFFSET, 54)},
      {"WRK ZERO OFST 110 is taken", false, 0, 1, "110", KWRITE, 0, 2, "", text_value(TE_WORK_OFFSET, 110)},
      {"WRK ZERO OFST 129 is taken", false, 0, 1, "129", KWRITE, 0, 2, "", text_value(TE_WORK_OFFSET, 129)},
      {"TOOL above the number of tools is refused", false, 0, 0, "25", KWRITE, 0, 0, "INVALID NUMBER",
       text_value(TE_TOOL, 0)},
      {"an unreadable number keeps line, key and cursor", false, 0, 2, "1.2.3", KWRITE, 0, 2, "INVALID NUMBER",
       [] { return input_line_length == 5 && conversational_key == KWRITE; }},
      {"WRITE with an empty line stores nothing and moves on", false, 0, 2, "", KWRITE, 0, 3, "",
       text_value(TE_X_START, 0)},
      {"45 typed characters keep 40", false, 0, 4, typed_45.c_str(), KWRITE, 1, 0, "", text_is(typed_45.substr(0, 40))},
      {"ANGLE 45.0 in inch is 450000", false, 1, 0, "45.0", KWRITE, 1, 1, "", text_value(TE_ANGLE, 450000)},
      {"serial: KDOWN from SERIAL NUMBER reaches TOOL", true, 1, 4, nullptr, KDOWN, 0, 0, "", nothing},
      {"serial: KDOWN from ANGLE reaches TEXT HEIGHT", true, 0, 4, nullptr, KDOWN, 1, 0, "", nothing},
      {"serial: DIGITS 0 is refused", true, 1, 3, "0", KWRITE, 1, 3, "INVALID NUMBER",
       serial_value(SE_DIGITS, 4)},
      {"serial: DIGITS 11 is refused", true, 1, 3, "11", KWRITE, 1, 3, "INVALID NUMBER",
       serial_value(SE_DIGITS, 4)},
      {"serial: DIGITS 10 is taken", true, 1, 3, "10", KWRITE, 1, 4, "", serial_value(SE_DIGITS, 10)},
      {"serial: WRK ZERO OFST 60 is refused", true, 0, 1, "60", KWRITE, 0, 1, "INVALID NUMBER",
       serial_value(SE_WORK_OFFSET, 54)},
      {"serial: SERIAL NUMBER 1000 sets #599 to 1000.0", true, 1, 4, "1000", KWRITE, 0, 0, "",
       [] {
         // Checks both the field and the macro variable. 1000 is exact as a float, so comparing
         // with == is sound here.
         float v = 0;
         return serial_engraving_values[SE_SERIAL_NUMBER] == 1000 && read_macro_variable(599, &v) == 0 &&
                v == 1000.0f;
       }},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting for each case makes the rows independent, and it is why a refused entry is
    // expected to leave the start values: 54 for the work offset, 0 for the tool, 4 for DIGITS.
    reset_engraving_template_words();
    reset_engraving_text();
    message_line_text[0] = 0;
    // The line is also cleared when nothing is typed, because a refused entry such as "1.2.3"
    // keeps its characters and would leak into the next case.
    if (c.typed) type_line(c.typed);
    else clear_input_line();
    conversational_key = c.key;
    if (c.serial) {
      serial_cursor_column = c.column, serial_cursor_row = c.row;
      // The field index must agree with the cursor, as the handler is called without a screen pass
      // to set it. Column 1, row 3 gives 1 * 5 + 3 = 8, the DIGITS field.
      serial_field = int16_t(c.column * 5 + c.row);
      handle_serial_engraving_key();
      EXPECT_EQ(serial_cursor_column, c.column_after);
      EXPECT_EQ(serial_cursor_row, c.row_after);
      EXPECT_EQ(serial_field, c.column_after * 5 + c.row_after);
    } else {
      engraving_cursor_column = c.column, engraving_cursor_row = c.row;
      // Row 4 is field 8 from either column; other rows count four to a column, so DEPTH at column
      // 1, row 3 is 1 * 4 + 3 = 7.
      engraving_field = c.row == 4 ? int16_t(8) : int16_t(c.column * 4 + c.row);
      handle_text_engraving_key();
      EXPECT_EQ(engraving_cursor_column, c.column_after);
      EXPECT_EQ(engraving_cursor_row, c.row_after);
      EXPECT_EQ(engraving_field, c.row_after == 4 ? 8 : c.column_after * 4 + c.row_after);
    }
    EXPECT_STREQ(message_line_text, c.message);
    EXPECT_TRUE(c.holds());
  }
}

// An angle has no inch or millimetre, so only its number of decimals changes: 450000 (45.0000)
// becomes 45000 (45.000). A length is really converted: 10000 (1 in) becomes 25400 (25.400 mm).
TEST_F(engraving_templates, TheAngleScalesByTenAcrossAUnitsSwitch) {
  // This first draw lets the screen record inch as the units it last saw. Without it the later
  // draw would have no earlier units to compare with.
  draw_text_engraving_picture();  // inch seen
  text_engraving_values[TE_ANGLE] = 450000;
  text_engraving_values[TE_X_START] = 10000;
  serial_engraving_values[SE_ANGLE] = 450000;
  set_setting(SETTING_DIMENSIONING, 1);
  draw_text_engraving_picture();
  draw_serial_engraving_picture();
  EXPECT_EQ(text_engraving_values[TE_ANGLE], 45000);
  EXPECT_EQ(text_engraving_values[TE_X_START], 25400);
  EXPECT_EQ(serial_engraving_values[SE_ANGLE], 45000);
  // The way back must restore both values exactly: 45000 * 10 = 450000, and 25.400 mm is again
  // 1.0000 in.
  set_setting(SETTING_DIMENSIONING, 0);
  draw_text_engraving_picture();
  EXPECT_EQ(text_engraving_values[TE_ANGLE], 450000);
  EXPECT_EQ(text_engraving_values[TE_X_START], 10000);
}

TEST_F(engraving_templates, SerialNumberShowsNumberSixHundredNinetyNineTruncated) {
  struct shown_case {
    float stored;
    int32_t shown;
  };
  // -3.9 must give -3, which tells truncation toward zero from rounding down. 3.0e9 is above the
  // int32 maximum of 2147483647, so it shows 0 and not a wrapped or clamped number.
  const shown_case cases[] = {{12.7f, 12}, {-3.9f, -3}, {1000.0f, 1000}, {3.0e9f, 0}, {-1.0e10f, 0},
                              {INFINITY, 0}, {NAN, 0}};
  int written = 0;
  for (const shown_case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (write_macro_variable(599, c.stored) != 0) continue;  // a value the variable refuses cannot be shown
    ++written;
    // The argument -1 is the entry pass, which reads #599 into the field; 0, used below, is an
    // ordinary pass.
    run_serial_engraving_screen(-1);
    EXPECT_EQ(serial_engraving_values[SE_SERIAL_NUMBER], c.shown);
  }
  EXPECT_GE(written, 5);  // at least the finite values, those beyond int32 included
  // when the return to conversational jog fires after a run
  write_macro_variable(599, 41.0f);
  // Loads 41 into the field first. The variable is then changed to 42 behind the screen, so a
  // final 42 proves that the value was read again.
  run_serial_engraving_screen(-1);
  write_macro_variable(599, 42.0f);
  serial_engraving_template.run_pending = 1;
  serial_engraving_template.start_tick = 1;
  // Each pass moves the tick count on by 100 by hand. The limit of three passes ends the loop even
  // if run_pending is never cleared, and the check after it then fails.
  for (int i = 0; i < 3 && serial_engraving_template.run_pending; ++i) {
    tick_count.store(tick_count.load() + 100);
    run_serial_engraving_screen(0);
  }
  EXPECT_EQ(serial_engraving_template.run_pending, 0);
  EXPECT_EQ(serial_engraving_values[SE_SERIAL_NUMBER], 42);
}

TEST_F(engraving_templates, GoldenPrograms) {
  const lines text_title = {"; (TEXT ENGRAVING);"};
  // With TOOL 0 only the title is written, so a program needs a tool before any motion appears.
  EXPECT_EQ(generate(text_engraving_template), text_title);  // TOOL 0
  int32_t* t = text_engraving_values;
  t[TE_TOOL] = 4, t[TE_X_START] = 10000, t[TE_Y_START] = -5000, t[TE_ANGLE] = 450000;
  // The expected block takes J0.2500 from the height, R0.1000 from the R plane and Z-0.0050 from
  // the depth. E is a third of the feed: F12.0000 gives E4.0000. The text is still empty, which
  // writes the "(Add text here)" placeholder.
  t[TE_TEXT_HEIGHT] = 2500, t[TE_R_PLANE] = 1000, t[TE_DEPTH] = -50;  // a depth typed negative: one minus
  EXPECT_EQ(generate(text_engraving_template),
            (lines{"; (TEXT ENGRAVING);", "; T4 M06;G00 G90 G98 G54 X1.0000 Y-0.5000;", "S3000 M03; G43 H4 Z0.1000 M08;",
                   "G47 P0 X1.0000 Y-0.5000 I45.0000 J0.2500 R0.1000 Z-0.0050 F12.0000 E4.0000 (Add text here);",
                   "G00 G80 Z0.1000 M09;", "M05; G28 G91 Z0;", "G00 G90 G54 X0 Y0; M01;"}));

  int32_t* s = serial_engraving_values;
  EXPECT_EQ(generate(serial_engraving_template), (lines{"; (SERIAL NUMBER ENGRAVING);"}));
  // DIGITS keeps its reset value of 4, hence "(####)", one mark for each digit.
  s[SE_TOOL] = 4, s[SE_X_START] = 10000, s[SE_ANGLE] = 0, s[SE_TEXT_HEIGHT] = 2500, s[SE_R_PLANE] = 1000;
  // A positive depth gives the same Z-0.0050 as the -50 of the text program: the sign typed does
  // not matter.
  s[SE_DEPTH] = 50;
  EXPECT_EQ(generate(serial_engraving_template),
            (lines{"; (SERIAL NUMBER ENGRAVING);", "; T4 M06;G00 G90 G98 G54 X1.0000 Y0.0000;",
                   "S3000 M03; G43 H4 Z0.1000;",
                   "G47 P1 (####) X1.0000 Y0.0000 I0.0000 J0.2500 R0.1000 Z-0.0050 F12.0000 E4.0000;",
                   "G00 G80 Z0.1000;", "M05; G28 G91 Z0;", "G00 G90 G54 X0 Y0;M01"}));
  // metric: coolant on and off; DIGITS 1
  set_setting(SETTING_DIMENSIONING, 1);
  // No picture is drawn after the units switch, so nothing converts the old values; the lengths
  // are entered again in thousandths of a millimetre.
  s[SE_DIGITS] = 1, s[SE_X_START] = 25400, s[SE_TEXT_HEIGHT] = 6350, s[SE_R_PLANE] = 2540, s[SE_DEPTH] = 127;
  tool_feed_rates[3] = 300000;
  EXPECT_EQ(generate(serial_engraving_template),
            (lines{"; (SERIAL NUMBER ENGRAVING);", "; T4 M06;G00 G90 G98 G54 X25.400 Y0.000;",
                   "S3000 M03; G43 H4 Z2.540 M08;",
                   "G47 P1 (#) X25.400 Y0.000 I0.000 J6.350 R2.540 Z-0.127 F300.000 E100.000;",
                   "G00 G80 Z2.540 M09;", "M05; G28 G91 Z0;", "G00 G90 G54 X0 Y0;M01"}));
}

// The longest lines these screens write: a 40-character text or ten "#" with
// every value at its widest, through CYCLE START into the MDI program.
TEST_F(engraving_templates, TheWidestG47BlocksAreWrittenWhole) {
  const std::string text40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+*/";
  ASSERT_EQ(text40.size(), 40u);
  for (bool serial : {false, true}) {
    SCOPED_TRACE(serial);
    reset_engraving_template_words();
    tool_feed_rates[3] = 2147483647;
    int32_t* v = serial ? serial_engraving_values : text_engraving_values;
    // Picks the index for the screen under test, as the two screens number their fields
    // differently.
    auto pick = [serial](int16_t serial_field, int16_t text_field) { return serial ? serial_field : text_field; };
    const int16_t lengths[] = {pick(SE_X_START, TE_X_START), pick(SE_Y_START, TE_Y_START),
                               pick(SE_ANGLE, TE_ANGLE),     pick(SE_TEXT_HEIGHT, TE_TEXT_HEIGHT),
                               pick(SE_R_PLANE, TE_R_PLANE), pick(SE_DEPTH, TE_DEPTH)};
    // Uses -2147483647 and not the int32 minimum, whose magnitude does not fit in an int32. In
    // inch it prints as -214748.3647, twelve characters.
    for (int16_t f : lengths) v[f] = -2147483647;
    v[pick(SE_TOOL, TE_TOOL)] = 4;
    v[pick(SE_WORK_OFFSET, TE_WORK_OFFSET)] = 129;
    if (serial) v[SE_DIGITS] = 10;
    else std::memcpy(engraving_text, text40.c_str(), text40.size() + 1);
    const lines program = generate(serial ? serial_engraving_template : text_engraving_template);
    ASSERT_EQ(program.size(), 7u);
    const std::string& g47 = program[3];
    // Strictly less leaves room for the closing zero. The length alone would not reveal a cut
    // line, so the next check looks for the comment with its closing bracket, which in the text
    // block stands at the very end.
    EXPECT_LT(g47.size(), size_t(template_line_size));
    EXPECT_NE(g47.find(serial ? "(##########)" : "(" + text40 + ");"), std::string::npos) << g47;
    // the whole block reaches program memory
    if (serial) run_serial_engraving_screen(-1);
    else run_text_engraving_screen(-1);
    // CYCLE START is given on an ordinary pass, after the entry pass has set the screen up.
    conversational_key = KSTART;
    if (serial) run_serial_engraving_screen(0);
    else run_text_engraving_screen(0);
    EXPECT_EQ(operating_mode, MODE_MDI);
    const std::string mdi = blocks_text(program_offsets[0]);
    EXPECT_NE(mdi.find(shown(g47.c_str())), std::string::npos) << mdi << "\n" << g47;
    // The golden programs hold no M30, yet the MDI program must contain one.
    EXPECT_NE(mdi.find(shown("M30")), std::string::npos) << mdi;
  }
}

}  // namespace
