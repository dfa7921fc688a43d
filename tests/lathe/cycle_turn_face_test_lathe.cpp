// The OD TURN, ID TURN and END FACE cycle screens: their generated lines
// (hand-worked examples in both units, fillets, all-zero lengths, the
// longest profile line), their own checks and the order of their messages,
// their focus links, the unit conversion and first-set-up defaults, and
// CYCLE START writing the lines into MDI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cycle_screen_support.h"
#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/recorder.h"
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
#include "diagnostics/online_monitor.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_turn_face.h"
#include "offsets/offset_tables.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"

namespace {

// Drives the three cycle screens through the globals they share with the machine: a test writes a
// values record, the dimensioning setting or conversational_key, calls a formatter, check, set-up
// or key handler, and reads back the lines, flags, focus slot or MDI text. Three orders matter.
// The dimensioning setting comes before formatting or set-up, a check runs before the call that
// shows its error text, and a key handler is called with -1 to enter the screen before it is
// called with 0 to act on a key. Because that state is global, rows of one table also inherit
// whatever the previous row left and did not overwrite.
struct turn_face : cycle_screen_test {
  // Clears both groups because tests here mix turning and facing screens. The same two resets make
  // the next set-up count as a first entry, which the defaults test relies on.
  void reset_screen_words() override {
    reset_cycle_turn_words();
    reset_cycle_face_words();
  }
};

struct turn_case {
  const char* what;
  bool outside;
  // Goes straight into the dimensioning setting and so fixes the scale of v: with 0 a length of
  // 15000 is 1.5000 inch, with 1 a length of 38100 is 38.100 mm.
  int16_t metric;
  turn_values_rec v;  // tool, wo, z start, stock, cut, z dim, depth, feed, max rpm, sfm, fillet, nose
  // Same order as the got array in the loop: head, approach, cycle, start, profile, retract. A
  // nullptr stands where the row gives no expected text.
  const char* lines[6];
};

TEST_F(turn_face, TurnGoldenLines) {
  // The programmed arc radius is the fillet less the tool nose: 625 - 315 = 310, so R0.0310. The
  // arc starts one radius short of the end, -0.9000 + 0.0310 = -0.8690. X is a diameter, so it
  // moves by twice the radius: 1.5000 + 0.0620 = 1.5620 outside. Inside, 500 - 315 = 185 moves it
  // the other way, 1.5000 - 0.0370 = 1.4630. The spacing before G02 and G03 differs between the
  // screens and is part of the expected text.
  const turn_case cases[] = {
      {"OD inch",
       true,
       0,
       {1, 54, 1000, 20000, 15000, 10000, 500, 100, 1000, 200, 0, 315},
       {";(OD TURN); T101; G54; G50 S1000; G96 S200 M03;", "G00 X2.0750; G00 Z0.1500;",
        "G71 P101 Q102 U0 W0 D0.0500 F0.0100;", "N101 G00 X1.5000;", "G01 X1.5000 Z-0.9000; N102 G01 X2.0750;",
        "G00 X2.0750 Z0.1500;"}},
      {"OD inch fillet",
       true,
       0,
       {1, 54, 1000, 20000, 15000, 10000, 500, 100, 1000, 200, 625, 315},
       {nullptr, nullptr, nullptr, nullptr,
        "G01 X1.5000 Z-0.8690;G02 X1.5620 Z-0.9000 R0.0310; N102 G01 X2.0750 Z-0.9000;", nullptr}},
      {"OD metric",
       true,
       1,
       {2, 55, 2540, 50800, 38100, 25400, 1270, 254, 1500, 150, 0, 800},
       {";(OD TURN); T202; G55; G50 S1500; G96 S150 M03;", "G00 X52.705; G00 Z3.810;",
        "G71 P101 Q102 U0 W0 D1.270 F0.254;", "N101 G00 X38.100;", "G01 X38.100 Z-22.860; N102 G01 X52.705;",
        "G00 X52.705 Z3.810;"}},
      {"OD metric fillet: no blank before G02",
       true,
       1,
       {2, 55, 0, 50800, 38100, 25400, 1270, 254, 1500, 150, 1800, 800},
       {nullptr, nullptr, nullptr, nullptr,
        "G01 X38.100 Z-24.400;G02 X40.100 Z-25.400 R1.000; N102 G01 X52.705 Z-25.400;", nullptr}},
      {"OD long fillet line",
       true,
       0,
       {1, 54, 1000, 120000, 105000, 120000, 500, 100, 1000, 200, 1250, 315},
       {nullptr, nullptr, nullptr, nullptr,
        "G01 X10.5000 Z-11.8065;G02 X10.6870 Z-11.9000 R0.0935; N102 G01 X12.0750 Z-11.9000;", nullptr}},
      // Mended: the machinist's -1.0 is the field's 1.0, toward -Z.
      {"OD inch negative Z dimension",
       true,
       0,
       {1, 54, 1000, 20000, 15000, -10000, 500, 100, 1000, 200, 0, 315},
       {nullptr, nullptr, nullptr, nullptr, "G01 X1.5000 Z-0.9000; N102 G01 X2.0750;", nullptr}},
      {"OD inch fillet equal to the nose: the nose's own corner",
       true,
       0,
       {1, 54, 1000, 20000, 15000, 10000, 500, 100, 1000, 200, 315, 315},
       {nullptr, nullptr, nullptr, nullptr, "G01 X1.5000 Z-0.9000; N102 G01 X2.0750;", nullptr}},
      {"ID inch negative Z dimension with a fillet",
       false,
       0,
       {4, 56, 0, 10000, 15000, -7500, 300, 60, 2000, 300, 500, 315},
       {nullptr, nullptr, nullptr, nullptr,
        "G01 X1.5000 Z-0.7315; G03 X1.4630 Z-0.7500 R0.0185; N102 G01 X0.9500 Z-0.7500;", nullptr}},
      {"ID inch fillet",
       false,
       0,
       {4, 56, 0, 10000, 15000, 7500, 300, 60, 2000, 300, 500, 315},
       {";(ID TURN); T404; G56; G50 S2000; G96 S300 M03;", "G00 X0.9500; G00 Z0.0500;",
        "G71 P101 Q102 U0 W0 D0.0300 F0.0060;", "N101 G00 X1.5000;",
        "G01 X1.5000 Z-0.7315; G03 X1.4630 Z-0.7500 R0.0185; N102 G01 X0.9500 Z-0.7500;",
        "G00 X0.9500 Z0.0500;"}},
      {"ID inch no fillet",
       false,
       0,
       {4, 56, 0, 10000, 15000, 7500, 300, 60, 2000, 300, 0, 315},
       {nullptr, nullptr, nullptr, nullptr, "G01 Z-0.7500; N102 G01 X0.9500;", nullptr}},
      {"ID metric fillet: a blank before G03",
       false,
       1,
       {4, 56, 0, 25400, 38100, 19050, 762, 152, 2000, 300, 1270, 800},
       {nullptr, "G00 X24.130; G00 Z1.270;", nullptr, nullptr,
        "G01 X38.100 Z-18.580; G03 X37.160 Z-19.050 R0.470; N102 G01 X24.130 Z-19.050;", nullptr}},
  };
  for (const turn_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must precede the formatter, since the unit decides both the number of decimals, four or
    // three, and the size of the clearances.
    set_setting(SETTING_DIMENSIONING, c.metric);
    turn_lines_rec out;
    if (c.outside) {
      // The formatters take no values as arguments; they read the screen's own global record, so
      // the row has to be copied there first.
      od_turn_values = c.v;
      format_od_turn_lines(&out);
    } else {
      id_turn_values = c.v;
      format_id_turn_lines(&out);
    }
    const char* got[6] = {out.head, out.approach, out.cycle, out.start, out.profile, out.retract};
    expect_cycle_lines(got, c.lines, 6);
  }
}

// Facing clears by 0.0500 or 1.270 mm in both X and Z, so an outside diameter of 3.0000 is
// approached at X3.0500, while the retract goes to the bare diameter and Z0. The Z dimension is
// written negated, which is why the all-zero row looks for Z0.0000 without a sign. In the closing
// size check, -214748.3648 is the lowest 32-bit value in ten-thousandths, and sizeof on the
// literal counts its terminating zero too.
TEST_F(turn_face, EndFaceGoldenLines) {
  struct face_case {
    const char* what;
    int16_t metric;
    end_face_values_rec v;  // tool, wo, outside, cut, z dim, depth, feed, max rpm, sfm
    const char* lines[6];
  };
  const face_case cases[] = {
      {"inch",
       0,
       {1, 54, 30000, 10000, 1000, 350, 60, 1000, 200},
       {";(END FACE); T101; G54; G50 S1000; G96 S200 M03;", "G00 X3.0500; G00 Z0.0500;",
        "G72 P101 Q102 U0 W0 D0.0350 F0.0060;", "N101 G00 Z-0.1000; G01 X1.0000;", "N102 G01 X1.0000 Z0.0500;",
        "G00 X3.0000 Z0.0000;"}},
      {"metric",
       1,
       {1, 54, 76200, 25400, 2540, 889, 152, 1000, 200},
       {";(END FACE); T101; G54; G50 S1000; G96 S200 M03;", "G00 X77.470; G00 Z1.270;",
        "G72 P101 Q102 U0 W0 D0.889 F0.152;", "N101 G00 Z-2.540; G01 X25.400;", "N102 G01 X25.400 Z1.270;",
        "G00 X76.200 Z0.000;"}},
      {"all lengths zero: no negative zero",
       0,
       {1, 54, 0, 0, 0, 0, 0, 1000, 200},
       {nullptr, "G00 X0.0500; G00 Z0.0500;", nullptr, "N101 G00 Z0.0000; G01 X0.0000;", nullptr, nullptr}},
  };
  for (const face_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric);
    end_face_values = c.v;
    end_face_lines_rec out;
    format_end_face_lines(&out);
    const char* got[6] = {out.head, out.approach, out.cycle, out.start, out.profile, out.retract};
    expect_cycle_lines(got, c.lines, 6);
  }
  // the widest lines fit their buffers
  EXPECT_GE(sizeof(turn_lines_rec::profile),
            sizeof "G01 X-214748.3648 Z-214748.3648; G03 X-214748.3648 Z-214748.3648 R-214748.3648; "
                   "N102 G01 X-214748.3648 Z-214748.3648;");
}

// The screens' own checks and which message comes first.
TEST_F(turn_face, ChecksAndTheFirstMessage) {
  // The rows pin a strict comparison: a cut of 10000 passes on a stock of 10000 and is refused on
  // 9999. ID TURN accepts a cut above the stock figure, because there that figure is the existing
  // bore and the cut enlarges it.
  struct check_case {
    const char* what;
    int16_t screen;  // 0 OD TURN, 1 ID TURN, 2 END FACE
    int32_t tool, stock, cut;
    int16_t refused;
    const char* message;
  };
  const check_case cases[] = {
      {"OD cut above the stock", 0, 1, 10000, 12000, -1, "DIAMETER TO CUT IS LARGER THAN OUTSIDE DIAMETER."},
      {"OD equal", 0, 1, 10000, 10000, 0, nullptr},
      {"ID cut above the bore", 1, 1, 10000, 12000, 0, nullptr},
      {"FACE equal", 2, 1, 10000, 10000, 0, nullptr},
      {"FACE 0.0001 less", 2, 1, 9999, 10000, -1, "DIAMETER TO CUT IS LARGER THAN OUTSIDE DIAMETER."},
      {"FACE bad tool before the diameters", 2, 13, 9999, 10000, -1, "INVALID TOOL NUMBER."},
      {"OD bad tool before the diameters", 0, 0, 9999, 10000, -1, "INVALID TOOL NUMBER."},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes down the previous row's message; otherwise a row that expects no message would still
    // find the old one counted as shown.
    hide_conv_message();
    int16_t result;
    if (c.screen == 2) {
      end_face_values.tool = c.tool;
      end_face_values.outside_dia = c.stock;
      end_face_values.cut_dia = c.cut;
      result = check_end_face_fields(1);
      get_end_face_error_text();
    } else {
      // Both turning screens use the same record type, so one reference serves either. The check
      // and error text calls below must pick the same screen, or they would judge values this row
      // did not set.
      turn_values_rec& v = c.screen == 0 ? od_turn_values : id_turn_values;
      v.tool = c.tool;
      v.stock_dia = c.stock;
      v.cut_dia = c.cut;
      result = c.screen == 0 ? check_od_turn_fields(1) : check_id_turn_fields(1);
      if (c.screen == 0)
        get_od_turn_error_text();
      else
        get_id_turn_error_text();
    }
    EXPECT_EQ(result, c.refused);
    // Only the first 20 characters are looked for on the screen. That is the whole of the tool
    // message and enough to tell it from the diameter one.
    if (c.message) {
      EXPECT_TRUE(screen_shows(std::string(c.message).substr(0, 20))) << c.message;
      EXPECT_EQ(conv_message_shown, -1);
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  // tool offsets shown as zero: flag 10 on the turning screens, 9 on END FACE
  tool_offset_table[TOOL_Z_GEOMETRY][0] = 4;
  // The last rows left tools 0 and 13 and a cut larger than the stock. A valid tool and a zero cut
  // remove those causes, so the refusals below can come only from the offsets.
  od_turn_values.tool = end_face_values.tool = 1;
  od_turn_values.cut_dia = end_face_values.cut_dia = 0;
  EXPECT_EQ(check_od_turn_fields(1), -1);
  EXPECT_EQ(od_turn_errors[10], 1);
  EXPECT_EQ(check_end_face_fields(1), -1);
  EXPECT_EQ(end_face_errors[9], 1);
  get_end_face_error_text();
  EXPECT_TRUE(screen_shows("CHECK YOUR TOOL OFFSETS."));
}

// Mended: a fillet below the tool nose (an arc of negative radius in the
// program) is refused with its own message on both turning screens.
TEST_F(turn_face, FilletBelowTheNoseIsRefused) {
  // The limit is the nose itself: 315 against 315 passes, while 200 would give a radius of 200 -
  // 315 = -115 and is refused. Zero is below the nose too but passes, because it means no fillet.
  // A negative entry is refused even when its size exceeds the nose.
  const struct {
    bool outside;
    int32_t fillet, nose;
    int16_t refused;
  } cases[] = {
      {true, 0, 315, 0},    {true, 625, 315, 0},  {true, 315, 315, 0}, {true, 200, 315, -1},
      {true, -625, 315, -1}, {false, 200, 315, -1}, {false, 500, 315, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.outside ? "OD" : "ID") << " fillet " << c.fillet);
    hide_conv_message();
    turn_values_rec& v = c.outside ? od_turn_values : id_turn_values;
    // Fills the whole record so that rows differ only in fillet and nose; the stock stays above
    // the cut, which keeps the OD diameter check quiet.
    v = {1, 54, 1000, 20000, 15000, 10000, 500, 100, 1000, 200, c.fillet, c.nose};
    EXPECT_EQ(c.outside ? check_od_turn_fields(1) : check_id_turn_fields(1), c.refused);
    if (c.outside)
      get_od_turn_error_text();
    else
      get_id_turn_error_text();
    // Tests both directions at once: the message must appear on a refusal and must be absent when
    // the row passes.
    EXPECT_EQ(screen_shows("FILLET RADII SMALLER"), c.refused != 0);
  }
}

TEST_F(turn_face, FocusLinks) {
  // from and to are indexes into the screen's field array. On OD TURN a side key moves four slots
  // and wraps, so left from 1 lands on 9 and right from 11 on 3, while down runs on from 3 to 4.
  // END FACE has nine fields, and its third column holds only slot 8; rows 1 to 3 therefore swap
  // between two columns, as 5 going right to 1 shows.
  struct focus_case {
    int16_t screen;  // 0 OD TURN, 2 END FACE
    int16_t from, key, to;
  };
  const focus_case cases[] = {
      // OD TURN: three columns of four
      {0, 1, KLEFT, 9}, {0, 1, KRIGHT, 5}, {0, 11, KDOWN, 0}, {0, 0, KUP, 11}, {0, 3, KDOWN, 4},
      {0, 11, KRIGHT, 3}, {0, 8, KLEFT, 4},
      // END FACE, its whole side-key table
      {2, 0, KLEFT, 8}, {2, 0, KRIGHT, 4}, {2, 1, KLEFT, 5}, {2, 1, KRIGHT, 5}, {2, 2, KLEFT, 6},
      {2, 2, KRIGHT, 6}, {2, 3, KLEFT, 7}, {2, 3, KRIGHT, 7}, {2, 4, KLEFT, 0}, {2, 4, KRIGHT, 8},
      {2, 5, KLEFT, 1}, {2, 5, KRIGHT, 1}, {2, 6, KLEFT, 2}, {2, 6, KRIGHT, 2}, {2, 7, KLEFT, 3},
      {2, 7, KRIGHT, 3}, {2, 8, KLEFT, 4}, {2, 8, KRIGHT, 0}, {2, 8, KDOWN, 0}, {2, 0, KUP, 8},
  };
  // Enters both screens before the loop places the focus by hand.
  handle_od_turn_key(-1);
  handle_end_face_key(-1);
  for (const focus_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " from " << c.from << " key " << c.key);
    // The key travels in this global; the handler's argument of 0 only tells it to act on the key.
    conversational_key = c.key;
    if (c.screen == 0) {
      od_turn_current_slot = &od_turn_fields[c.from];
      handle_od_turn_key(0);
      EXPECT_EQ(od_turn_current_slot, &od_turn_fields[c.to]);
    } else {
      end_face_current_slot = &end_face_fields[c.from];
      handle_end_face_key(0);
      EXPECT_EQ(end_face_current_slot, &end_face_fields[c.to]);
    }
  }
  // ID TURN's values are its own
  od_turn_current_slot = &od_turn_fields[3];
  // Slot 3 is the stock diameter, so 3 inches must be stored as 30000 in the OD record and leave
  // the ID record at zero.
  type_input("3.");
  conversational_key = KWRITE;
  handle_od_turn_key(0);
  EXPECT_EQ(od_turn_values.stock_dia, 30000);
  EXPECT_EQ(id_turn_values.stock_dia, 0);
}

TEST_F(turn_face, UnitsAndFirstSetUpDefaults) {
  // the first entry on a metric machine
  set_setting(SETTING_DIMENSIONING, 1);
  // With nothing entered yet, set-up installs metric defaults directly. They match the inch ones:
  // 0.0500 inch is 1.270 mm, stored as 1270, and a feed of 0.0060 inch is 0.1524 mm, stored as
  // 152.
  setup_od_turn_fields();
  setup_id_turn_fields();
  setup_end_face_fields();
  EXPECT_EQ(od_turn_values.depth_of_cut, 1270);
  EXPECT_EQ(od_turn_values.feed, 254);
  EXPECT_EQ(od_turn_values.tool_nose, 800);
  EXPECT_EQ(id_turn_values.depth_of_cut, 762);
  EXPECT_EQ(id_turn_values.feed, 152);
  EXPECT_EQ(id_turn_values.tool_nose, 800);
  EXPECT_EQ(end_face_values.depth_of_cut, 889);
  EXPECT_EQ(end_face_values.feed, 152);
  EXPECT_STREQ(label(od_turn_fields[7]), "MM PER REV ");
  EXPECT_STREQ(label(end_face_fields[6]), "MM PER REV ");
  // The feed field's kind follows the unit along with its label, while slot 8 holds a plain count
  // and must not become a length.
  EXPECT_EQ(static_cast<input_field_rec*>(end_face_fields[6].widget)->kind, CYCLE_KIND_MM);
  EXPECT_EQ(static_cast<input_field_rec*>(end_face_fields[8].widget)->kind, CYCLE_KIND_COUNT);

  // the inch defaults, then a switch to metric and back
  reset_cycle_turn_words();
  reset_cycle_face_words();
  // After the two resets the next set-up is a first entry again. Without them it would convert the
  // metric values still held instead of installing the inch defaults.
  set_setting(SETTING_DIMENSIONING, 0);
  setup_od_turn_fields();
  setup_end_face_fields();
  EXPECT_EQ(od_turn_values.depth_of_cut, 500);
  EXPECT_EQ(od_turn_values.feed, 100);
  EXPECT_EQ(end_face_values.depth_of_cut, 350);
  EXPECT_STREQ(label(od_turn_fields[7]), "FEED PER REV");
  // Values that differ from the defaults show that the switch converts what was entered: 30000
  // times 2.54 is 76200, and 60 gives 152.4, kept as 152.
  od_turn_values.stock_dia = 30000;
  end_face_values.outside_dia = 30000;
  end_face_values.feed = 60;
  set_setting(SETTING_DIMENSIONING, 1);
  // Conversion happens here, in set-up, not when the setting changes, so a value read between the
  // two would still be in the old unit.
  setup_od_turn_fields();
  setup_end_face_fields();
  EXPECT_EQ(od_turn_values.stock_dia, 76200);
  EXPECT_EQ(end_face_values.outside_dia, 76200);
  EXPECT_EQ(end_face_values.feed, 152);
  // Spindle limit and surface speed are not lengths and must come through the switch unchanged.
  EXPECT_EQ(od_turn_values.max_rpm, 1000);
  EXPECT_EQ(od_turn_values.sfm, 200);
  EXPECT_EQ(end_face_values.max_rpm, 1000);
  EXPECT_EQ(end_face_values.sfm, 200);
  EXPECT_EQ(end_face_values.depth_of_cut, 889);  // 350 converted, no second default
  // The way back loses a little: 152 / 2.54 is 59.84, and the fraction is dropped, so the original
  // 60 returns as 59. Repeated unit switches do not preserve an entry exactly.
  set_setting(SETTING_DIMENSIONING, 0);
  setup_end_face_fields();
  EXPECT_EQ(end_face_values.feed, 59);
}

TEST_F(turn_face, CycleStartWritesTheSixLinesIntoMdi) {
  handle_od_turn_key(-1);
  // Assigned after the entry call, so that the entry's set-up cannot alter the values under test.
  od_turn_values = {1, 54, 1000, 20000, 15000, 10000, 500, 100, 1000, 200, 0, 315};
  conversational_key = KSTART;
  handle_od_turn_key(0);
  // The handler leaves the key in place, so whoever reads it next still sees CYCLE START.
  EXPECT_EQ(conversational_key, KSTART);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(od_turn_sent_flag, 1);
  const std::string text = mdi();
  // Each search starts where the last match was found, so the lines must appear in program order
  // and not merely exist. The texts looked for have no trailing zeros, D0.05 where the formatter
  // gives D0.0500, and an M30 must follow the six lines.
  size_t at = 0;
  for (const char* line : {"(OD TURN)", "G50 S1000", "G00 X2.075", "G71 P101 Q102 U0 W0 D0.05 F0.01", "N101 G00 X1.5",
                           "G01 X1.5 Z-0.9", "N102 G01 X2.075", "G00 X2.075 Z0.15", "M30"}) {
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    // Moves on only after a match. Storing npos would make the remaining searches fail as well and
    // hide which line was really absent.
    if (found != std::string::npos) at = found;
  }
  // END FACE with a diameter error writes nothing
  operating_mode = MODE_CONV_JOG;
  // The first half left KSTART here and the mode in MDI; both are put back so that the END FACE
  // entry does not start with an old key.
  conversational_key = 0;
  const bytes before = memory();
  handle_end_face_key(-1);
  // Any cut above the outside diameter will do, and none has been entered here, so 10 is enough to
  // raise the diameter flag. The snapshot taken before the entry call then proves that neither
  // entering the screen nor the refused start changed program memory.
  end_face_values.cut_dia = 10;
  conversational_key = KSTART;
  handle_end_face_key(0);
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(end_face_sent_flag, 0);
  EXPECT_EQ(end_face_errors[3], 1);
}

}  // namespace
