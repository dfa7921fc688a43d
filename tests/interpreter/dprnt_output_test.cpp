// DPRNT statements as the block parser meets them: the line sent over port 2
// (a pseudo-terminal read as a terminal program would) with its end-of-block
// pattern, the formatted values, the refusals and their stop codes, and the
// POPEN / PCLOS codes of setting 70.
#include <string>

#include "../transfer/serial_fixture.h"
#include "interpreter_support.h"
#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/block_parser.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "program/tokenizer.h"
#include "transfer/rs232.h"

namespace {

constexpr int32_t block_at = 2000000;

struct Dprnt : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_EOB_PATTERN, 0);
    configure_serial_ports();
    received(5);  // nothing left from the set-up
    reset_modal_codes();
    reset_motion_queue();
    alarm_count = 0;
    pending_stop_code = 0;
  }

  // Frames items as one block at block_at.
  static void store_items(const uint8_t* items, int16_t n) { frame_block_items(program_memory + block_at, items, n); }
  // Tokenises line as the editor stores it and parses it; the parser's result.
  static int16_t parse(const std::string& line) {
    std::memcpy(token_text_buffer, line.data(), line.size());
    const int16_t n = tokenize_block_text(int16_t(line.size()));
    EXPECT_GE(n, 0) << line;
    if (n < 0) return -1;
    store_items(block_line_buffer, n);
    return parse_block(block_at, program_memory);
  }
  static void set_var(int32_t n, float v) { ASSERT_EQ(write_macro_variable(n, v), 0); }
};

struct line_case {
  const char* block;
  float value;       // #1
  int32_t spaces;    // setting 69
  const char* sent;  // with the CR LF of setting 25 = 0
};

TEST_F(Dprnt, ValuesAreFormattedByTheirFormat) {
  const line_case cases[] = {
      {"DPRNT[X#1[44]]", 1.5f, 0, "X1.5000\r\n"},
      {"DPRNT[X#1[44]]", 1.5f, 1, "X   1.5000\r\n"},
      {"DPRNT[X#1[44]]", MACRO_VACANT, 0, "X0.0000\r\n"},
      // More integer digits than the format gives: all of them, none lost.
      {"DPRNT[#1[44]]", 123456.5f, 0, "123456.5000\r\n"},
      {"DPRNT[#1[44]]", 123456.5f, 1, "123456.5000\r\n"},
      {"DPRNT[#1[12]]", 99.f, 1, "99.00\r\n"},
      // The sign goes in front of the field.
      {"DPRNT[#1[32]]", -2.25f, 0, "-2.25\r\n"},
      {"DPRNT[#1[32]]", -2.25f, 1, "-  2.25\r\n"},
      // No decimals: no point; a format of 0 integer digits prints one.
      {"DPRNT[#1[40]]", 7.6f, 1, "   8\r\n"},
      {"DPRNT[#1[05]]", 0.5f, 0, "0.50000\r\n"},
      // '*' is a blank, letters go upper case, plain text alone is sent as it is.
      {"DPRNT[tool*#1[20]*ok]", 12.f, 0, "TOOL 12 OK\r\n"},
      {"DPRNT[PART-1/2.]", 0.f, 0, "PART-1/2.\r\n"},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.block);
    set_setting(SETTING_DPRNT_LEADING_SPACES, c.spaces);
    set_var(1, c.value);
    pending_stop_code = 0;
    EXPECT_EQ(parse(c.block), 0);
    EXPECT_EQ(pending_stop_code, 0);
    EXPECT_EQ(received(), c.sent);
  }
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Dprnt, LineEndsWithTheEndOfBlockPatternOfSetting25) {
  set_var(1, 3.f);
  const struct { int32_t pattern; const char* sent; } rows[] = {
      {0, "A3\r\n"}, {1, "A3\n"}, {2, "A3\n\r\r"}, {3, "A3\r"},
  };
  for (const auto& r : rows) {
    set_setting(SETTING_EOB_PATTERN, r.pattern);
    EXPECT_EQ(parse("DPRNT[A#1[10]]"), 0);
    EXPECT_EQ(received(), r.sent) << "pattern " << r.pattern;
  }
}

TEST_F(Dprnt, LargestValuesAreSentWhole) {
  // Forty variables, as many as one statement holds, each at the largest float.
  std::string text = "DPRNT[";
  std::string expected;
  const std::string largest = "340282346638528859811704183484516925440.00";
  for (int i = 0; i < 40; ++i) {
    text += "#1[12]";
    expected += largest;
  }
  text += "]";
  set_var(1, 3.4028235e38f);
  EXPECT_EQ(parse(text), 0);
  EXPECT_EQ(received(), expected + "\r\n");
}

struct refusal_case {
  const char* block;
  int16_t stop;
};

TEST_F(Dprnt, RefusedStatementsSendNothingAndStopTheRead) {
  const refusal_case cases[] = {
      {"DPRNT[#1]", ALARM_ILLEGAL_DPRNT},        // a variable without its format
      {"DPRNT[X#1]", ALARM_ILLEGAL_DPRNT},
      {"DPRNT[#1#2[44]]", ALARM_ILLEGAL_DPRNT},  // a variable while another waits
      {"DPRNT[A] X1.", ALARM_COMMAND_ON_DPRNT_LINE},
      {"DPRNT[#1[44]] M30", ALARM_COMMAND_ON_DPRNT_LINE},
      {"DPRNT[#15000[44]]", ALARM_ILLEGAL_MACRO_VARIABLE},  // no such variable
      {"N10 DPRNT[X]", ALARM_ILLEGAL_DPRNT},     // not the first word
  };
  set_var(1, 1.f);
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.block);
    pending_stop_code = 0;
    EXPECT_EQ(parse(c.block), c.stop);
    EXPECT_EQ(received(), "");
  }
}

TEST_F(Dprnt, DamagedStoredStatementIsRefused) {
  // '!' 33, length, then a format with no variable before it; and a statement
  // whose length byte points past its end mark.
  const uint8_t format_first[] = {'!', 33, 8, '[', 44, 34, 8, ' '};
  const uint8_t control_char[] = {'!', 33, 7, 'A', 7, 34, 7, ' '};
  const uint8_t no_end_mark[] = {'!', 33, 6, 'A', 'B', 'C', 'D', 'E'};
  for (const auto* items : {format_first, control_char, no_end_mark}) {
    store_items(items, 8);
    pending_stop_code = 0;
    EXPECT_EQ(parse_block(block_at, program_memory), ALARM_ILLEGAL_DPRNT);
    EXPECT_EQ(received(), "");
  }
}

TEST_F(Dprnt, ReadAheadKeepsTheStopCodeOfARefusedStatement) {
  const std::string line = "DPRNT[#1]";
  std::memcpy(token_text_buffer, line.data(), line.size());
  const int16_t n = tokenize_block_text(int16_t(line.size()));
  ASSERT_GE(n, 0);
  store_items(block_line_buffer, n);
  run_position = block_at;
  EXPECT_EQ(parse_next_block(), 0);
  EXPECT_EQ(pending_stop_code, ALARM_ILLEGAL_DPRNT);
}

TEST_F(Dprnt, OpenAndCloseCodesFollowSetting70) {
  for (int32_t on : {0, 1}) {
    set_setting(SETTING_DPRNT_OPEN_CLOS_DCODE, on);
    EXPECT_EQ(parse("POPEN"), 0);
    EXPECT_EQ(received(), on ? "\x12" : "");
    EXPECT_EQ(parse("PCLOS"), 0);
    EXPECT_EQ(received(), on ? "\x14" : "");
  }
}

}  // namespace
