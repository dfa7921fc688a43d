// The lathe cycle screens' frame through a test screen of three fields (two
// columns), and the RAPID and FEED screens on it: the focus keys and WRITE,
// the shared checks and the error text, the numbers of the generated lines,
// the unit conversion, the golden lines of both screens, the hand-off into
// MDI and into the recorder program with its refusals, and the mended spindle
// angle and over-long lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cycle_screen_support.h"
#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "conversational/recorder.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "lathe/conversational/cycle_screens.h"
#include "offsets/offset_tables.h"
#include "screen/format.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"
#include "executive/machine_services.h"
#include "executive/operating_modes.h"
#include "executive/discrete_io.h"

namespace {

// --- a test screen: LENGTH and COUNT in the first column, SECOND beside LENGTH ---
int32_t test_length, test_count, test_second;
conv_field_slot_rec test_slots[3];
conv_field_slot_rec* test_current;
input_field_rec test_widgets[3];
int16_t test_sent_flag;
int32_t test_sent_tick;
int16_t test_highlights;
int32_t* const test_values[3] = {&test_length, &test_count, &test_second};
// Language texts of existing fields stand in for the labels and help lines.
const cycle_field_def test_defs[3] = {
    {2048, 2050, 1, 1, 3, 15, 4, 2, 1, 2, 2},
    {2266, 2270, 0, 1, 7, 15, 8, 0, 2, 1, 1},
    {2056, 2058, 1, 17, 3, 31, 4, 1, 0, 0, 0},
};
const cycle_screen_rec test_screen = {
    test_slots, test_widgets, test_values, test_defs, 3, &test_current, &test_sent_flag, &test_sent_tick,
    [] { fill_cycle_slots(&test_screen); },
    [] { ++test_highlights; },
    [] {},
    [] {},
    nullptr, 0};

struct cycle_screens : cycle_screen_test {
  void reset_screen_words() override {
    reset_cycle_rapid_words();
    reset_cycle_feed_words();
  }
  void SetUp() override {
    cycle_screen_test::SetUp();
    test_length = test_count = test_second = 0;
    test_sent_flag = 0;
    test_sent_tick = 0;
    test_highlights = 0;
    run_cycle_screen_pass(&test_screen, -1);
  }
  void TearDown() override {
    spindle_encoder_position.store(0);
    debug_display_mode = 0;
    cycle_screen_test::TearDown();
  }
  static void key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    run_cycle_screen_pass(&test_screen, 0);
  }
  static bool has(const std::string& text, const char* line) { return text.find(shown(line)) != std::string::npos; }
};

TEST_F(cycle_screens, FocusKeysAndWriteFollowTheLinks) {
  struct focus_case {
    int16_t from;
    int16_t key;
    const char* typed;
    int16_t to;
    int32_t length;       // LENGTH afterwards
    int16_t key_after;
  };
  const focus_case cases[] = {
      {0, KWRITE, nullptr, 1, 7, KWRITE},  // an empty line: nothing stored, the key stays
      {0, KWRITE, "2.5", 1, 25000, 0},     // stored in 0.0001 in
      {2, KDOWN, nullptr, 0, 7, 0},        // the last slot wraps to the first
      {0, KUP, nullptr, 2, 7, 0},          // and back
      {0, KLEFT, nullptr, 2, 7, 0},        // the first column wraps to the last, same row
      {2, KRIGHT, nullptr, 0, 7, 0},
      {1, KLEFT, nullptr, 1, 7, 0},        // alone in its row: the focus stays
      {1, KRIGHT, nullptr, 1, 7, 0},
      {1, KFUN1, nullptr, 1, 7, KFUN1},    // other keys leave the focus
  };
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    test_current = &test_slots[c.from];
    test_length = 7;
    key(c.key, c.typed);
    EXPECT_EQ(test_current, &test_slots[c.to]);
    EXPECT_EQ(test_length, c.length);
    EXPECT_EQ(conversational_key, c.key_after);
    EXPECT_EQ(input_line_length, 0);
  }
  // a move shows the new slot's help
  test_current = &test_slots[0];
  key(KDOWN);
  EXPECT_TRUE(screen_shows("Enter the tool to be used."));
}

TEST_F(cycle_screens, SharedChecks) {
  EXPECT_EQ(t_word_base(0) + 0, 0);
  EXPECT_EQ(t_word_base(7) + 7, 707);
  EXPECT_EQ(t_word_base(12) + 12, 1212);
  for (int32_t wo : {54, 59, 110, 129}) EXPECT_EQ(check_cycle_work_offset(wo), 0) << wo;
  for (int32_t wo : {0, 53, 60, 109, 130, 154}) EXPECT_EQ(check_cycle_work_offset(wo), 1) << wo;

  struct tool_case {
    int32_t tools;  // NUMBER OF TOOLS
    int32_t tool;
    int16_t error;
  };
  const tool_case tools[] = {{12, 0, 1}, {12, 1, 0}, {12, 12, 0}, {12, 13, 1}, {12, -1, 1},
                             // a tool beyond the 50-tool offset table, whatever NUMBER OF TOOLS says
                             {60, 50, 0}, {60, 51, 1}, {60, 60, 1}};
  for (const tool_case& c : tools) {
    SCOPED_TRACE(testing::Message() << "tools " << c.tools << " tool " << c.tool);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, c.tools);
    EXPECT_EQ(check_cycle_tool(c.tool), c.error);
    EXPECT_EQ(check_cycle_tool_offsets(c.tool), 0);  // never read for an invalid tool, and tool 1-50 hold offsets
  }

  // Offsets as shown: magnitudes up to 4 tenths show as zero, except in the
  // debug display mode, where only an exact zero is refused.
  struct offset_case {
    int32_t x, z;
    int16_t debug;
    int16_t error;
  };
  const offset_case offsets[] = {
      {10000, 5000, 0, 0}, {0, 5000, 0, 1},  {10000, 0, 0, 1},  {10000, 4, 0, 1}, {10000, -4, 0, 1},
      {10000, 5, 0, 0},    {10000, -5, 0, 0}, {4, 5000, 0, 1},  {10000, 4, 1, 0}, {10000, -4, 1, 0},
      {10000, 0, 1, 1},    {0, 5000, 1, 1},
  };
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
  for (const offset_case& c : offsets) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z << " debug " << c.debug);
    tool_offset_table[TOOL_X_GEOMETRY][2] = c.x;
    tool_offset_table[TOOL_Z_GEOMETRY][2] = c.z;
    debug_display_mode = c.debug ? DEBUG_DISPLAY_MODE_ON : 0;
    EXPECT_EQ(check_cycle_tool_offsets(3), c.error);
  }
}

TEST_F(cycle_screens, ErrorTextIsTheFirstSetFlags) {
  const int16_t messages[7] = {2277, 2278, 0, 0, 0, 0, 2281};
  struct text_case {
    int16_t errors[7];
    const char* shown;  // nullptr: the window hidden
  };
  const text_case cases[] = {
      {{0, 0, 0, 0, 0, 0, 1}, "CHECK YOUR TOOL OFFSETS."},
      {{0, 1, 0, 0, 0, 0, 1}, "INVALID WORK OFFSET NUMBER."},
      {{1, 1, 0, 0, 0, 0, 1}, "INVALID TOOL NUMBER."},
      {{0, 0, 0, 0, 0, 0, 0}, nullptr},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.shown ? c.shown : "none");
    hide_conv_message();
    show_conv_message("OLD TEXT", 0);
    show_cycle_error_text(c.errors, 7, 7, messages);
    EXPECT_EQ(any_cycle_error(c.errors, 7), c.shown ? -1 : 0);
    if (c.shown) {
      EXPECT_TRUE(screen_shows(c.shown));
      EXPECT_EQ(conv_message_shown, -1);
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  // an index without a text of its own shows nothing new
  const int16_t only_2[7] = {0, 0, 1, 0, 0, 0, 0};
  hide_conv_message();
  show_cycle_error_text(only_2, 7, 7, messages);
  EXPECT_EQ(conv_message_shown, 0);
}

// Each value is a float of the field / 10000.0 or / 1000.0, printed as the
// C library prints it.
TEST_F(cycle_screens, NumbersAsTheCLibraryPrintsTheirFloats) {
  struct number_case {
    int16_t metric;
    int32_t value;
    const char* text;
  };
  const number_case cases[] = {
      {0, 25400, "2.5400"},     {0, -5000, "-0.5000"},    {0, 0, "0.0000"},        {0, 60, "0.0060"},
      {0, 1, "0.0001"},         {0, -1, "-0.0001"},       {1, -25400, "-25.400"},  {1, 152, "0.152"},
      {1, 2540, "2.540"},       {1, 0, "0.000"},          {0, 2147483647, nullptr}, {0, -2147483647 - 1, nullptr},
      {1, 2147483647, nullptr}, {1, 123456789, nullptr},  {0, 99999999, nullptr},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << (c.metric ? " mm" : " in"));
    set_setting(SETTING_DIMENSIONING, c.metric);
    const float v = cycle_length(c.value);
    EXPECT_EQ(v, float(double(c.value) / (c.metric ? 1000.0 : 10000.0)));
    char ours[cycle_line_room("%2.4f")];
    char theirs[64];
    format_string(ours, cycle_length_format(), v);
    std::snprintf(theirs, sizeof theirs, c.metric ? "%2.3f" : "%2.4f", double(v));
    EXPECT_STREQ(ours, theirs);
    if (c.text) {
      EXPECT_STREQ(ours, c.text);
    }
  }
  // a computed zero that is negative keeps its sign
  char text[cycle_line_room("%2.4f")];
  format_string(text, "%2.4f", -0.0f);
  EXPECT_STREQ(text, "-0.0000");
  format_string(text, "%2.3f", -0.0004f);
  EXPECT_STREQ(text, "-0.000");
  // the line buffers hold the longest values
  EXPECT_GE(sizeof(rapid_move_lines_rec::move), sizeof "G00 X-2147483.750 Z-2147483.750;");
  EXPECT_GE(sizeof(feed_move_lines_rec::head), sizeof ";(FEED); T-2147483648; G-2147483648; G97 S-2147483648 M03;");
}

TEST_F(cycle_screens, GoldenLines) {
  struct rapid_case {
    int16_t metric;
    int32_t tool, work_offset, x, z;
    const char* head;
    const char* move;
  };
  const rapid_case rapids[] = {
      {0, 1, 54, 20000, 1000, "(RAPID); T101; G54;", "G00 X2.0000 Z0.1000;"},
      {1, 1, 54, 50800, 2540, ";(RAPID); T101; G54;", "G00 X50.800 Z2.540;"},
      {0, 0, 129, -5, 0, "(RAPID); T0; G129;", "G00 X-0.0005 Z0.0000;"},
      {0, 7, 110, 0, -12345, "(RAPID); T707; G110;", "G00 X0.0000 Z-1.2345;"},
  };
  for (const rapid_case& c : rapids) {
    SCOPED_TRACE(c.move);
    set_setting(SETTING_DIMENSIONING, c.metric);
    rapid_move_tool = c.tool;
    rapid_move_work_offset = c.work_offset;
    rapid_move_x = c.x;
    rapid_move_z = c.z;
    rapid_move_lines_rec lines;
    format_rapid_move_lines(&lines);
    EXPECT_STREQ(lines.head, c.head);
    EXPECT_STREQ(lines.move, c.move);
  }
  struct feed_case {
    int16_t metric;
    int32_t tool, work_offset, rpm, dx, dz, feed;
    const char* head;
    const char* move;
  };
  const feed_case feeds[] = {
      {0, 3, 55, 800, -5000, -10000, 60, ";(FEED); T303; G55; G97 S800 M03;", "G01 U-0.5000 W-1.0000 F0.0060;"},
      {0, 1, 54, 1000, -5000, 0, 60, ";(FEED); T101; G54; G97 S1000 M03;", "G01 U-0.5000 W0.0000 F0.0060;"},
      {1, 2, 54, 600, -12700, -25400, 152, ";(FEED); T202; G54; G97 S600 M03;", "G01 U-12.700 W-25.400 F0.152;"},
  };
  for (const feed_case& c : feeds) {
    SCOPED_TRACE(c.move);
    set_setting(SETTING_DIMENSIONING, c.metric);
    feed_move_tool = c.tool;
    feed_move_work_offset = c.work_offset;
    feed_move_rpm = c.rpm;
    feed_move_delta_x = c.dx;
    feed_move_delta_z = c.dz;
    feed_move_feed = c.feed;
    feed_move_lines_rec lines;
    format_feed_move_lines(&lines);
    EXPECT_STREQ(lines.head, c.head);
    EXPECT_STREQ(lines.move, c.move);
  }
}

// Lengths follow DIMENSIONING once per change, truncated; counts stay.
TEST_F(cycle_screens, UnitSwitchConvertsTheLengthsOnce) {
  setup_rapid_move_fields();
  setup_feed_move_fields();
  EXPECT_EQ(feed_move_feed, 60);  // the inch default at the first set-up
  rapid_move_x = 25400;
  rapid_move_z = -1000;
  rapid_move_tool = 7;
  rapid_move_work_offset = 55;
  feed_move_rpm = 800;
  set_setting(SETTING_DIMENSIONING, 1);
  setup_rapid_move_fields();
  setup_feed_move_fields();
  EXPECT_EQ(rapid_move_x, 64516);  // 64.516 mm
  EXPECT_EQ(rapid_move_z, -2540);
  EXPECT_EQ(rapid_move_tool, 7);
  EXPECT_EQ(rapid_move_work_offset, 55);
  EXPECT_EQ(feed_move_feed, 152);
  EXPECT_EQ(feed_move_rpm, 800);
  setup_rapid_move_fields();  // no second conversion
  EXPECT_EQ(rapid_move_x, 64516);
  EXPECT_EQ(static_cast<input_field_rec*>(feed_move_fields[4].widget)->kind, CYCLE_KIND_MM);
  EXPECT_STREQ(static_cast<input_field_rec*>(feed_move_fields[4].widget)->label, "MM PER REV ");
  EXPECT_EQ(static_cast<input_field_rec*>(feed_move_fields[5].widget)->kind, CYCLE_KIND_COUNT);
  set_setting(SETTING_DIMENSIONING, 0);
  setup_feed_move_fields();
  EXPECT_EQ(feed_move_feed, 59);  // truncated both ways: 0.0059 in
  EXPECT_STREQ(static_cast<input_field_rec*>(feed_move_fields[4].widget)->label, "FEED PER REV");
}

// A metric machine: the first set-up converts the inch start values, then
// writes the metric default.
TEST_F(cycle_screens, FirstSetUpOnAMetricMachineWritesTheMetricDefault) {
  set_setting(SETTING_DIMENSIONING, 1);
  setup_feed_move_fields();
  EXPECT_EQ(feed_move_feed, 152);
  EXPECT_EQ(feed_move_rpm, 1000);
  EXPECT_EQ(feed_move_units_seen, 1);
}

TEST_F(cycle_screens, RapidAndFeedSideKeys) {
  handle_rapid_move_key(-1);
  for (int16_t slot = 0; slot < 4; ++slot)
    for (int16_t k : {KLEFT, KRIGHT}) {
      rapid_move_current_slot = &rapid_move_fields[slot];
      conversational_key = k;
      handle_rapid_move_key(0);
      EXPECT_EQ(rapid_move_current_slot, &rapid_move_fields[slot]) << slot;
    }
  handle_feed_move_key(-1);
  struct side_case {
    int16_t from, key, to;
  };
  const side_case sides[] = {{0, KLEFT, 4}, {0, KRIGHT, 4}, {4, KLEFT, 0}, {4, KRIGHT, 0}, {1, KLEFT, 5},
                             {1, KRIGHT, 5}, {5, KLEFT, 1}, {5, KRIGHT, 1}, {2, KLEFT, 2}, {3, KRIGHT, 3},
                             {5, KDOWN, 0},  {0, KUP, 5},   {3, KDOWN, 4}};
  for (const side_case& c : sides) {
    feed_move_current_slot = &feed_move_fields[c.from];
    conversational_key = c.key;
    handle_feed_move_key(0);
    EXPECT_EQ(feed_move_current_slot, &feed_move_fields[c.to]) << c.from << " " << c.key;
  }
}

TEST_F(cycle_screens, CycleStartWritesMdiAndReturnsToConversationalJogAfterRest) {
  handle_rapid_move_key(-1);
  rapid_move_x = 20000;
  rapid_move_z = 1000;
  axis_jog_states[0] = 1;  // conversational jog's handle axis
  conversational_key = KSTART;
  handle_rapid_move_key(0);
  EXPECT_EQ(conversational_key, KSTART);  // left for the machine keys
  EXPECT_EQ(operating_mode, MODE_MDI);
  for (int16_t s : axis_jog_states) EXPECT_EQ(s, 0);
  const std::string text = mdi();
  for (const char* line : {"(RAPID)", "T101", "G54", "G00 X2. Z0.1", "M30"}) EXPECT_TRUE(has(text, line)) << line << "\n" << text;
  EXPECT_LT(text.find(shown("(RAPID)")), text.find(shown("M30"))) << text;
  EXPECT_EQ(rapid_move_sent_flag, 1);
  // one second at rest
  conversational_key = 0;
  tick_count.store(1000);
  handle_rapid_move_key(0);
  EXPECT_EQ(rapid_move_sent_tick, 1000);
  tick_count.store(1050);
  handle_rapid_move_key(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  tick_count.store(1051);
  handle_rapid_move_key(0);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  EXPECT_EQ(rapid_move_sent_flag, 0);
  EXPECT_EQ(rapid_move_sent_tick, 1000);  // cleared only by the next hand-off
}

TEST_F(cycle_screens, RefusedCycleStartsWriteNothing) {
  struct refusal {
    const char* what;
    void (*prepare)();
    void (*undo)();
    const char* message;
    bool key_used;  // a field check's refusal uses CYCLE START up: its message alone answers
  };
  const refusal cases[] = {
      {"alarm", [] { alarm_count = 1; }, [] { alarm_count = 0; }, nullptr, false},
      {"busy", [] { controller_mailbox.busy.store(1); }, [] { controller_mailbox.busy.store(0); }, "WAIT OR RESET",
       false},
      {"tool", [] { feed_move_tool = 13; }, [] { feed_move_tool = 1; }, nullptr, true},
      {"work offset", [] { feed_move_work_offset = 60; }, [] { feed_move_work_offset = 54; }, nullptr, true},
      {"offsets", [] { tool_offset_table[TOOL_Z_GEOMETRY][0] = 3; },
       [] { tool_offset_table[TOOL_Z_GEOMETRY][0] = 5000; }, nullptr, true},
      {"single block in a cycle", [] { run_state = 2; single_block_switch = -1; },
       [] { run_state = 0; single_block_switch = 0; }, nullptr, false},
      {"feed hold in a cycle", [] { run_state = 2; execution_state.store(EXEC_FEED_HOLD); },
       [] { run_state = 0; execution_state.store(0); }, nullptr, false},
  };
  handle_feed_move_key(-1);
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const bytes before = memory();
    message_line_text[0] = 0;
    c.prepare();
    conversational_key = current_key = KSTART;
    handle_feed_move_key(0);
    c.undo();
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(operating_mode, MODE_CONV_JOG);
    EXPECT_EQ(feed_move_sent_flag, 0);
    EXPECT_EQ(conversational_key, c.key_used ? 0 : KSTART);
    EXPECT_EQ(current_key, c.key_used ? 0 : KSTART);
    current_key = 0;
    if (c.message) {
      EXPECT_NE(message().find(c.message), std::string::npos) << message();
    }
  }
  // #3004 value 2 lets a held cycle's screen hand off
  run_state = 2;
  execution_state.store(EXEC_FEED_HOLD);
  run_mode_marks = 0x4;
  conversational_key = KSTART;
  handle_feed_move_key(0);
  run_state = 0;
  execution_state.store(0);
  run_mode_marks = 0;
  EXPECT_EQ(feed_move_sent_flag, 1);
}

TEST_F(cycle_screens, FieldErrorShowsOnTheNextFocusMove) {
  handle_feed_move_key(-1);
  feed_move_work_offset = 109;
  conversational_key = KSTART;
  handle_feed_move_key(0);
  EXPECT_EQ(feed_move_errors[1], 1);
  EXPECT_FALSE(screen_shows("INVALID WORK OFFSET NUMBER."));
  conversational_key = KDOWN;
  handle_feed_move_key(0);
  EXPECT_TRUE(screen_shows("INVALID WORK OFFSET NUMBER."));
  conversational_key = KDOWN;  // any key hides it; the flags keep their values
  handle_feed_move_key(0);
  EXPECT_EQ(feed_move_errors[1], 1);
}

TEST_F(cycle_screens, RecordRequestWritesO90000AndReselectsTheProgram) {
  ASSERT_EQ(add_program(1234, {"G00 X1."}), 0);
  type_input("O1234");
  ASSERT_EQ(select_program_command(0), 0);
  handle_rapid_move_key(-1);
  recorder_state = RECORDER_OUTPUT;
  handle_rapid_move_key(0);
  recorder_state = 0;
  ASSERT_GE(find_program(RECORDER_PROGRAM_NUMBER), 0);
  const std::string text = blocks_text(program_offsets[find_program(RECORDER_PROGRAM_NUMBER)]);
  for (const char* line : {"(KWZ RECORDER TEMP)", "(RAPID)", "T101", "G00 X0. Z0.", "M01"})
    EXPECT_TRUE(has(text, line)) << line << "\n" << text;
  EXPECT_FALSE(has(text, "M30")) << text;
  EXPECT_EQ(program_numbers[current_program], 1234);
  EXPECT_EQ(rapid_move_sent_flag, 1);
  // refused: O90000 current
  type_input("O90000");
  ASSERT_EQ(select_program_command(0), 0);
  rapid_move_sent_flag = 0;
  const bytes before = memory();
  recorder_state = RECORDER_OUTPUT;
  handle_rapid_move_key(0);
  recorder_state = 0;
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(rapid_move_sent_flag, 0);
  EXPECT_NE(message().find("PROGRAM IN USE"), std::string::npos) << message();
}

TEST_F(cycle_screens, LongLinesAreHandedOverWhole) {
  set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
  // 120 characters: four moves and an M01, each block ended by ";"
  std::string line;
  for (const char* block : {"G01 U-0.5000 W0.0000 F0.0060;", "G01 U-0.5001 W0.0000 F0.0060;",
                            "G01 U-0.5002 W0.0000 F0.0060;", "G01 U-0.5003 W0.0000 F0.0060;", "M01;"})
    line += block;
  ASSERT_EQ(line.size(), 120u);
  append_program_line(line.c_str());
  const std::string text = mdi();
  for (const char* block : {"G01 U-0.5 W0. F0.006", "G01 U-0.5001 W0. F0.006", "G01 U-0.5002 W0. F0.006",
                            "G01 U-0.5003 W0. F0.006", "M01"})
    EXPECT_TRUE(has(text, block)) << block << "\n" << text << message();
  // beyond the input line: refused whole, nothing written
  const bytes before = memory();
  const std::string too_long(input_line_size, 'G');
  append_program_line(too_long.c_str());
  EXPECT_EQ(memory(), before);
}

TEST_F(cycle_screens, SpindleAngleWithinOneTurn) {
  struct angle_case {
    int32_t steps, count, angle;
  };
  const angle_case cases[] = {
      {4096, 0, 0},          {4096, 1024, 270000},  {4096, -1024, 90000},  {4096, 6144, 180000},
      {4096, -6144, 180000}, {4096, 4096, 0},       {4096, -4096, 0},      {4096, 2147483647, 87},
      {0, 1234, 0},          {-5, 1234, 0},         {360000, -1, 1},
  };
  for (const angle_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " " << c.count);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, c.steps);
    spindle_encoder_position.store(c.count);
    const int32_t angle = read_spindle_angle();
    EXPECT_EQ(angle, c.angle);
    EXPECT_GE(angle, 0);
    EXPECT_LT(angle, 360000);
  }
  spindle_encoder_position.store(0);
}

}  // namespace

namespace {

// Conversational jog puts X and Z on the handwheels: the status bar's jog
// field names them with the LATHE's "-MAN" right after the letters.
TEST_F(cycle_screens, JogFieldNamesTheHandwheelAxes) {
  set_parameter_by_number(315, CS4_MANUAL_JOG);
  operating_mode = MODE_CONV_JOG;
  status_snapshot = status_snapshot_rec{};
  status_snapshot.axis_jog_state[0] = 15;
  status_snapshot.axis_jog_state[2] = 15;
  status_dirty = 0;  // jog lock and remote jog as drawn: the handwheel axes changed
  char text[64];
  int16_t flag = 0;
  ASSERT_EQ(build_jog_field(text, &flag), -1);
  EXPECT_STREQ(text, "XZ-MAN");
}

}  // namespace
