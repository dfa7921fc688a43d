// The OD THREAD, ID THREAD, TAP and REVERSE TAP cycle screens: their
// generated lines (hand-worked examples in both units), the choice fields
// worked by LEFT, RIGHT and WRITE, the order of the checks and of their
// messages, the focus links, the pitch conversion on a unit change, and
// CYCLE START writing the lines into MDI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cycle_screen_support.h"
#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_thread.h"
#include "offsets/offset_tables.h"
#include "screen/input_fields.h"
#include "screen/status_bar.h"

namespace {

// Exercises four screens that share one pattern: an entry call fills the fields and defaults, a
// key call acts on the focused slot, and CYCLE START runs the checks before any line is written.
// The formatting tests store values and call the generators directly, while the others go through
// the handlers. The thread screens and the tap screens keep separate words, and the fixture resets
// both sets. The unit setting is read at entry and at formatting, so a test changes it before
// either call.
struct thread_tap : cycle_screen_test {
  void reset_screen_words() override {
    reset_cycle_thread_words();
    reset_cycle_tap_words();
  }
  // Valid only for slots whose untyped widget pointer leads to an input field.
  static input_field_rec* widget(const conv_field_slot_rec& s) { return static_cast<input_field_rec*>(s.widget); }
  // A key on the OD THREAD screen with the focus on slot.
  static void od_key(int16_t slot, int16_t key) {
    // Places the focus directly, so a case can start on any slot; the argument 0 in the call below
    // is an ordinary pass, as against -1 for an entry.
    od_thread_current_slot = &od_thread_fields[slot];
    conversational_key = key;
    handle_od_thread_key(0);
  }
};

// The example's values: tool 1, G54, Z START PT 0.1, LENGTH 1.0, MINOR
// 0.935, MAJOR 1.0, 20 TPI, DEPTH 0.015, 1000 RPM, TAPER 0, RIGHT, OFF, OFF.
constexpr thread_values_rec example = {1, 54, 1000, 10000, 9350, 10000, 20000, 150, 1000, 0, 0, 1, 1};

// Checks the arithmetic of both thread generators and the number of lines they report, with no
// screen entered.
TEST_F(thread_tap, ThreadGoldenLines) {
  struct thread_case {
    const char* what;
    bool outside;
    int16_t metric;
    thread_values_rec v;
    // OD THREAD gives five lines, with M09 on the retract line; ID THREAD gives six, with M09 on a
    // line of its own.
    int16_t count;
    const char* lines[6];
  };
  const thread_case cases[] = {
      {"OD inch: the example",
       true,
       0,
       example,
       5,
       {";(OD THREAD); T101; G54; G97 S1000 M3;", "G00 X1.1000; Z0.2500;", "G04 P1.; M9; M24;",
        "G76 X0.9350 Z-0.9000 K0.0525 I-0.0000 D0.0150 F0.0500;", "G00 X1.1000 Z0.2500; M09;", nullptr}},
      {"ID inch with the example's values: I without its minus, the sixth line",
       false,
       0,
       example,
       6,
       {";(ID THREAD); T101; G54; G97 S1000 M3;", "G00 X0.8850; Z0.2500;", nullptr,
        "G76 X1.0000 Z-0.9000 K0.0525 I0.0000 D0.0150 F0.0500;", "G00 X0.8850 Z0.2500;", "M09;"}},
      {"OD inch, no threads per inch: no run-in and F0",
       true,
       0,
       {1, 54, 1000, 10000, 9350, 10000, 0, 150, 1000, 0, 0, 1, 1},
       5,
       {nullptr, "G00 X1.1000; Z0.1000;", nullptr, "G76 X0.9350 Z-0.9000 K0.0525 I-0.0000 D0.0150 F0.0000;",
        nullptr, nullptr}},
      {"ID inch: taper, LEFT, chamfer and coolant on",
       false,
       0,
       {2, 54, 1000, 7500, 8000, 8750, 14000, 150, 800, 7500, 1, 0, 0},
       6,
       {";(ID THREAD); T202; G54; G97 S800 M4;", "G00 X0.7500; Z0.3143;", "G04 P1.; M8; M23;",
        "G76 X0.8750 Z-0.6500 K0.0575 I0.0301 D0.0150 F0.0714;", "G00 X0.7500 Z0.3143;", "M09;"}},
      {"OD metric: 0.02 mm on the height",
       true,
       1,
       {1, 54, 2500, 20000, 17000, 20000, 2500, 381, 600, 0, 0, 1, 1},
       5,
       {";(OD THREAD); T101; G54; G97 S600 M3;", "G00 X22.540; Z10.000;", "G04 P1.; M9; M24;",
        "G76 X17.000 Z-17.500 K1.520 I-0.000 D0.381 F2.500;", "G00 X22.540 Z10.000; M09;", nullptr}},
  };
  for (const thread_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Chooses how the pitch is read as well as the decimals: 20000 is 20 threads per inch and
    // gives F0.0500, while 2500 in metric is 2.5 mm and gives F2.500.
    set_setting(SETTING_DIMENSIONING, c.metric);
    thread_lines_rec out;
    int16_t count;
    if (c.outside) {
      od_thread_values = c.v;
      count = format_od_thread_lines(&out);
    } else {
      id_thread_values = c.v;
      count = format_id_thread_lines(&out);
    }
    EXPECT_EQ(count, c.count);
    // The sixth entry has an expected text in the ID rows; the OD rows leave it null, as their
    // count stops at five.
    const char* got[6] = {out.head, out.approach, out.dwell, out.cycle, out.retract, out.coolant_off};
    expect_cycle_lines(got, c.lines, 6);
  }
}

// The two tap generators take the same values and differ in the comment, in G84 against G184, and
// in the blank that TAP puts after the speed.
TEST_F(thread_tap, TapGoldenLines) {
  struct tap_case {
    const char* what;
    bool reverse;
    int16_t metric;
    tap_values_rec v;  // tool, wo, z start, depth, pitch, rpm
    const char* lines[4];
  };
  // The start plane is Z START plus 0.2 in, or 5.08 mm: 1.000 + 5.080 = 6.080 in the metric row,
  // whose bottom is 1 - 15 = -14. In inch the feed is one over the pitch value, 1/13 = 0.0769.
  // With no threads per inch there is nothing to divide by and the feed is 0.
  const tap_case cases[] = {
      {"TAP inch: the example, a blank before the last semicolon",
       false,
       0,
       {3, 54, 0, 5000, 13000, 350},
       {";(TAP); T303; G54; G97 S350 ;", "G00 X0.0000; Z0.2000;", "G84 X0.0000 Z-0.5000 R0.2000 F0.0769;", "G80;"}},
      {"REVERSE TAP inch with the example's values",
       true,
       0,
       {3, 54, 0, 5000, 13000, 350},
       {";(REVERSE TAP); T303; G54; G97 S350;", "G00 X0.0000; Z0.2000;", "G184 X0.0000 Z-0.5000 R0.2000 F0.0769;",
        "G80;"}},
      {"TAP inch, depth 0 and no threads per inch",
       false,
       0,
       {3, 54, 1000, 0, 0, 350},
       {nullptr, "G00 X0.0000; Z0.3000;", "G84 X0.0000 Z0.1000 R0.3000 F0.0000;", nullptr}},
      {"REVERSE TAP metric",
       true,
       1,
       {5, 57, 1000, 15000, 1250, 400},
       {";(REVERSE TAP); T505; G57; G97 S400;", "G00 X0.000; Z6.080;", "G184 X0.000 Z-14.000 R6.080 F1.250;",
        "G80;"}},
  };
  for (const tap_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set ahead of the generator call, since the same pitch number means threads per inch in one
    // unit and millimetres in the other.
    set_setting(SETTING_DIMENSIONING, c.metric);
    tap_lines_rec out;
    if (c.reverse) {
      reverse_tap_values = c.v;
      format_reverse_tap_lines(&out);
    } else {
      tap_values = c.v;
      format_tap_lines(&out);
    }
    const char* got[4] = {out.head, out.approach, out.cycle, out.cancel};
    expect_cycle_lines(got, c.lines, 4);
  }
}

// Looks at what an entry leaves behind: the default values, the kind of each widget, and the
// labels and help texts.
TEST_F(thread_tap, StartValuesAndFields) {
  handle_od_thread_key(-1);
  handle_id_thread_key(-1);
  // These defaults are common to both thread screens; the coolant differs and is checked apart
  // from the loop.
  for (const thread_values_rec* v : {&od_thread_values, &id_thread_values}) {
    EXPECT_EQ(v->direction, 0);  // RIGHT
    EXPECT_EQ(v->chamfer, 1);    // OFF
    EXPECT_EQ(v->depth, 150);    // the first set-up's default
    EXPECT_EQ(v->rpm, 1000);
  }
  EXPECT_EQ(od_thread_values.coolant, 1);  // OFF
  EXPECT_EQ(id_thread_values.coolant, 0);  // ON
  EXPECT_EQ(od_thread_current_slot, &od_thread_fields[0]);
  const input_field_rec* dir = widget(od_thread_fields[THREAD_SLOT_DIRECTION]);
  // A list worked by LEFT and RIGHT. Its index is the value stored, so the order of the two texts
  // decides whether M3 or M4 is written.
  EXPECT_EQ(dir->kind, INPUT_KIND_CHOICE_ARROWS);
  EXPECT_STREQ(dir->choices[0], "RIGHT");
  EXPECT_STREQ(dir->choices[1], "LEFT");
  EXPECT_STREQ(widget(od_thread_fields[THREAD_SLOT_COOLANT])->choices[0], "ON");
  EXPECT_STREQ(label(od_thread_fields[6]), "TPI ");
  // Kind 0 is a plain entry field: here the pitch is typed as a number and not picked from a list.
  EXPECT_EQ(widget(od_thread_fields[6])->kind, 0);
  EXPECT_STREQ(label(od_thread_fields[9]), "TAPER");
  EXPECT_STREQ(label(od_thread_fields[12]), "COOLANT");
  EXPECT_STREQ(od_thread_fields[10].help, "Use the LEFT/RIGHT cursor keys to select the direction of the threads.");
  EXPECT_STREQ(od_thread_fields[12].help, "Use the LEFT/RIGHT cursor keys to turn coolant ON or OFF.");
  EXPECT_STREQ(id_thread_fields[3].help, "Enter the length of the threaded portion of the part. ");
  EXPECT_EQ(widget(od_thread_fields[12])->row0, 19);
  EXPECT_EQ(widget(od_thread_fields[8])->col0, 33);
  EXPECT_TRUE(screen_shows("RIGHT"));
  EXPECT_TRUE(screen_shows("0.0150"));
  handle_tap_key(-1);
  EXPECT_EQ(tap_values.rpm, 350);
  EXPECT_STREQ(label(tap_fields[3]), "TAP DEPTH ");
  EXPECT_STREQ(label(tap_fields[4]), "TPI ");
  handle_reverse_tap_key(-1);
  EXPECT_STREQ(reverse_tap_fields[3].help, "Enter the depth to tap. ");
}

// A choice can be changed with the arrows, which keep the focus, or by typing its index and WRITE,
// which moves on. COOLANT is the last slot, so moving on from it leads to slot 0.
TEST_F(thread_tap, ChoiceKeys) {
  handle_od_thread_key(-1);
  struct key_case {
    const char* what;
    int16_t slot, key;
    const char* typed;
    int16_t before, after;  // the choice's value
    int16_t focus;          // slot focused afterwards
    // Set for input that is no valid index. Text and key then both stay, and the focus does not
    // move.
    bool line_kept;         // the input line and the key stay
  };
  // Index 0 is ON and 1 is OFF for CHAMFER and COOLANT, and 0 is RIGHT for THREAD DIR. With two
  // choices LEFT and RIGHT have the same effect, so the rows cover both wraps.
  const key_case cases[] = {
      {"RIGHT on CHAMFER OFF gives ON", THREAD_SLOT_CHAMFER, KRIGHT, nullptr, 1, 0, THREAD_SLOT_CHAMFER, false},
      {"RIGHT on ON wraps to OFF", THREAD_SLOT_CHAMFER, KRIGHT, nullptr, 0, 1, THREAD_SLOT_CHAMFER, false},
      {"LEFT on THREAD DIR RIGHT gives LEFT", THREAD_SLOT_DIRECTION, KLEFT, nullptr, 0, 1, THREAD_SLOT_DIRECTION,
       false},
      {"LEFT on LEFT gives RIGHT", THREAD_SLOT_DIRECTION, KLEFT, nullptr, 1, 0, THREAD_SLOT_DIRECTION, false},
      {"1 and WRITE on COOLANT selects OFF", THREAD_SLOT_COOLANT, KWRITE, "1", 0, 1, 0, false},
      {"0 and WRITE on COOLANT selects ON", THREAD_SLOT_COOLANT, KWRITE, "0", 1, 0, 0, false},
      {"2 and WRITE leaves it all", THREAD_SLOT_COOLANT, KWRITE, "2", 0, 0, THREAD_SLOT_COOLANT, true},
      {"a letter and WRITE leaves it all", THREAD_SLOT_CHAMFER, KWRITE, "A", 1, 1, THREAD_SLOT_CHAMFER, true},
      {"WRITE with nothing typed moves on", THREAD_SLOT_DIRECTION, KWRITE, nullptr, 1, 1, THREAD_SLOT_CHAMFER,
       false},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Points at the value behind the slot, so one loop can set the start and read the result for
    // the three choice fields.
    int16_t* choice = c.slot == THREAD_SLOT_DIRECTION ? &od_thread_values.direction
                      : c.slot == THREAD_SLOT_CHAMFER ? &od_thread_values.chamfer
                                                      : &od_thread_values.coolant;
    *choice = c.before;
    // A refused row leaves its text in the input line; without this it would be added to what the
    // next row types.
    clear_input_line();
    if (c.typed) type_input(c.typed);
    od_key(c.slot, c.key);
    EXPECT_EQ(*choice, c.after);
    EXPECT_EQ(od_thread_current_slot, &od_thread_fields[c.focus]);
    if (c.line_kept) {
      EXPECT_STREQ(input_line, c.typed);
      EXPECT_EQ(conversational_key, KWRITE);
    } else {
      EXPECT_EQ(input_line_length, 0);
    }
  }
  // the choice shown follows, the other fields keep the frame's WRITE
  clear_input_line();
  od_thread_values.chamfer = 1;
  od_key(THREAD_SLOT_CHAMFER, KRIGHT);
  EXPECT_TRUE(screen_shows("ON"));
  type_input("0.25");
  // Slot 2 is a number field, so the typed 0.25 is stored as 2500 and not taken as a choice index.
  od_key(2, KWRITE);
  EXPECT_EQ(od_thread_values.z_start, 2500);
  EXPECT_EQ(od_thread_current_slot, &od_thread_fields[3]);
}

// Samples the links at the ends of the slot order and across the columns. The links need not be
// symmetric: on OD THREAD both slot 3 with LEFT and slot 7 with RIGHT lead to slot 11.
TEST_F(thread_tap, FocusLinks) {
  struct focus_case {
    bool tap;
    int16_t from, key, to;
  };
  // Two tap rows end where they began: slot 2 with LEFT and slot 3 with RIGHT are linked to
  // themselves.
  const focus_case cases[] = {
      {false, 0, KUP, 12}, {false, 12, KDOWN, 0}, {false, 0, KLEFT, 8},  {false, 8, KRIGHT, 0},
      {false, 3, KLEFT, 11}, {false, 7, KRIGHT, 11}, {false, 9, KRIGHT, 1}, {false, 5, KLEFT, 1},
      {true, 0, KUP, 5},  {true, 5, KDOWN, 0},  {true, 2, KLEFT, 2},  {true, 3, KRIGHT, 3},
      {true, 4, KLEFT, 0}, {true, 0, KRIGHT, 4}, {true, 5, KRIGHT, 1},
  };
  // Both screens are entered first so that their fields are set up before the focus pointers are
  // moved among them.
  handle_od_thread_key(-1);
  handle_tap_key(-1);
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.tap ? "TAP" : "OD THREAD") << " from " << c.from << " key " << c.key);
    conversational_key = c.key;
    if (c.tap) {
      tap_current_slot = &tap_fields[c.from];
      handle_tap_key(0);
      EXPECT_EQ(tap_current_slot, &tap_fields[c.to]);
    } else {
      od_thread_current_slot = &od_thread_fields[c.from];
      handle_od_thread_key(0);
      EXPECT_EQ(od_thread_current_slot, &od_thread_fields[c.to]);
    }
  }
}

// Fixes which message wins when several values are bad, and when it appears: OD THREAD shows it in
// the same pass as CYCLE START, TAP one pass later.
TEST_F(thread_tap, ChecksAndTheirOrder) {
  struct check_case {
    const char* what;
    int32_t tool, work_offset, taper, z_geometry;
    const char* message;
  };
  // Each mixed row carries a negative taper, so the message shows which check came first: tool,
  // work offset, taper, then tool offsets. 129 is accepted as a work offset, while 109 is refused.
  // A Z geometry of 4 or -4 is below what the display resolves and counts as zero.
  const check_case cases[] = {
      {"all sound", 1, 54, 7500, 5000, nullptr},
      {"negative taper", 1, 54, -1, 5000, "TAPER VALUE CANNOT BE NEGATIVE."},
      {"a bad tool goes first", 13, 54, -1, 5000, "INVALID TOOL NUMBER."},
      {"a bad work offset before the taper", 1, 109, -1, 5000, "INVALID WORK OFFSET NUMBER."},
      {"the taper before the tool offsets", 1, 129, -1, 4, "TAPER VALUE CANNOT BE NEGATIVE."},
      {"offsets shown as zero", 1, 110, 0, -4, "CHECK YOUR TOOL OFFSETS."},
  };
  handle_od_thread_key(-1);
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the message of the row before, so that the sound row can prove nothing was shown.
    hide_conv_message();
    od_thread_values.tool = c.tool;
    od_thread_values.work_offset = c.work_offset;
    od_thread_values.taper = c.taper;
    tool_offset_table[TOOL_Z_GEOMETRY][0] = c.z_geometry;
    // The check only returns -1 and records the reason; the call after it turns the record into
    // the message.
    EXPECT_EQ(check_od_thread_fields(-1), c.message ? -1 : 0);
    get_od_thread_error_text();
    if (c.message) {
      EXPECT_TRUE(screen_shows(c.message)) << c.message;
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  // CYCLE START refused by the check: the message in the same pass, nothing written
  tool_offset_table[TOOL_Z_GEOMETRY][0] = 5000;
  hide_conv_message();
  od_thread_values.taper = -10;
  // A copy of the program memory, to prove that the refused start wrote nothing.
  const bytes before = memory();
  conversational_key = KSTART;
  handle_od_thread_key(0);
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(od_thread_sent_flag, 0);
  EXPECT_TRUE(screen_shows("TAPER VALUE CANNOT BE NEGATIVE."));
  // TAP: tool, work offset and the offsets only; its message waits for the next move
  hide_conv_message();
  handle_tap_key(-1);
  tap_values.work_offset = 60;
  conversational_key = KSTART;
  handle_tap_key(0);
  // Entry 1 of the error marks stands for the work offset and entry 6, further down, for the tool
  // offsets.
  EXPECT_EQ(tap_errors[1], 1);
  EXPECT_EQ(conv_message_shown, 0);
  // Any pass with a key serves here; it is this second pass that turns the recorded error into the
  // message.
  conversational_key = KDOWN;
  handle_tap_key(0);
  EXPECT_TRUE(screen_shows("INVALID WORK OFFSET NUMBER."));
  tap_values = {1, 54, 0, 0, 0, 0};
  // The Z geometry is still 5000, so a zero in X alone is enough to fail the check.
  tool_offset_table[TOOL_X_GEOMETRY][0] = 0;
  EXPECT_EQ(check_tap_fields(1), -1);
  EXPECT_EQ(tap_errors[6], 1);
}

// Thread and tap pitches behave differently on a unit change: the thread screens turn threads per
// inch into a pitch and back, while the tap screen leaves the number as it is.
TEST_F(thread_tap, UnitChanges) {
  od_thread_values.pitch = 20000;
  od_thread_values.length = 10000;
  tap_values.pitch = 13000;
  tap_values.depth = 5000;
  set_setting(SETTING_DIMENSIONING, 1);
  handle_od_thread_key(-1);
  handle_tap_key(-1);
  // 25.4 / 20 is 1.27 mm, but the expected result is 1269, one thousandth less, because the
  // fraction is cut off and not rounded.
  EXPECT_EQ(od_thread_values.pitch, 1269);
  EXPECT_EQ(od_thread_values.length, 25400);
  EXPECT_EQ(od_thread_values.depth, 381);  // the metric default, not converted
  EXPECT_EQ(od_thread_values.rpm, 1000);
  EXPECT_STREQ(label(od_thread_fields[6]), "PITCH ");
  EXPECT_STREQ(od_thread_fields[9].help,
               "Enter a positive value for taper in metric based on taper/ft multiplied by 25.4 to get metric "
               "equivalent.");
  EXPECT_EQ(tap_values.pitch, 13000);  // not converted: now a 13 mm pitch
  EXPECT_EQ(tap_values.depth, 12700);
  EXPECT_STREQ(label(tap_fields[4]), "PITCH ");
  set_setting(SETTING_DIMENSIONING, 0);
  handle_od_thread_key(-1);
  // The way back starts from the shortened 1269: 25.4 / 1.269 = 20.0157, cut to 20015. A change
  // there and back therefore does not restore 20000.
  EXPECT_EQ(od_thread_values.pitch, 20015);
  EXPECT_EQ(od_thread_values.depth, 150);
  // a metric pitch of 1.5 gives 16.933 threads per inch; none stays none
  id_thread_values.pitch = 0;
  set_setting(SETTING_DIMENSIONING, 1);
  // The set-up notices a change by comparing with the unit it last ran in, so it must run once in
  // metric before the 1500 is stored as a metric pitch.
  setup_id_thread_fields();
  id_thread_values.pitch = 1500;
  set_setting(SETTING_DIMENSIONING, 0);
  setup_id_thread_fields();
  EXPECT_EQ(id_thread_values.pitch, 16933);
  // The conversion divides by the pitch, so an empty pitch has to be passed through as 0.
  id_thread_values.pitch = 0;
  set_setting(SETTING_DIMENSIONING, 1);
  setup_id_thread_fields();
  EXPECT_EQ(id_thread_values.pitch, 0);
}

// Takes three screens through CYCLE START: a written OD program, an ID start stopped by an alarm,
// and a REVERSE TAP program.
TEST_F(thread_tap, CycleStartWritesTheLinesIntoMdi) {
  handle_od_thread_key(-1);
  // Stored after the entry, so that the defaults set there do not replace the example.
  od_thread_values = example;
  conversational_key = KSTART;
  handle_od_thread_key(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(od_thread_sent_flag, 1);
  std::string text = mdi();
  size_t at = 0;
  // MDI shows the numbers without their closing zeros, so X1.1000 is looked for as X1.1, and the
  // minus zero of the taper as I-0. with its sign kept.
  for (const char* line : {"(OD THREAD)", "T101", "G97 S1000 M3", "G00 X1.1", "Z0.25", "G04 P1.", "M9", "M24",
                           "G76 X0.935 Z-0.9 K0.0525 I-0. D0.015 F0.05", "G00 X1.1 Z0.25", "M09", "M30"}) {
    // The search goes on from the last match, which makes the order of the lines part of the test.
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  // ID THREAD with an alarm active: nothing, not even the check's message
  operating_mode = MODE_CONV_JOG;
  // Removes the CYCLE START left in the key word before the next screen is entered.
  conversational_key = 0;
  handle_id_thread_key(-1);
  // A value the check would refuse. That no message appears shows the alarm is looked at before
  // the check runs.
  id_thread_values.taper = -1;
  hide_conv_message();
  const bytes before = memory();
  alarm_count = 1;
  conversational_key = KSTART;
  handle_id_thread_key(0);
  // Cleared at once, because the REVERSE TAP start below would be stopped by it as well.
  alarm_count = 0;
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(conv_message_shown, 0);
  // REVERSE TAP: its four lines
  conversational_key = 0;
  handle_reverse_tap_key(-1);
  reverse_tap_values = {3, 54, 0, 5000, 13000, 350};
  conversational_key = KSTART;
  handle_reverse_tap_key(0);
  EXPECT_EQ(reverse_tap_sent_flag, 1);
  // Read again, since the text held so far is the OD THREAD program; the search position goes back
  // to the start with it.
  text = mdi();
  at = 0;
  for (const char* line : {"(REVERSE TAP)", "T303", "G97 S350", "G00 X0.", "Z0.2", "G184 X0. Z-0.5 R0.2 F0.0769",
                           "G80", "M30"}) {
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
