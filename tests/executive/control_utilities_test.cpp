/*
 * Checks helpers that turn ticks and typed keys into text or values and hold tool numbers, table
 * sizes and the display mask to their limits. The table tests put neighbouring values on both
 * sides of a limit. The parsers take no text argument, so type() has to load the shared input line
 * before each call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "exec_core_fixture.h"
#include "executive/control_utilities.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/text_formats.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

using control_utilities = exec_core_test;

namespace {
void type(const char* text) {
  clear_input_line();
  std::strcpy(input_line, text);
  input_line_length = int16_t(std::strlen(text));
}
}  // namespace

TEST_F(control_utilities, FormatTicksHms) {
  // One second is 50 ticks, so 50 * 3723 = 186150 gives 1:02:03. At 10000 hours the seconds are
  // dropped, which keeps the text ten characters wide.
  const struct { uint32_t ticks; const char* text; } rows[] = {
      {0, "   0:00:00"},
      {50u * (3600 + 2 * 60 + 3), "   1:02:03"},
      {50u * 59, "   0:00:59"},
      {50u * 3600 * 9999, "9999:00:00"},
      {50u * 3600 * 10000 + 50 * 60 * 5, "  10000:05"},
  };
  char buffer[32];
  for (auto r : rows) EXPECT_STREQ(format_ticks_hms(buffer, r.ticks), r.text) << r.ticks;
}

TEST_F(control_utilities, ParseInputLineDigits) {
  // Five digits pass and six give -1, counted from start, so T42 read from 1 gives 42. An empty
  // line gives 0, not -1.
  const struct { const char* text; int16_t start; int32_t value; } rows[] = {
      {"12345", 0, 12345}, {"123456", 0, -1}, {"12a", 0, -1}, {"", 0, 0}, {"T42", 1, 42}, {"T1234567", 1, -1},
  };
  for (auto r : rows) {
    type(r.text);
    EXPECT_EQ(parse_input_line_digits(r.start), r.value) << r.text;
  }
}

TEST_F(control_utilities, ParseInputLineNumber) {
  const struct { const char* text; int16_t result; float value; } rows[] = {
      {"-123.4567", -1, -123.4567f}, {"+5", -1, 5.0f}, {"1234", 0, 0}, {"1.2.3", 0, 0},
      {"1.23456", 0, 0},             {"", 0, 0},       {"12X", 0, 0},   {".5", -1, 0.5f},
  };
  for (auto r : rows) {
    type(r.text);
    float out = 0;
    // The 3 and 4 limit the digits before and after the point, so 1234 and 1.23456 are refused
    // with 0.
    EXPECT_EQ(parse_input_line_number(&out, 3, 4), r.result) << r.text;
    if (r.result) {
      EXPECT_FLOAT_EQ(out, r.value) << r.text;
    }
  }
}

TEST_F(control_utilities, ValidateToolNumber) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's highest tool number is its turret's (tests/lathe/positions_test_lathe.cpp)";
  set_par<65>(20);  // NUMBER OF TOOLS
  // A tool of -1 asks for the highest number: parameter 65 for changer 1, but 200 for changer 5. A
  // number above it gives 0.
  const struct { int32_t changer; int16_t tool; int16_t result; } rows[] = {
      {5, 201, 0}, {5, -1, 200}, {5, 200, 200}, {1, 20, 20}, {1, 21, 0}, {1, -1, 20}, {10, 150, 150},
  };
  for (auto r : rows) {
    set_par<710>(r.changer);
    EXPECT_EQ(validate_tool_number(r.tool), r.result) << r.changer << " " << r.tool;
  }
}

TEST_F(control_utilities, TableSizeClasses) {
  const struct { int16_t rows, cls; } rows[] = {{33, 1}, {34, 2}, {199, 2}, {200, 3}, {799, 3}, {800, 4}};
  for (auto r : rows) {
    EXPECT_EQ(set_table_size_class(r.rows), r.rows);
    EXPECT_EQ(table_size_class, r.cls);
  }
}

TEST_F(control_utilities, ClearingTheLastDisplayBitSaysDisplaysOff) {
  install_english();
  display_update_mask = 0;
  set_display_update_bit(3);
  EXPECT_EQ(check_displays_on(), -1);
  clear_display_update_bit(3);
  EXPECT_EQ(display_update_mask, 0);
  // Compared before the second check_displays_on() call, so the message is the one left by
  // clearing the bit.
  EXPECT_STREQ(message_line_text, get_message_text(91));  // "DISPLAYS OFF"
  EXPECT_EQ(check_displays_on(), 0);
}

TEST_F(control_utilities, CopyPaddedText) {
  char out[16];
  EXPECT_EQ(copy_padded_text(out, "ABC", 6), 3);
  EXPECT_STREQ(out, "ABC   ");
  EXPECT_EQ(copy_padded_text(out, "ABCDEFGH", 4), 4);
  EXPECT_STREQ(out, "ABCD");
}

TEST_F(control_utilities, DriveBitCharactersNeedTheDigitalDrive) {
  // Without bit 0x800 in parameter 278 the drive bit reads as a star instead of 0 or 1.
  EXPECT_EQ(drive_status_bit_char(0), '*');
  set_par<278>(0x800);
  spindle_drive_status_word.store(0x2);
  EXPECT_EQ(drive_status_bit_char(1), '1');
  EXPECT_EQ(drive_status_bit_char(0), '0');
  spindle_drive_status_word.store(0);
}
