// The OD THREAD REPAIR and ID THREAD REPAIR cycle screens: their generated
// lines (hand-worked in both units), the entry's resets, the pitch list on
// LEFT and RIGHT with the height it proposes, the reference taken with X
// DIA MESUR, F1 and WRITE, the checks with the focus sent to the failing
// field, a unit change, the pitch index bounded to the metric list, and
// CYCLE START writing the lines into MDI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cycle_screen_support.h"
#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_thread_repair.h"
#include "screen/input_fields.h"

namespace {

// Drives the OD and ID repair screens through their global words, as the control would: a test
// stores a key and a focused slot, calls the screen's handler, and reads back the values, the
// focus, the message and the memory. Entering a screen comes first wherever fields or defaults
// matter, because the entry fills the widgets and clears the reference. Tests that need particular
// values or a reference therefore store them after the entry. The generator tests skip the
// handlers and format straight from the value and reference words. The tool number, the spindle
// encoder and the axis positions are shared machine state, so the fixture puts them back after
// each test.
struct thread_repair : cycle_screen_test {
  int16_t kept_tool = 0;
  void reset_screen_words() override { reset_cycle_thread_repair_words(); }
  void SetUp() override {
    cycle_screen_test::SetUp();
    // Saved before a test stores its own tool, because the generated T word is taken from this
    // register; tool 12 gives T1200.
    kept_tool = tool_in_spindle.load();
    // Fixes the scale of the spindle angle: with 4096 steps to the turn, an encoder reading of
    // 1024 is a quarter turn, which the reference test relies on.
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    spindle_encoder_position.store(0);
  }
  void TearDown() override {
    tool_in_spindle.store(kept_tool);
    spindle_encoder_position.store(0);
    // Column 1 is the one the reference test loads for axes 0 and 2; all ten rows are zeroed so no
    // position reaches the next test.
    for (int16_t a = 0; a < 10; ++a) axis_position_regs[a][1].store(0);
    cycle_screen_test::TearDown();
    // Runs after the base class has finished its own clean-up, so the scales are worked out again
    // from the parameters left at that point and not from the ratios a test had set.
    compute_axis_unit_scales();
  }
  // The slot holds its widget as an untyped pointer, so the cast is right only for slots whose
  // widget is an input field.
  static input_field_rec* widget(const conv_field_slot_rec& s) { return static_cast<input_field_rec*>(s.widget); }
  // A key on a screen with the focus on slot.
  static void key(bool outside, int16_t slot, int16_t k) {
    // The handler takes its key from this global, not from its argument; the argument tells an
    // entry (-1) from an ordinary pass (0).
    conversational_key = k;
    if (outside) {
      // The focus is a pointer into the field array, so moving it here stands in for the cursor
      // keys that would otherwise be needed to reach the slot.
      od_thread_repair_current_slot = &od_thread_repair_fields[slot];
      handle_od_thread_repair_key(0);
    } else {
      id_thread_repair_current_slot = &id_thread_repair_fields[slot];
      handle_id_thread_repair_key(0);
    }
  }
  // One handler call with no key waiting. It lets the screen finish work left over from the pass
  // before, such as showing the message of a refused CYCLE START.
  static void pass(bool outside) {
    conversational_key = 0;
    outside ? handle_od_thread_repair_key(0) : handle_id_thread_repair_key(0);
  }
  // Calls the handler with -1, the set-up call. The key word is cleared first so that a key left
  // by an earlier step cannot act during the entry.
  static void enter(bool outside) {
    conversational_key = 0;
    outside ? handle_od_thread_repair_key(-1) : handle_id_thread_repair_key(-1);
  }
  // Turns the focus pointer back into a slot index by subtracting the start of the array. Slot
  // indexes run one ahead of the value order listed below, because REFERENCE takes slot 0: the
  // pitch is slot 1 and COOLANT slot 14.
  static int16_t focus(bool outside) {
    return int16_t(outside ? od_thread_repair_current_slot - od_thread_repair_fields
                           : id_thread_repair_current_slot - id_thread_repair_fields);
  }
};

// Values in slot order: pitch index, THRD HEIGHT, TL CLEARANCE, NO OF
// THREADS, THREAD LENGTH, THRDS TO CLR, DEPTH OF CUT, SPINDLE RPM, TAPER,
// X OFFSET, Z OFFSET, THREAD DIR, CHAMFER, COOLANT.
constexpr thread_repair_values_rec part_example = {7, 315, 1000, 4, 15000, 3, 125, 350, 0, 0, 0, 0, 1, 1};

// Formats directly from the stored words, with no entry and no key, so a failure here points at
// the arithmetic and not at the screen. All numbers are integers: ten-thousandths in inch,
// thousandths in metric.
TEST_F(thread_repair, GoldenLines) {
  struct line_case {
    const char* what;
    bool outside;
    int16_t metric, tool;
    // Filled in the order X, Z, spindle angle, SET mark. The angle goes unchanged into the Q word,
    // so 123456 gives Q123456.
    thread_repair_reference_rec ref;
    thread_repair_values_rec v;
    const char* lines[5];
  };
  const line_case cases[] = {
      {"OD inch: the worked example, I is minus zero",
       true,
       0,
       5,
       {20000, -10000, 123456, 1},
       part_example,
       {";(OD THREAD REPAIR); T500; G10 L20 P99 X0. Z0.; G154 P99;", "G00 X2.1630; G00 Z-0.6500;",
        "G97 S350 M03; G04 P1.5; M9; M24;", "G76 X2.0000 Z-2.3000 K0.0315 Q123456 I-0.0000 D0.0125 F0.0500;",
        "G00 X2.1630 Z-0.6500; G04 P1.; M09;"}},
      {"ID inch with the same values: the taper negated first, I0.0000, the start inside",
       false,
       0,
       5,
       {20000, -10000, 123456, 1},
       part_example,
       {";(ID THREAD REPAIR); T500; G10 L20 P99 X0. Z0.; G154 P99;", "G00 X1.8370; G00 Z-0.6500;", nullptr,
        "G76 X2.0000 Z-2.3000 K0.0315 Q123456 I0.0000 D0.0125 F0.0500;", "G00 X1.8370 Z-0.6500; G04 P1.; M09;"}},
      {"ID metric: 1.5 mm, tool 7, reference at 90 degrees",
       false,
       1,
       7,
       {30000, -5000, 90000, 1},
       {5, 930, 2540, 2, 20000, 3, 318, 350, 0, 0, 0, 0, 1, 1},
       {";(ID THREAD REPAIR); T700; G10 L20 P99 X0. Z0.; G154 P99;", "G00 X25.600; G00 Z2.500;",
        "G97 S350 M03; G04 P1.5; M9; M24;", "G76 X30.000 Z-22.000 K0.930 Q90000 I0.000 D0.318 F1.500;",
        "G00 X25.600 Z2.500; G04 P1.; M09;"}},
      {"OD inch: 13 TPI, taper, offsets, LEFT, chamfer and coolant on, tool 12",
       true,
       0,
       12,
       {15000, -5000, 0, 1},
       {11, 485, 1000, 2, 10000, 3, 125, 350, 7500, 20, -10, 1, 0, 0},
       {";(OD THREAD REPAIR); T1200; G10 L20 P99 X0. Z0.; G154 P99;", "G00 X1.7519; G00 Z-0.1164;",
        "G97 S350 M04; G04 P1.5; M8; M23;", "G76 X1.5549 Z-1.3472 K0.0485 Q0 I-0.0385 D0.0125 F0.0769;",
        "G00 X1.7519 Z-0.1164; G04 P1.; M09;"}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the formatting, because the unit decides both the pitch list the index points
    // into and the number of decimals: 20 TPI comes out as F0.0500, 1.5 mm as F1.500.
    set_setting(SETTING_DIMENSIONING, c.metric);
    tool_in_spindle.store(c.tool);
    thread_repair_lines_rec out;
    if (c.outside) {
      od_thread_repair_values = c.v;
      od_thread_repair_reference = c.ref;
      format_od_thread_repair_lines(&out);
    } else {
      id_thread_repair_values = c.v;
      id_thread_repair_reference = c.ref;
      format_id_thread_repair_lines(&out);
    }
    // The order must match the lines of the table, since the two arrays are compared position by
    // position.
    const char* got[5] = {out.head, out.approach, out.spindle, out.cycle, out.retract};
    expect_cycle_lines(got, c.lines, 5);
  }
}

// Pins the layout of the label tables as well as the text the lists show, since the two units
// store their labels with different widths.
TEST_F(thread_repair, PitchListsAsStored) {
  // Twenty-two entries of three bytes: two characters and a closing zero, with one-digit pitches
  // such as "9" in the same width.
  EXPECT_EQ(sizeof(thread_repair_tpi_labels), 22u * 3u);
  // The metric labels are four bytes apart, so "0.50" fills its entry and has no closing zero of
  // its own. Sixteen bytes cover four entries. Reading an entry as a plain string would run on
  // into the next one.
  EXPECT_EQ(std::memcmp(thread_repair_metric_labels, "0.500.750.801.0", 16), 0);  // the zero byte ends "1.0"
  enter(true);
  // This pointer is used again after the second entry below, so the test also relies on the entry
  // refilling the same widget.
  const input_field_rec* list = widget(od_thread_repair_fields[THREAD_REPAIR_SLOT_PITCH]);
  EXPECT_EQ(list->kind, INPUT_KIND_CHOICE_ARROWS);
  EXPECT_EQ(list->choice_count, 22);
  EXPECT_STREQ(list->choices[0], "48");
  EXPECT_STREQ(list->choices[15], "9");
  EXPECT_STREQ(list->choices[21], "2");
  EXPECT_STREQ(label(od_thread_repair_fields[1]), "TPI ");
  const input_field_rec* ref = widget(od_thread_repair_fields[THREAD_REPAIR_SLOT_REFERENCE]);
  EXPECT_EQ(ref->kind, INPUT_KIND_CHOICE);
  // The choice index equals the SET mark of the reference: 0 reads NOT SET, 1 reads SET.
  EXPECT_STREQ(ref->choices[0], "NOT SET");
  EXPECT_STREQ(ref->choices[1], "SET");
  EXPECT_STREQ(od_thread_repair_fields[0].help, "Jog the tool into the threads, then press the X DIA MESUR key.");
  EXPECT_STREQ(label(od_thread_repair_fields[4]), "NO OF THREADS");
  EXPECT_STREQ(widget(od_thread_repair_fields[14])->choices[1], "OFF");
  EXPECT_EQ(widget(od_thread_repair_fields[10])->col0, 33);
  EXPECT_EQ(widget(od_thread_repair_fields[4])->row0, 19);
  set_setting(SETTING_DIMENSIONING, 1);
  enter(true);
  // The count must follow the unit, because the wrap of LEFT and RIGHT depends on it: the last
  // index is 21 in inch but 15 in metric.
  EXPECT_EQ(list->choice_count, 16);
  struct metric_label {
    int16_t index;
    const char* text;
  };
  for (const metric_label& m : {metric_label{0, "0.50"}, metric_label{3, "1.0"}, metric_label{5, "1.5"},
                                metric_label{15, "6.0"}})
    EXPECT_STREQ(list->choices[m.index], m.text);
  EXPECT_STREQ(label(od_thread_repair_fields[1]), "PITCH ");
  EXPECT_STREQ(od_thread_repair_fields[1].help, "Use the LEFT/RIGHT cursor keys to select the Pitch.");
}

// Separates what an entry throws away (typed height, SET mark, both corrections) from what it
// keeps (reference positions, thread length). The corrections belong to one reference, so they go
// with it.
TEST_F(thread_repair, EntryResetsTheReferenceAndTheHeight) {
  enter(true);
  EXPECT_EQ(focus(true), 0);
  EXPECT_EQ(od_thread_repair_values.depth, 125);
  EXPECT_EQ(od_thread_repair_values.clearance, 1000);
  // The height proposed for index 0, 48 TPI: 0.0131 in.
  EXPECT_EQ(od_thread_repair_values.height, 131);
  EXPECT_TRUE(screen_shows("0.0131"));
  EXPECT_TRUE(screen_shows("NOT SET"));
  // a height typed by hand, a reference and corrections: gone at the next entry
  type_input("0.05");
  // The typed 0.05 is stored as 500 ten-thousandths, well away from the proposed 131, so the reset
  // by the next entry is visible.
  key(true, THREAD_REPAIR_SLOT_HEIGHT, KWRITE);
  EXPECT_EQ(od_thread_repair_values.height, 500);
  od_thread_repair_reference = {15000, -5000, 1000, 1};
  od_thread_repair_values.x_offset = 20;
  od_thread_repair_values.z_offset = -10;
  // A value the entry must leave alone, set beside the ones it clears.
  od_thread_repair_values.length = 10000;
  enter(true);
  EXPECT_EQ(od_thread_repair_values.height, 131);
  EXPECT_EQ(od_thread_repair_reference.set, 0);
  EXPECT_EQ(od_thread_repair_reference.ref_x, 15000);  // the positions stay; only the SET mark goes
  EXPECT_EQ(od_thread_repair_values.x_offset, 0);
  EXPECT_EQ(od_thread_repair_values.z_offset, 0);
  EXPECT_EQ(od_thread_repair_values.length, 10000);
  // a pitch change replaces a typed height too
  type_input("0.05");
  key(true, THREAD_REPAIR_SLOT_HEIGHT, KWRITE);
  // RIGHT goes from index 0 to index 1, whose proposed height is 143; the 500 typed just before is
  // lost.
  key(true, THREAD_REPAIR_SLOT_PITCH, KRIGHT);
  EXPECT_EQ(od_thread_repair_values.height, 143);
}

// Covers a plain step and the wrap at both ends in each unit, with the height that comes with the
// new pitch.
TEST_F(thread_repair, PitchKeys) {
  // The heights are listed one by one because no single ratio gives them: 0.0131 x 48 is about
  // 0.63, while 0.2500 x 2 is 0.5.
  struct pitch_case {
    const char* what;
    int16_t metric, index, k, to_index;
    int32_t height;
    const char* shown;
  };
  const pitch_case cases[] = {
      {"RIGHT onto 8 TPI", 0, 15, KRIGHT, 16, 789, "0.0789"},
      {"LEFT on 48 TPI wraps to 2 TPI", 0, 0, KLEFT, 21, 2500, "0.2500"},
      {"RIGHT on 2 TPI wraps to 48 TPI", 0, 21, KRIGHT, 0, 131, "0.0131"},
      {"RIGHT onto 1.5 mm", 1, 4, KRIGHT, 5, 930, "0.930"},
      {"RIGHT on 6.0 mm wraps to 0.50 mm", 1, 15, KRIGHT, 0, 330, "0.330"},
      {"LEFT on 0.50 mm wraps to 6.0 mm", 1, 0, KLEFT, 15, 3820, "3.820"},
  };
  for (const pitch_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric);
    enter(false);
    // Stored after the entry, because an entry that finds the unit changed puts the pitch index
    // back to 0 and would undo the row's start.
    id_thread_repair_values.pitch = c.index;
    key(false, THREAD_REPAIR_SLOT_PITCH, c.k);
    EXPECT_EQ(id_thread_repair_values.pitch, c.to_index);
    EXPECT_EQ(id_thread_repair_values.height, c.height);
    EXPECT_EQ(focus(false), THREAD_REPAIR_SLOT_PITCH);
    // Zero means the list has used the key up; if it stayed, the next pass could act on it again.
    EXPECT_EQ(conversational_key, 0);
    EXPECT_TRUE(screen_shows(c.shown)) << c.shown;
  }
}

// Checks the path from raw axis counts and encoder steps to the stored reference, including the
// doubling for diameter and the direction of the rounding.
TEST_F(thread_repair, ReferenceFromXDiaMesur) {
  // X on the diameter, 100000 counts per inch: a count is a tenth of the unit
  set_axis_parameter(KIND_SWITCHES, 0, axis_switches(0) | LSW_DIAMETER_PRG);
  for (int16_t a : {0, 2}) set_axis_parameter(KIND_RATIO, a, 100000);
  // The conversion works from scales computed in advance, so changed switches and ratios have no
  // effect until this call.
  compute_axis_unit_scales();
  // 75003 counts at 100000 to the inch are a radius of 0.75003, so 1.50006 on the diameter, stored
  // as 15000 ten-thousandths.
  axis_position_regs[0][1].store(75003);   // radius 0.75003 in
  axis_position_regs[2][1].store(-50009);  // Z -0.50009 in
  struct reference_case {
    int32_t encoder, angle;
  };
  // 1024 of 4096 steps is 90 degrees, and the stored angle is 360 - 90 = 270 degrees, in
  // thousandths. At step 0 the result is 0 and not 360000, so the angle stays below a full turn.
  for (const reference_case& c : {reference_case{0, 0}, reference_case{1024, 270000}}) {
    SCOPED_TRACE(c.encoder);
    // The entry clears the SET mark, so the mark found after the key was set by this round and not
    // left from the one before.
    enter(true);
    spindle_encoder_position.store(c.encoder);
    key(true, THREAD_REPAIR_SLOT_REFERENCE, KTLM);
    EXPECT_EQ(od_thread_repair_reference.set, 1);
    EXPECT_EQ(od_thread_repair_reference.ref_x, 15000);  // 1.50006 in on the diameter, truncated
    // -0.50009 in is -5000.9 ten-thousandths; rounding down would give -5001, so this value tells
    // the two apart.
    EXPECT_EQ(od_thread_repair_reference.ref_z, -5000);  // truncated toward zero
    EXPECT_EQ(od_thread_repair_reference.ref_angle, c.angle);
    EXPECT_EQ(focus(true), THREAD_REPAIR_SLOT_PITCH);
    EXPECT_EQ(conversational_key, 0);
  }
  // away from REFERENCE the key does nothing and stays
  od_thread_repair_reference.ref_x = 1;
  // With the focus on another slot the key is neither used nor cleared; the 1 stored in X just
  // before would be overwritten if a reference were taken.
  key(true, 3, KTLM);
  EXPECT_EQ(od_thread_repair_reference.ref_x, 1);
  EXPECT_EQ(focus(true), 3);
  EXPECT_EQ(conversational_key, KTLM);
}

// Runs the keys against each kind of field. A refusal leaves the focus, the typed text and the key
// as they were, while the two fields that ignore WRITE still move on and use up the key but leave
// the text.
TEST_F(thread_repair, WriteAndFocusKeys) {
  struct key_case {
    const char* what;
    int16_t slot, k;
    const char* typed;
    int16_t to;
    // Two separate marks, because WRITE on REFERENCE or on the pitch list keeps the typed line yet
    // takes the key.
    bool line_kept, key_kept;
  };
  // LEFT and RIGHT follow focus links on most slots but change the choice on THREAD DIR, which is
  // why its row ends on the slot it started from.
  const key_case cases[] = {
      {"F1 moves down", 3, KFUN1, nullptr, 4, false, false},
      {"WRITE with nothing typed moves on and takes the key", 5, KWRITE, nullptr, 6, false, false},
      {"WRITE on REFERENCE stores nothing and keeps the line", 0, KWRITE, "1", 1, true, false},
      {"WRITE on the pitch list stores nothing and keeps the line", 1, KWRITE, "3", 2, true, false},
      {"2 and WRITE on COOLANT is refused", 14, KWRITE, "2", 14, true, true},
      {"0 and WRITE on CHAMFER selects ON", 13, KWRITE, "0", 14, false, false},
      {"a number is stored", 5, KWRITE, "0.5", 6, false, false},
      {"UP from REFERENCE wraps to COOLANT", 0, KUP, nullptr, 14, false, false},
      {"DOWN from COOLANT wraps to REFERENCE", 14, KDOWN, nullptr, 0, false, false},
      {"LEFT from REFERENCE", 0, KLEFT, nullptr, 10, false, false},
      {"RIGHT from REFERENCE", 0, KRIGHT, nullptr, 5, false, false},
      {"LEFT from THRD HEIGHT", 2, KLEFT, nullptr, 12, false, false},
      {"RIGHT from NO OF THREADS", 4, KRIGHT, nullptr, 9, false, false},
      {"RIGHT from Z OFFSET", 11, KRIGHT, nullptr, 1, false, false},
      {"LEFT on THREAD DIR keeps the focus", 12, KLEFT, nullptr, 12, false, false},
  };
  // Entered once for the whole table, so stored values carry over from row to row and the checks
  // after the loop see their sum.
  enter(true);
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows that keep the typed line would otherwise pass their text on to the next row.
    clear_input_line();
    if (c.typed) type_input(c.typed);
    const thread_repair_values_rec before = od_thread_repair_values;
    const int16_t set_before = od_thread_repair_reference.set;
    key(true, c.slot, c.k);
    EXPECT_EQ(focus(true), c.to);
    EXPECT_EQ(conversational_key, c.key_kept ? c.k : 0);
    if (c.line_kept) {
      EXPECT_STREQ(input_line, c.typed);
    } else {
      EXPECT_EQ(input_line_length, 0);
    }
    // No row may mark the reference as set, not even the typed 1 on slot 0, which is the index of
    // SET.
    EXPECT_EQ(od_thread_repair_reference.set, set_before);
    if (c.slot == 1) {
      EXPECT_EQ(od_thread_repair_values.pitch, before.pitch);
    }
    if (c.slot == 14) {
      EXPECT_EQ(od_thread_repair_values.coolant, before.coolant);
    }
  }
  // These three are the traces of single rows: 0 on CHAMFER, 0.5 in LENGTH as 5000, and LEFT on
  // THREAD DIR, which turns RIGHT into LEFT.
  EXPECT_EQ(od_thread_repair_values.chamfer, 0);
  EXPECT_EQ(od_thread_repair_values.length, 5000);
  EXPECT_EQ(od_thread_repair_values.direction, 1);
  clear_input_line();
}

// A refusal takes two passes: CYCLE START only records the failed check, and the following pass
// shows the message and moves the focus. The test looks at the state between the two as well.
TEST_F(thread_repair, RefusalsSendTheFocusToTheField) {
  // CYCLE START right after entry: nothing written; the next pass shows the
  // message and focuses REFERENCE
  enter(true);
  enter(false);
  // Taken after both entries, so later comparisons show only what CYCLE START writes; the same
  // copy serves the ID rows further down.
  const bytes before = memory();
  key(true, 7, KSTART);
  EXPECT_EQ(memory(), before);
  // The mark left for the next pass. Until then the message stays hidden and the focus stays on
  // slot 7.
  EXPECT_EQ(od_thread_repair_check_failed, 1);
  EXPECT_EQ(conv_message_shown, 0);
  EXPECT_EQ(focus(true), 7);
  pass(true);
  EXPECT_EQ(od_thread_repair_check_failed, 0);
  EXPECT_EQ(focus(true), 0);
  EXPECT_TRUE(screen_shows("REFERENCE IS NOT SET!"));
  EXPECT_TRUE(screen_shows("Jog the tool into the threads"));
  // the next key hides it
  key(true, 0, KDOWN);
  EXPECT_EQ(conv_message_shown, 0);

  struct check_case {
    const char* what;
    int32_t height, clearance, threads, taper;
    int16_t direction, chamfer;
    int16_t slot;
    const char* message;
  };
  // Rows with two bad values pin the order: the height goes before the clearance, and the count of
  // threads before the taper. The slot column is the field's own index, so the taper is 9 and not
  // its place in the table.
  const check_case cases[] = {
      {"a zero height beats a negative clearance", 0, -1, 0, 0, 0, 1, 2, "INVALID INPUT FOR THREAD HEIGHT."},
      {"a negative clearance", 131, -1, 0, 0, 0, 1, 3, "TOOL CLEARANCE VALUE CANNOT BE NEGATIVE."},
      {"a negative count of threads", 131, 1000, -1, -1, 0, 1, 4, "INVALID INPUT FOR NUMBER OF THREADS."},
      {"a negative taper", 131, 1000, 2, -1, 0, 1, 9, "TAPER VALUE CANNOT BE NEGATIVE."},
      {"a direction out of range", 131, 1000, 2, 0, 2, 1, 12, "INVALID INPUT FOR THREAD DIRECTION."},
      {"a chamfer out of range", 131, 1000, 2, 0, 0, 5, 13, "INVALID INPUT FOR THREAD CHAMFER."},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    hide_conv_message();
    // Without the mark, each row would stop at the missing reference and never reach the field it
    // is about.
    id_thread_repair_reference.set = 1;
    thread_repair_values_rec& v = id_thread_repair_values;
    v.height = c.height;
    v.clearance = c.clearance;
    v.threads = c.threads;
    v.taper = c.taper;
    v.direction = c.direction;
    v.chamfer = c.chamfer;
    key(false, 7, KSTART);
    pass(false);
    EXPECT_EQ(focus(false), c.slot);
    EXPECT_EQ(conv_message_shown, -1);
    EXPECT_STREQ(conv_message_kept_text, c.message);
    EXPECT_EQ(memory(), before);
  }
  // The last row differs from a sound set of values in the chamfer alone, so putting that right
  // must make the whole check pass with 0.
  id_thread_repair_values.chamfer = 1;
  EXPECT_EQ(check_id_thread_repair_fields(1), 0);
}

// An entry after a unit change scales the lengths but not the counts. The pitch index cannot be
// converted, since the two lists hold different pitches, so it returns to 0 and the height follows
// it.
TEST_F(thread_repair, UnitChangeGoesBackToTheFirstPitch) {
  enter(true);
  od_thread_repair_values.length = 10000;
  key(true, THREAD_REPAIR_SLOT_PITCH, KLEFT);  // 2 TPI
  set_setting(SETTING_DIMENSIONING, 1);
  enter(true);
  EXPECT_EQ(od_thread_repair_values.pitch, 0);
  EXPECT_EQ(od_thread_repair_pitch_count, 16);
  EXPECT_EQ(od_thread_repair_values.height, 330);
  // 10000 is 1.0 in, which becomes 25.400 mm, stored as 25400.
  EXPECT_EQ(od_thread_repair_values.length, 25400);
  EXPECT_EQ(od_thread_repair_values.clearance, 2540);
  EXPECT_EQ(od_thread_repair_values.rpm, 350);
  EXPECT_EQ(od_thread_repair_values.clear_threads, 3);
  EXPECT_TRUE(screen_shows("0.50"));
  EXPECT_TRUE(screen_shows("0.330"));
  // Moves the index off 0, so that the 0 found after the change back to inch comes from the reset.
  key(true, THREAD_REPAIR_SLOT_PITCH, KRIGHT);
  set_setting(SETTING_DIMENSIONING, 0);
  enter(true);
  EXPECT_EQ(od_thread_repair_values.pitch, 0);
  EXPECT_EQ(od_thread_repair_pitch_count, 22);
  EXPECT_EQ(od_thread_repair_values.height, 131);
  EXPECT_TRUE(screen_shows("48"));
  EXPECT_TRUE(screen_shows("0.0131"));
}

// A unit switched while the screen stands (no set-up since): the inch index
// 21 must not read past the 16 metric entries, in the generator, the pitch
// keys or the entry's height.
TEST_F(thread_repair, PitchIndexStaysInsideTheMetricList) {
  enter(true);
  key(true, THREAD_REPAIR_SLOT_PITCH, KLEFT);
  ASSERT_EQ(od_thread_repair_values.pitch, 21);
  set_setting(SETTING_DIMENSIONING, 1);
  // Index 21 is bounded to 15, the last metric entry, 6.0 mm; the stored index itself has not been
  // corrected yet.
  EXPECT_EQ(od_thread_repair_pitch_entry(), 15);
  od_thread_repair_reference = {30000, -5000, 0, 1};
  thread_repair_lines_rec out;
  format_od_thread_repair_lines(&out);
  EXPECT_NE(std::strstr(out.cycle, "F6.000;"), nullptr) << out.cycle;
  // The step starts from the bounded index: RIGHT takes 21 as 15 and wraps to 0, and LEFT below
  // takes 21 as 15 and gives 14.
  key(true, THREAD_REPAIR_SLOT_PITCH, KRIGHT);
  EXPECT_EQ(od_thread_repair_values.pitch, 0);
  EXPECT_EQ(od_thread_repair_values.height, 330);
  od_thread_repair_values.pitch = 21;
  key(true, THREAD_REPAIR_SLOT_PITCH, KLEFT);
  EXPECT_EQ(od_thread_repair_values.pitch, 14);
  // Put back once more, because the LEFT key has just stored a valid index; this time the bound is
  // needed on the way to MDI.
  od_thread_repair_values.pitch = 21;
  conversational_key = KSTART;
  handle_od_thread_repair_key(0);
  EXPECT_EQ(od_thread_repair_sent_flag, 1);
  EXPECT_NE(mdi().find(shown("F6.")), std::string::npos) << mdi();
}

// Follows the last row of the golden table through CYCLE START, so the numbers are known and what
// is tested is the check, the change of mode and the writing.
TEST_F(thread_repair, CycleStartWritesTheLinesIntoMdi) {
  enter(true);
  od_thread_repair_values = {11, 485, 1000, 2, 10000, 3, 125, 350, 7500, 20, -10, 1, 0, 0};
  // Stored after the entry, which would have cleared the SET mark and so made the check refuse the
  // start.
  od_thread_repair_reference = {15000, -5000, 0, 1};
  tool_in_spindle.store(12);
  conversational_key = KSTART;
  handle_od_thread_repair_key(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(od_thread_repair_sent_flag, 1);
  const std::string text = mdi();
  // Each search begins where the last match was found, so the lines must appear in this order and
  // not merely somewhere in the program. M30 closes the program and is not one of the five
  // generated lines.
  size_t at = 0;
  for (const char* line : {"(OD THREAD REPAIR)", "T1200", "G10 L20 P99 X0. Z0.", "G154 P99", "G00 X1.7519",
                           "G00 Z-0.1164", "G97 S350 M04", "G04 P1.5", "M8", "M23",
                           "G76 X1.5549 Z-1.3472 K0.0485 Q0 I-0.0385 D0.0125 F0.0769", "G00 X1.7519 Z-0.1164",
                           "G04 P1.", "M09", "M30"}) {
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    // A missing line leaves the position alone, so one failure does not make all later searches
    // fail too.
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
