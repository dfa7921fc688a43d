// The OD GROOVE, ID GROOVE, PART OFF, PART OFF WITH PECK, DRILL and PECK
// DRILL cycle screens: their
// generated lines (hand-worked examples in both units), the dwell typed and
// written in both units, their checks and the first message, the focus
// links, the first-set-up feed and the unit switch, and CYCLE START writing
// the lines into MDI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cycle_screen_support.h"
#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/recorder.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "interpreter/run_state.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_drill.h"
#include "lathe/conversational/cycle_groove.h"
#include "offsets/offset_tables.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

// Covers three modules with a reset each: DRILL with PECK DRILL, the two GROOVE screens and the
// two PART OFF screens. Tests that want another first visit call just the reset of the module they
// work on.
struct groove_drill : cycle_screen_test {
  void reset_screen_words() override {
    reset_cycle_drill_words();
    reset_cycle_groove_words();
    reset_cycle_part_off_words();
  }
  static input_field_rec* widget(const conv_field_slot_rec& s) { return static_cast<input_field_rec*>(s.widget); }
  // Types text on the focused DRILL slot and presses WRITE.
  static void write_drill(int16_t slot, const char* text) {
    // The focus is set directly, so the screen must have been entered with -1 beforehand. WRITE
    // then moves the focus on, which is why the slot is chosen anew for each entry.
    drill_current_slot = &drill_fields[slot];
    type_input(text);
    conversational_key = KWRITE;
    handle_drill_key(0);
  }
};

TEST_F(groove_drill, GoldenLines) {
  struct drill_case {
    const char* what;
    bool peck;
    int16_t metric;
    // Both drill screens use this one record, though neither has a field for everything in it:
    // DRILL has no peck and PECK DRILL no dwell. The order here is therefore not the order of the
    // slots. Feed, for one, is slot 4 on DRILL and slot 5 on PECK DRILL.
    drill_values_rec v;  // tool, wo, z start, depth, peck, feed, rpm, dwell
    const char* lines[4];
  };
  // The hole's end is Z START less the depth: 0.1000 - 1.2500 = -1.1500. The approach and the
  // retract stand 0.1000 inch above Z START, at 0.2000, but 0.100 mm in metric, so 2.500 becomes
  // 2.600. The P word is the dwell in milliseconds: 5000 ten-thousandths of a second divided by 10
  // is P500, and 9 truncates to P0. PECK DRILL writes the peck as Q and leaves the dwell out.
  const drill_case cases[] = {
      {"DRILL inch",
       false,
       0,
       {3, 55, 1000, 12500, 2500, 30, 1500, 5000},
       {";(DRILL); T303; G55; G97 S1500 M03;", "G00 X0.0000; Z0.2000;", "G82 X0.0000 Z-1.1500 P500 F0.0030;",
        "G80; G00 Z0.2000;"}},
      {"PECK DRILL inch",
       true,
       0,
       {3, 55, 1000, 12500, 2500, 30, 1500, 5000},
       {";(PECK DRILL); T303; G55; G97 S1500 M03;", "G00 X0.0000; Z0.2000;",
        "G83 X0.0000 Z-1.1500 Q0.2500 F0.0030;", "G80; G00 Z0.2000;"}},
      {"DRILL metric: the clearance is 0.1 mm",
       false,
       1,
       {3, 55, 2500, 30000, 0, 76, 1500, 5000},
       {";(DRILL); T303; G55; G97 S1500 M03;", "G00 X0.000; Z2.600;", "G82 X0.000 Z-27.500 P500 F0.076;",
        "G80; G00 Z2.600;"}},
      {"PECK DRILL metric, no peck typed",
       true,
       1,
       {3, 55, 2500, 30000, 0, 76, 1500, 5000},
       {nullptr, "G00 X0.000; Z2.600;", "G83 X0.000 Z-27.500 Q0.000 F0.076;", nullptr}},
      {"depth 0 drills to the start point, dwell truncated",
       false,
       0,
       {1, 54, 0, 0, 0, 30, 1000, 9},
       {nullptr, "G00 X0.0000; Z0.1000;", "G82 X0.0000 Z0.0000 P0 F0.0030;", nullptr}},
      {"a negative depth and peck are written as they stand",
       true,
       0,
       {1, 54, 0, -5000, -100, 30, 1000, 0},
       {nullptr, nullptr, "G83 X0.0000 Z0.5000 Q-0.0100 F0.0030;", nullptr}},
  };
  for (const drill_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before formatting, because the number of decimals and the clearance depend on it. The
    // values of each row are already in the row's unit.
    set_setting(SETTING_DIMENSIONING, c.metric);
    drill_lines_rec out;
    if (c.peck) {
      peck_drill_values = c.v;
      format_peck_drill_lines(&out);
    } else {
      drill_values = c.v;
      format_drill_lines(&out);
    }
    const char* got[4] = {out.head, out.approach, out.cycle, out.retract};
    expect_cycle_lines(got, c.lines, 4);
  }
}

// The dwell keeps ten-thousandths of a second in both unit systems.
TEST_F(groove_drill, DwellTypedAndWritten) {
  struct dwell_case {
    int16_t metric;
    const char* typed;
    int32_t held;
    const char* shown;
    const char* p_word;
  };
  // The same text has to give the same held number in both units, unlike a length. 1.2345 is held
  // as 12345 and written as P1234, the last digit being dropped and not rounded.
  const dwell_case cases[] = {
      {0, "0.5", 5000, "0.5000sec", "P500 "},  {0, "0.0009", 9, "0.0009sec", "P0 "},
      {0, "1.2345", 12345, "1.2345sec", "P1234 "}, {1, "0.5", 5000, "0.5000sec", "P500 "},
      {1, "1.2345", 12345, "1.2345sec", "P1234 "},
  };
  for (const dwell_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metric << " " << c.typed);
    // Each case starts from a first visit; otherwise the entry would convert values left by the
    // case before whenever the unit changes.
    reset_cycle_drill_words();
    set_setting(SETTING_DIMENSIONING, c.metric);
    handle_drill_key(-1);
    write_drill(6, c.typed);
    EXPECT_EQ(drill_values.dwell, c.held);
    // DWELL is the last slot, 6, so moving on from it wraps to the first.
    EXPECT_EQ(drill_current_slot, &drill_fields[0]);  // WRITE moves on
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(widget(drill_fields[6])->kind, INPUT_KIND_SECONDS);
    EXPECT_TRUE(screen_shows(c.shown)) << c.shown;
    drill_lines_rec out;
    format_drill_lines(&out);
    EXPECT_NE(std::strstr(out.cycle, c.p_word), nullptr) << out.cycle;
  }
  // a bad number keeps the dwell and says so
  set_setting(SETTING_DIMENSIONING, 0);
  // The message line is emptied first, so the text found below must come from this entry. The
  // entry is refused for its fifth decimal, and the dwell keeps 12345 from the last case of the
  // loop.
  show_message("", 0);
  write_drill(6, "0.12345");
  EXPECT_EQ(drill_values.dwell, 12345);
  EXPECT_STREQ(message_line_text, "INVALID NUMBER");
  // the other fields keep the widget's scaling
  write_drill(2, "0.1");
  EXPECT_EQ(drill_values.z_start, 1000);
  // a whole number is taken as the inch fields take it
  write_drill(2, "5");
  // The result for a length field is kept and compared, not a fixed number, so the test holds the
  // dwell to the inch fields' way of reading a number without a decimal point, whatever that is.
  const int32_t whole = drill_values.z_start;
  write_drill(6, "5");
  EXPECT_EQ(drill_values.dwell, whole);
}

TEST_F(groove_drill, ChecksAndTheFirstMessage) {
  struct check_case {
    const char* what;
    bool peck;
    int32_t tool, work_offset, x_geometry;
    int16_t flags[3];  // 0, 1, 7
    const char* message;
  };
  // Flag 7 follows the seven input slots, 0 to 6, and stands for the tool's offsets. An X geometry
  // of 4 or -4 is refused although it is not zero, so the limit works on both signs. In the second
  // row two flags are set and the lower index supplies the message.
  const check_case cases[] = {
      {"all sound", false, 3, 55, 10000, {0, 0, 0}, nullptr},
      {"bad tool and work offset: only the tool's message", false, 13, 60, 10000, {1, 1, 0},
       "INVALID TOOL NUMBER."},
      {"bad work offset", true, 3, 53, 10000, {0, 1, 0}, "INVALID WORK OFFSET NUMBER."},
      {"X geometry shown as zero", false, 3, 54, 4, {0, 0, 1}, "CHECK YOUR TOOL OFFSETS."},
      {"X geometry shown as zero, PECK DRILL", true, 3, 54, -4, {0, 0, 1}, "CHECK YOUR TOOL OFFSETS."},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hides what the case before showed, so that conv_message_shown tells about this case alone.
    hide_conv_message();
    tool_offset_table[TOOL_X_GEOMETRY][2] = c.x_geometry;
    // A reference, so the assignments below reach the screen's own values, which the check reads.
    drill_values_rec& v = c.peck ? peck_drill_values : drill_values;
    v.tool = c.tool;
    v.work_offset = c.work_offset;
    const int16_t result = c.peck ? check_peck_drill_fields(1) : check_drill_fields(1);
    const int16_t* errors = c.peck ? peck_drill_errors : drill_errors;
    EXPECT_EQ(result, c.message ? -1 : 0);
    EXPECT_EQ(errors[0], c.flags[0]);
    EXPECT_EQ(errors[1], c.flags[1]);
    EXPECT_EQ(errors[7], c.flags[2]);
    if (c.peck)
      get_peck_drill_error_text();
    else
      get_drill_error_text();
    if (c.message) {
      EXPECT_TRUE(screen_shows(c.message)) << c.message;
      EXPECT_EQ(conv_message_shown, -1);
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  // nothing else is checked: zero depth, peck, dwell, feed and speed pass
  tool_offset_table[TOOL_X_GEOMETRY][2] = 10000;
  // The tool and the work offset are sound and everything else is zero, which shows that no other
  // value can stop CYCLE START here.
  peck_drill_values = {3, 55, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(check_peck_drill_fields(1), 0);
}

TEST_F(groove_drill, FocusLinks) {
  struct focus_case {
    bool peck;
    int16_t from, key, to;
  };
  // Slots 4 to 6 stand beside 0 to 2, so left or right moves by four: 0 to 4, 5 to 1, 6 to 2. Slot
  // 3 has no partner and keeps the focus on both keys. Up from 0 and down from 6 wrap round.
  const focus_case cases[] = {
      {false, 0, KUP, 6}, {false, 6, KDOWN, 0}, {false, 3, KDOWN, 4}, {false, 3, KLEFT, 3}, {false, 3, KRIGHT, 3},
      {false, 0, KLEFT, 4}, {false, 0, KRIGHT, 4}, {false, 5, KLEFT, 1}, {false, 6, KRIGHT, 2},
      {true, 0, KUP, 6},  {true, 6, KDOWN, 0},  {true, 3, KLEFT, 3},  {true, 2, KRIGHT, 6}, {true, 4, KLEFT, 0},
  };
  handle_drill_key(-1);
  handle_peck_drill_key(-1);
  // The labels pin the two slot orders: DRILL ends with DWELL, while PECK DRILL has the peck in
  // slot 4, which pushes feed and speed down by one.
  EXPECT_STREQ(widget(drill_fields[6])->label, "DWELL ");
  EXPECT_STREQ(widget(peck_drill_fields[6])->label, "SPINDLE RPM");
  EXPECT_STREQ(widget(peck_drill_fields[4])->label, "PECK DISTANCE");
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.peck ? "PECK DRILL" : "DRILL") << " from " << c.from << " key " << c.key);
    conversational_key = c.key;
    if (c.peck) {
      peck_drill_current_slot = &peck_drill_fields[c.from];
      handle_peck_drill_key(0);
      EXPECT_EQ(peck_drill_current_slot, &peck_drill_fields[c.to]);
    } else {
      drill_current_slot = &drill_fields[c.from];
      handle_drill_key(0);
      EXPECT_EQ(drill_current_slot, &drill_fields[c.to]);
    }
  }
}

TEST_F(groove_drill, UnitsAndFirstSetUpFeed) {
  // the first entry on a metric machine: the metric feed, no peck default
  set_setting(SETTING_DIMENSIONING, 1);
  handle_drill_key(-1);
  setup_peck_drill_fields();
  // The inch default of 30 times 2.54 is 76.2, held as 76.
  EXPECT_EQ(drill_values.feed, 76);
  EXPECT_EQ(peck_drill_values.feed, 76);
  EXPECT_EQ(peck_drill_values.peck, 0);
  EXPECT_STREQ(widget(drill_fields[4])->label, "MM PER REV ");
  EXPECT_STREQ(widget(peck_drill_fields[5])->label, "MM PER REV ");
  EXPECT_EQ(widget(drill_fields[2])->kind, CYCLE_KIND_MM);
  EXPECT_TRUE(screen_shows("0.076"));
  // back in inch: lengths converted once, counts and the dwell kept
  drill_values.z_start = 2540;
  peck_drill_values.peck = 1270;
  set_setting(SETTING_DIMENSIONING, 0);
  handle_drill_key(-1);
  setup_peck_drill_fields();
  // The feed was truncated to 76 on the way in, and 76 / 2.54 = 29.92 is truncated again to 29.
  // The two lengths come back exact: 2540 to 1000 and 1270 to 500. The same default on a first
  // visit in inch is 30, as the end of this test shows.
  EXPECT_EQ(drill_values.feed, 29);
  EXPECT_EQ(drill_values.z_start, 1000);
  EXPECT_EQ(peck_drill_values.peck, 500);
  EXPECT_EQ(drill_values.dwell, 5000);
  EXPECT_EQ(drill_values.rpm, 1000);
  EXPECT_EQ(drill_values.work_offset, 54);
  EXPECT_STREQ(widget(drill_fields[4])->label, "FEED PER REV");
  EXPECT_TRUE(screen_shows("0.0029"));
  // inch first: the inch default
  reset_cycle_drill_words();
  setup_drill_fields();
  EXPECT_EQ(drill_values.feed, 30);
}

TEST_F(groove_drill, CycleStartWritesTheFourLinesIntoMdi) {
  handle_peck_drill_key(-1);
  // Assigned after the entry, which would otherwise put the first-visit defaults over these
  // values.
  peck_drill_values = {3, 55, 1000, 12500, 2500, 30, 1500, 0};
  conversational_key = KSTART;
  handle_peck_drill_key(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(peck_drill_sent_flag, 1);
  const std::string text = mdi();
  size_t at = 0;
  for (const char* line : {"(PECK DRILL)", "G97 S1500 M03", "G00 X0.", "Z0.2", "G83 X0. Z-1.15 Q0.25 F0.003", "G80",
                           "G00 Z0.2", "M30"}) {
    // Starting from the last match makes the order count. It matters for "Z0.2" and "G00 Z0.2",
    // which come from different lines: the approach before the G83 and the retract after the G80.
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  // DRILL with a bad work offset writes nothing
  operating_mode = MODE_CONV_JOG;
  conversational_key = 0;
  // Taken before DRILL is entered, so the comparison covers the entry as well as the refused
  // start. It already holds the PECK DRILL lines written above, which have to survive.
  const bytes before = memory();
  handle_drill_key(-1);
  drill_values.work_offset = 60;
  conversational_key = KSTART;
  handle_drill_key(0);
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(drill_sent_flag, 0);
  EXPECT_EQ(drill_errors[1], 1);
}

// A row of the groove table. A nullptr among the lines means that the line is not looked at in
// that case, so a row can test one effect alone.
struct groove_case {
  const char* what;
  bool outside;
  int16_t metric;
  groove_values_rec v;  // tool, wo, z start, stock, cut, z dim, groove width, tool width, feed, max rpm, sfm
  const char* lines[7];
};

TEST_F(groove_drill, GrooveGoldenLines) {
  // In the first row the far wall is at 0.1000 - 0.5000 = -0.4000, and the tool meets the near
  // wall at -0.4000 + 0.2500 - 0.1250 = -0.2750. The G75 stays 0.0020 clear of both walls, from
  // -0.2770 to -0.3980, and 0.0050 off the CUT diameter, at X1.5050. Its step K is the tool width
  // less 0.0100. The finish pass then runs along the true walls and bottom. In metric these
  // allowances are 0.051, 0.127 and 0.254.
  const groove_case cases[] = {
      {"OD inch",
       true,
       0,
       {3, 55, 1000, 20000, 15000, 5000, 2500, 1250, 30, 1200, 250},
       {";(OD GROOVE); T303; G55; G50 S1200; G96 S250 M03;", "G00 X2.1000; G00 Z0.1500;", "G00 X2.1000 Z-0.2770;",
        "G75 X1.5050 Z-0.3980 K0.1150 F0.0030;", "G00 X2.1000; G00 Z-0.2750;",
        "G01 X1.5000 F0.0030; G01 Z-0.4000; G01 X2.1000;", "G00 Z0.1500;"}},
      {"ID inch: no blank before T",
       false,
       0,
       {3, 55, 1000, 10000, 15000, 5000, 2500, 1250, 30, 1200, 250},
       {";(ID GROOVE);T303; G55; G50 S1200; G96 S250 M03;", "G00 X0.9000; G00 Z0.1500;", "G00 X0.9000 Z-0.2770;",
        "G75 X1.4950 Z-0.3980 K0.1150 F0.0030;", "G00 X0.9000; G00 Z-0.2750;",
        "G01 X1.5000 F0.0030; G01 Z-0.4000; G01 X0.9000;", "G00 Z0.1500;"}},
      {"ID metric",
       false,
       1,
       {3, 55, 2500, 25000, 38000, 12000, 6000, 3000, 76, 1200, 250},
       {";(ID GROOVE);T303; G55; G50 S1200; G96 S250 M03;", "G00 X22.460; G00 Z3.770;", "G00 X22.460 Z-6.551;",
        "G75 X37.873 Z-9.449 K2.746 F0.076;", "G00 X22.460; G00 Z-6.500;",
        "G01 X38.000 F0.076; G01 Z-9.500; G01 X22.460;", "G00 Z3.770;"}},
      {"OD metric: the last line to Z START PT and the stock",
       true,
       1,
       {3, 55, 2500, 50000, 38000, 12000, 6000, 3000, 76, 1200, 250},
       {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "G00 Z2.500; G00 X50.000;"}},
      {"OD inch, groove a ten-thousandth wider than the tool",
       true,
       0,
       {3, 55, 1000, 20000, 15000, 5000, 2501, 2500, 30, 1200, 250},
       {nullptr, nullptr, "G00 X2.1000 Z-0.4019;", "G75 X1.5050 Z-0.3980 K0.2400 F0.0030;",
        "G00 X2.1000; G00 Z-0.3999;", nullptr, nullptr}},
      {"OD inch, tool width 0: a negative step",
       true,
       0,
       {3, 55, 1000, 20000, 15000, 5000, 2500, 0, 30, 1200, 250},
       {nullptr, nullptr, nullptr, "G75 X1.5050 Z-0.3980 K-0.0100 F0.0030;", nullptr, nullptr, nullptr}},
      {"OD metric, tool width 0",
       true,
       1,
       {3, 55, 2500, 50000, 38000, 12000, 6000, 0, 76, 1200, 250},
       {nullptr, nullptr, nullptr, "G75 X38.127 Z-9.449 K-0.254 F0.076;", nullptr, nullptr, nullptr}},
  };
  for (const groove_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setting also changes the allowances and the clearance, which in metric is 2.540 on X and
    // 1.270 on Z, so it has to be set before the lines are made.
    set_setting(SETTING_DIMENSIONING, c.metric);
    groove_lines_rec out;
    if (c.outside) {
      od_groove_values = c.v;
      format_od_groove_lines(&out);
    } else {
      id_groove_values = c.v;
      format_id_groove_lines(&out);
    }
    const char* got[7] = {out.head, out.approach, out.start, out.cycle, out.finish_start, out.finish, out.retract};
    expect_cycle_lines(got, c.lines, 7);
  }
}

TEST_F(groove_drill, GrooveChecksAndTheFirstMessage) {
  struct check_case {
    const char* what;
    bool outside;
    int32_t tool, work_offset, groove_width, tool_width;
    int16_t flags[4];  // 0, 1, 6, 11
    const char* message;
  };
  // The groove must be wider than the tool, so equal widths are refused, two zeros included, while
  // one ten-thousandth more passes. That flag is 6, the slot of the groove width. Flag 11 follows
  // the eleven slots and stands for the tool's offsets.
  const check_case cases[] = {
      {"groove wider than the tool", true, 3, 55, 2501, 2500, {0, 0, 0, 0}, nullptr},
      {"equal widths", true, 3, 55, 2500, 2500, {0, 0, 1, 0}, "TOOL WIDTH TOO LARGE."},
      {"both widths 0", false, 3, 55, 0, 0, {0, 0, 1, 0}, "TOOL WIDTH TOO LARGE."},
      {"tool width 0", false, 3, 55, 2500, 0, {0, 0, 0, 0}, nullptr},
      {"bad tool and work offset: only the tool's message", true, 0, 60, 2500, 1250, {1, 1, 0, 0},
       "INVALID TOOL NUMBER."},
      {"bad work offset before the widths", false, 3, 130, 0, 0, {0, 1, 1, 0}, "INVALID WORK OFFSET NUMBER."},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    hide_conv_message();
    groove_values_rec& v = c.outside ? od_groove_values : id_groove_values;
    v.tool = c.tool;
    v.work_offset = c.work_offset;
    v.groove_width = c.groove_width;
    v.tool_width = c.tool_width;
    const int16_t result = c.outside ? check_od_groove_fields(1) : check_id_groove_fields(1);
    const int16_t* errors = c.outside ? od_groove_errors : id_groove_errors;
    EXPECT_EQ(result, c.message ? -1 : 0);
    EXPECT_EQ(errors[0], c.flags[0]);
    EXPECT_EQ(errors[1], c.flags[1]);
    EXPECT_EQ(errors[6], c.flags[2]);
    EXPECT_EQ(errors[11], c.flags[3]);
    if (c.outside)
      get_od_groove_error_text();
    else
      get_id_groove_error_text();
    if (c.message) {
      EXPECT_TRUE(screen_shows(c.message)) << c.message;
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  // the tool's offsets shown as zero: flag 11
  tool_offset_table[TOOL_Z_GEOMETRY][2] = 0;
  // Tool 3 reads row 2, where just the Z geometry has been cleared. One zero among the offsets is
  // enough, and the widths are sound so that flag 6 can't supply the message.
  od_groove_values = {3, 55, 0, 0, 0, 0, 2500, 1250, 30, 1000, 200};
  EXPECT_EQ(check_od_groove_fields(1), -1);
  EXPECT_EQ(od_groove_errors[11], 1);
  get_od_groove_error_text();
  EXPECT_TRUE(screen_shows("CHECK YOUR TOOL OFFSETS."));
  // the flags wait for the next CYCLE START: a corrected tool still shows
  // its message on the next focus move
  tool_offset_table[TOOL_Z_GEOMETRY][2] = 5000;
  handle_id_groove_key(-1);
  id_groove_values = {0, 60, 0, 0, 0, 0, 2500, 1250, 30, 1000, 200};
  conversational_key = KSTART;
  // This start sets flags 0 and 1 for tool 0 and work offset 60. Moving the focus shows the
  // message of the lowest flag but does not check again, so the corrected tool makes no difference
  // until the second start clears flag 0 and leaves flag 1 to speak.
  handle_id_groove_key(0);
  EXPECT_EQ(id_groove_sent_flag, 0);
  id_groove_values.tool = 3;
  hide_conv_message();
  conversational_key = KDOWN;
  handle_id_groove_key(0);
  EXPECT_TRUE(screen_shows("INVALID TOOL NUMBER."));
  conversational_key = KSTART;
  handle_id_groove_key(0);
  // The message is hidden before the key, so the text found afterwards was put up by the focus
  // move and not by the start.
  hide_conv_message();
  conversational_key = KDOWN;
  handle_id_groove_key(0);
  EXPECT_TRUE(screen_shows("INVALID WORK OFFSET NUMBER."));
}

TEST_F(groove_drill, GrooveFocusAndUnits) {
  struct focus_case {
    int16_t from, key, to;
  };
  // Slots 2 and 3 pair with the slots four further on, 6 and 7. Slot 0 reaches 8 to its left and 8
  // comes back to it on the right. The eleven slots wrap between 10 and 0.
  const focus_case cases[] = {
      {3, KLEFT, 7}, {3, KRIGHT, 7}, {7, KLEFT, 3}, {7, KRIGHT, 3}, {0, KLEFT, 8}, {8, KRIGHT, 0},
      {2, KRIGHT, 6}, {10, KDOWN, 0}, {0, KUP, 10}, {3, KDOWN, 4},
  };
  handle_od_groove_key(-1);
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    conversational_key = c.key;
    od_groove_current_slot = &od_groove_fields[c.from];
    handle_od_groove_key(0);
    EXPECT_EQ(od_groove_current_slot, &od_groove_fields[c.to]);
  }
  // first visit on a metric machine, then inch
  reset_cycle_groove_words();
  set_setting(SETTING_DIMENSIONING, 1);
  handle_id_groove_key(-1);
  EXPECT_EQ(id_groove_values.feed, 76);
  EXPECT_STREQ(widget(id_groove_fields[8])->label, "MM PER REV ");
  EXPECT_STREQ(widget(id_groove_fields[3])->label, "INSIDE DIA. ");
  EXPECT_TRUE(screen_shows("0.076"));
  // 6000 / 2.54 = 2362.2, held as 2362. The value is set while the screen is still in metric, so
  // the next entry converts it once.
  id_groove_values.groove_width = 6000;
  set_setting(SETTING_DIMENSIONING, 0);
  handle_id_groove_key(-1);
  EXPECT_EQ(id_groove_values.feed, 29);
  EXPECT_EQ(id_groove_values.groove_width, 2362);
  EXPECT_EQ(id_groove_values.max_rpm, 1000);
  EXPECT_STREQ(widget(id_groove_fields[8])->label, "FEED PER REV");
  EXPECT_TRUE(screen_shows("0.0029"));
}

TEST_F(groove_drill, PartOffGoldenLines) {
  // Both PART OFF screens share this record. The peck is its last member, and PART OFF carries it
  // along without writing it.
  struct part_off_case {
    const char* what;
    bool peck;
    int16_t metric;
    part_off_values_rec v;  // tool, wo, z start, outside, cut, length, tool width, feed, max rpm, sfm, peck
    const char* lines[6];
  };
  // The blade's width is added to the length, so the cut stands at 0.1000 - 1.5000 - 0.1250 =
  // -1.5250, and at 2.500 - 40.000 - 3.000 = -40.500 in metric. The X clearance is 0.0500 or
  // 1.270. PART OFF feeds down with G01, the other screen with G75 and the peck as I. The tool is
  // drawn out along X before it moves in Z, so it leaves the cut before it travels back.
  const part_off_case cases[] = {
      {"PART OFF inch",
       false,
       0,
       {3, 55, 1000, 20000, 2000, 15000, 1250, 30, 600, 250, 500},
       {";(PART OFF); T303; G55; G50 S600; G96 S250 M03;", "G00 X2.0500; G00 Z0.1500;", "G00 X2.0500 Z-1.5250;",
        "G01 X0.2000 Z-1.5250 F0.0030;", "G00 X2.0500;", "G00 X2.0500 Z0.1500;"}},
      {"PART OFF WITH PECK inch",
       true,
       0,
       {3, 55, 1000, 20000, 2000, 15000, 1250, 30, 600, 250, 500},
       {";(PART OFF WITH PECK); T303; G55; G50 S600; G96 S250 M03;", "G00 X2.0500; G00 Z0.1500;",
        "G00 X2.0500 Z-1.5250;", "G75 X0.2000 Z-1.5250 I0.0500 F0.0030;", "G00 X2.0500;", "G00 X2.0500 Z0.1500;"}},
      {"PART OFF WITH PECK metric",
       true,
       1,
       {3, 55, 2500, 50000, 5000, 40000, 3000, 76, 600, 250, 1270},
       {";(PART OFF WITH PECK); T303; G55; G50 S600; G96 S250 M03;", "G00 X51.270; G00 Z3.770;",
        "G00 X51.270 Z-40.500;", "G75 X5.000 Z-40.500 I1.270 F0.076;", "G00 X51.270;", "G00 X51.270 Z3.770;"}},
      {"PART OFF inch, parted off completely with a blade of no width",
       false,
       0,
       {3, 55, 1000, 20000, 0, 15000, 0, 30, 600, 250, 0},
       {nullptr, nullptr, "G00 X2.0500 Z-1.4000;", "G01 X0.0000 Z-1.4000 F0.0030;", nullptr, nullptr}},
      {"PECK VALUE 0 written unchanged",
       true,
       0,
       {3, 55, 1000, 20000, 0, 15000, 0, 30, 600, 250, 0},
       {nullptr, nullptr, nullptr, "G75 X0.0000 Z-1.4000 I0.0000 F0.0030;", nullptr, nullptr}},
  };
  for (const part_off_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric);
    part_off_lines_rec out;
    if (c.peck) {
      part_off_peck_values = c.v;
      format_part_off_peck_lines(&out);
    } else {
      part_off_values = c.v;
      format_part_off_lines(&out);
    }
    const char* got[6] = {out.head, out.approach, out.start, out.cut, out.clear, out.retract};
    expect_cycle_lines(got, c.lines, 6);
  }
}

TEST_F(groove_drill, PartOffChecksFocusAndUnits) {
  // a zero geometry offset is refused on both screens; flag 11
  tool_offset_table[TOOL_X_GEOMETRY][0] = 0;
  // Neither screen has been entered yet; the check reads tool 1, whose offsets are in row 0. The
  // row is filled again below, or the offsets would also fail the later checks, which are about
  // the work offset and the diameters.
  EXPECT_EQ(check_part_off_fields(1), -1);
  EXPECT_EQ(part_off_errors[11], 1);
  EXPECT_EQ(check_part_off_peck_fields(1), -1);
  EXPECT_EQ(part_off_peck_errors[11], 1);
  get_part_off_peck_error_text();
  EXPECT_TRUE(screen_shows("CHECK YOUR TOOL OFFSETS."));
  tool_offset_table[TOOL_X_GEOMETRY][0] = 10000;
  part_off_values.work_offset = 60;
  EXPECT_EQ(check_part_off_fields(1), -1);
  EXPECT_EQ(part_off_errors[1], 1);
  part_off_values.work_offset = 54;
  part_off_values.cut_dia = 50000;  // above the outside diameter: not checked
  EXPECT_EQ(check_part_off_fields(1), 0);

  struct focus_case {
    bool peck;
    int16_t from, key, to;
  };
  // The extra field changes one link: left from slot 2 goes to 10 on the peck screen, but to 6 on
  // PART OFF, which has nothing in slot 10. The wrap moves in the same way, between 0 and 9 on
  // PART OFF and between 0 and 10 with the peck.
  const focus_case cases[] = {
      {false, 2, KLEFT, 6}, {false, 2, KRIGHT, 6}, {false, 6, KLEFT, 2}, {false, 3, KRIGHT, 7}, {false, 7, KLEFT, 3},
      {false, 0, KUP, 9},   {false, 9, KDOWN, 0},  {false, 0, KLEFT, 8}, {false, 9, KRIGHT, 1},
      {true, 2, KRIGHT, 6}, {true, 2, KLEFT, 10},  {true, 3, KLEFT, 7},  {true, 0, KUP, 10},  {true, 10, KDOWN, 0},
  };
  handle_part_off_key(-1);
  handle_part_off_peck_key(-1);
  // PART OFF has ten fields in a table of eleven slots. This is why its offsets flag is 11, as on
  // the peck screen, and not 10.
  EXPECT_EQ(part_off_fields[10].kind, 0);  // the empty eleventh slot
  EXPECT_STREQ(widget(part_off_fields[9])->label, "SFM");
  // The slots do not follow the record: the peck stands in slot 9, where PART OFF has SFM,
  // although it is the record's last member.
  EXPECT_STREQ(widget(part_off_peck_fields[9])->label, "PECK VALUE ");
  EXPECT_EQ(part_off_values.max_rpm, 500);
  EXPECT_EQ(part_off_peck_values.max_rpm, 500);
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.peck ? "PECK" : "PART OFF") << " from " << c.from << " key " << c.key);
    conversational_key = c.key;
    if (c.peck) {
      part_off_peck_current_slot = &part_off_peck_fields[c.from];
      handle_part_off_peck_key(0);
      EXPECT_EQ(part_off_peck_current_slot, &part_off_peck_fields[c.to]);
    } else {
      part_off_current_slot = &part_off_fields[c.from];
      handle_part_off_key(0);
      EXPECT_EQ(part_off_current_slot, &part_off_fields[c.to]);
    }
  }
  // first visit on a metric machine, then inch
  reset_cycle_part_off_words();
  set_setting(SETTING_DIMENSIONING, 1);
  handle_part_off_peck_key(-1);
  EXPECT_EQ(part_off_peck_values.feed, 76);
  // 500 x 2.54 is exactly 1270, so the peck returns to 500 below. The feed does not: 30 becomes 76
  // and then 29.
  EXPECT_EQ(part_off_peck_values.peck, 1270);
  EXPECT_STREQ(widget(part_off_peck_fields[7])->label, "MM PER REV ");
  EXPECT_TRUE(screen_shows("1.270"));
  set_setting(SETTING_DIMENSIONING, 0);
  handle_part_off_peck_key(-1);
  EXPECT_EQ(part_off_peck_values.feed, 29);
  EXPECT_EQ(part_off_peck_values.peck, 500);
  EXPECT_TRUE(screen_shows("0.0500"));
  EXPECT_TRUE(screen_shows("0.0029"));
}

}  // namespace
