// The OD and ID CHAMFER and RADIUS cycle screens: their generated lines
// (hand-worked examples in both units, angle 0, steep angles, zero radius),
// their checks and the order of their messages, their focus links, the
// ANGLE's unit, the unit conversion and first-set-up defaults, and CYCLE
// START writing the lines into MDI.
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
#include "lathe/conversational/cycle_chamfer_radius.h"
#include "offsets/offset_tables.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"

namespace {

// Resets the chamfer and the radius words together, because the tests here move between both pairs
// of screens. A test that needs a second first visit, such as the unit test further down, calls
// the same two resets itself, since a set-up after the reset fills in the defaults again.
struct corner_screens : cycle_screen_test {
  void reset_screen_words() override {
    reset_cycle_chamfer_words();
    reset_cycle_radius_words();
  }
};


// Copies the seven line pointers in the order in which they are sent, so that index 0 is the head
// and index 6 the retract. The pointers lead into out, which must therefore outlive got; both
// callers keep the two in the same loop body. The reference to an array of seven makes the
// compiler refuse a list of another length.
const char* const* line_list(const corner_lines_rec& out, const char* (&got)[7]) {
  const char* lines[7] = {out.head, out.approach, out.cycle, out.start, out.face, out.profile, out.retract};
  for (int i = 0; i < 7; ++i) got[i] = lines[i];
  return got;
}

// Hand-worked lines of the four screens; nullptr: not looked at in that case.
TEST_F(corner_screens, GoldenLines) {
  // Lengths are whole numbers: ten-thousandths of an inch, or thousandths of a millimetre in
  // metric. So 500 is 0.0500 inch and 1270 is 1.270 mm. The angle is in thousandths of a degree in
  // both units, 45000 being 45 degrees.
  struct chamfer_case {
    const char* what;
    bool outside;
    int16_t metric;
    chamfer_values_rec v;  // tool, wo, z start, dia, chamfer, angle, depth, feed, max rpm, nose, sfm
    const char* lines[7];
  };
  // The profile runs from the face to the diameter over CHAMFER plus TOOL NOSE. In the first row
  // that is 0.0500 + 0.0315 = 0.0815, which gives the end Z-0.0815, and the face X is 1.0000 + 2 x
  // tan 45 x 0.0815 = 1.1630. Outside, the same term is subtracted: 3.0000 - 2 x tan 30 x 0.0815 =
  // 2.9059. The approach stands 0.0500 or 1.270 off the diameter and off Z START. The OD retract
  // goes to the bare diameter and Z START, the ID one back to the approach point.
  const chamfer_case chamfers[] = {
      {"ID inch, 45 degrees",
       false,
       0,
       {1, 54, 0, 10000, 500, 45000, 400, 60, 1000, 315, 200},
       {";(ID CHAMFER);  T101; G54; G50 S1000; G96 S200 M03;", "G00 X0.9500; G00 Z0.0500;",
        "G71 P101 Q102 U0 W0 D0.0400 F0.0060;", "N101 G00 X1.1630;", "G01 Z0.0000;", "N102 G01 X1.0000 Z-0.0815;",
        "G00 X0.9500 Z0.0500;"}},
      {"OD inch, 30 degrees",
       true,
       0,
       {1, 54, 0, 30000, 500, 30000, 500, 60, 1000, 315, 200},
       {";(OD CHAMFER);  T101; G54; G50 S1000; G96 S200 M03;", "G00 X3.0500; G00 Z0.0500;",
        "G71 P101 Q102 U0 W0 D0.0500 F0.0060;", "N101 G00 X2.9059;", "G01 Z0.0000;", "N102 G01 X3.0000 Z-0.0815;",
        "G00 X3.0000 Z0.0000;"}},
      {"OD metric, 45 degrees",
       true,
       1,
       {1, 54, 0, 76200, 1270, 45000, 1270, 152, 1000, 800, 200},
       {";(OD CHAMFER);  T101; G54; G50 S1000; G96 S200 M03;", "G00 X77.470; G00 Z1.270;",
        "G71 P101 Q102 U0 W0 D1.270 F0.152;", "N101 G00 X72.060;", "G01 Z0.000;", "N102 G01 X76.200 Z-2.070;",
        "G00 X76.200 Z0.000;"}},
      {"ID metric, 30 degrees",
       false,
       1,
       {1, 54, 0, 25400, 1270, 30000, 1016, 152, 1000, 800, 200},
       {nullptr, "G00 X24.130; G00 Z1.270;", nullptr, "N101 G00 X27.790;", nullptr, "N102 G01 X25.400 Z-2.070;",
        "G00 X24.130 Z1.270;"}},
      {"OD inch, angle 0: a straight Z profile",
       true,
       0,
       {1, 54, 0, 30000, 500, 0, 500, 60, 1000, 315, 200},
       {nullptr, nullptr, nullptr, "N101 G00 X3.0000;", nullptr, "N102 G01 X3.0000 Z-0.0815;", nullptr}},
      {"OD inch, tool 12 on G129 from Z 1.0",
       true,
       0,
       {12, 129, 10000, 20000, 1000, 45000, 500, 60, 2500, 0, 350},
       {";(OD CHAMFER);  T1212; G129; G50 S2500; G96 S350 M03;", "G00 X2.0500; G00 Z1.0500;", nullptr,
        "N101 G00 X1.8000;", "G01 Z1.0000;", "N102 G01 X2.0000 Z0.9000;", "G00 X2.0000 Z1.0000;"}},
  };
  for (const chamfer_case& c : chamfers) {
    SCOPED_TRACE(c.what);
    // The setting has to be in place before the lines are formatted, since it picks four decimals
    // or three and the size of the clearance. The values are assigned directly in that unit,
    // without a set-up call, so no conversion touches them.
    set_setting(SETTING_DIMENSIONING, c.metric);
    corner_lines_rec out;
    if (c.outside) {
      od_chamfer_values = c.v;
      format_od_chamfer_lines(&out);
    } else {
      id_chamfer_values = c.v;
      format_id_chamfer_lines(&out);
    }
    const char* got[7];
    line_list(out, got);
    expect_cycle_lines(got, c.lines, 7);
  }

  struct radius_case {
    const char* what;
    bool outside;
    int16_t metric;
    radius_values_rec v;  // tool, wo, z start, dia, radius, depth, feed, max rpm, nose, sfm
    const char* lines[7];
  };
  // The arc's R is RADIUS plus TOOL NOSE: 0.1000 + 0.0310 = 0.1310. The face X lies twice that
  // from the diameter, 1.0000 + 0.2620 = 1.2620 inside and 3.0000 - 0.2620 = 2.7380 outside, and
  // the arc ends R below Z START. Inside cuts with G02, outside with G03. The retracts are the
  // other way round from the chamfer screens: here the OD one returns to the approach point and
  // the ID one goes to the bare diameter.
  const radius_case radii[] = {
      {"ID inch",
       false,
       0,
       {1, 54, 0, 10000, 1000, 500, 60, 1000, 310, 200},
       {";(ID RADIUS); T101; G54; G50 S1000; G96 S200 M03;", "G00 X0.9500; Z0.0500;",
        "G71 P101 Q102 U0 W0 D0.0500 F0.0060;", "N101 G00 X1.2620;", "G01 Z0.0000;",
        "N102 G02 X1.0000 Z-0.1310 R0.1310;", "G00 X1.0000 Z0.0000;"}},
      {"OD inch",
       true,
       0,
       {1, 54, 0, 30000, 1000, 500, 60, 1000, 310, 200},
       {";(OD RADIUS); T101; G54; G50 S1000; G96 S200 M03;", "G00 X3.0500; Z0.0500;",
        "G71 P101 Q102 U0 W0 D0.0500 F0.0060;", "N101 G00 X2.7380;", "G01 Z0.0000;",
        "N102 G03 X3.0000 Z-0.1310 R0.1310;", "G00 X3.0500 Z0.0500;"}},
      {"OD metric",
       true,
       1,
       {1, 54, 0, 50800, 2540, 1270, 152, 1000, 787, 200},
       {";(OD RADIUS); T101; G54; G50 S1000; G96 S200 M03;", "G00 X52.070; Z1.270;",
        "G71 P101 Q102 U0 W0 D1.270 F0.152;", "N101 G00 X44.146;", "G01 Z0.000;",
        "N102 G03 X50.800 Z-3.327 R3.327;", "G00 X52.070 Z1.270;"}},
      {"ID metric",
       false,
       1,
       {1, 54, 0, 25400, 1500, 1270, 152, 1000, 787, 200},
       {nullptr, "G00 X24.130; Z1.270;", nullptr, "N101 G00 X29.974;", nullptr, "N102 G02 X25.400 Z-2.287 R2.287;",
        "G00 X25.400 Z0.000;"}},
      {"OD inch, radius and nose 0: a zero-length arc",
       true,
       0,
       {1, 54, 0, 30000, 0, 500, 60, 1000, 0, 200},
       {nullptr, nullptr, nullptr, "N101 G00 X3.0000;", nullptr, "N102 G03 X3.0000 Z0.0000 R0.0000;", nullptr}},
  };
  for (const radius_case& c : radii) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric);
    corner_lines_rec out;
    if (c.outside) {
      od_radius_values = c.v;
      format_od_radius_lines(&out);
    } else {
      id_radius_values = c.v;
      format_id_radius_lines(&out);
    }
    const char* got[7];
    line_list(out, got);
    expect_cycle_lines(got, c.lines, 7);
  }
}

// An ANGLE near 90 degrees is not refused and its face X, however large,
// is written whole.
TEST_F(corner_screens, SteepAnglesAreWrittenWhole) {
  struct steep_case {
    int32_t angle, chamfer, diameter;
    int16_t metric;
  };
  // The rows at 90000 need a tangent that is still finite and positive, or the X would not come
  // out negative. In the last two rows twice the chamfer is 4000000000, more than an int32_t
  // holds, so the face X can't be worked out in that type.
  const steep_case cases[] = {
      {89999, 500, 30000, 0},
      {90000, 500, 30000, 0},
      {90000, 2000000000, 2000000000, 1},
      {89999, 2000000000, -2000000000, 0},
  };
  for (const steep_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.chamfer);
    set_setting(SETTING_DIMENSIONING, c.metric);
    od_chamfer_values = {1, 54, 0, c.diameter, c.chamfer, c.angle, 500, 60, 1000, 315, 200};
    EXPECT_EQ(check_od_chamfer_fields(1), 0);
    corner_lines_rec out;
    format_od_chamfer_lines(&out);
    const std::string start = out.start;
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    // The minus sign belongs to it: a tangent of the wrong sign would give a positive X in the
    // rows with a positive diameter.
    EXPECT_EQ(start.rfind("N101 G00 X-", 0), 0u) << start;
    EXPECT_EQ(start.back(), ';') << start;
    // One is added for the terminating zero, so the line and its end both have to fit the record's
    // buffer.
    EXPECT_LT(start.size() + 1, sizeof out.start);
    const size_t point = start.find('.');
    ASSERT_NE(point, std::string::npos) << start;
    EXPECT_EQ(start.size() - point - 2, c.metric ? 3u : 4u) << start;  // all decimals, then ";"
  }
  // 89.999 with CHAMFER 0.0500 and TOOL NOSE 0.0315: X = 3 - 2 x tan x 0.0815,
  // tan some 56000 with the short pi the angle is taken with
  od_chamfer_values = {1, 54, 0, 30000, 500, 89999, 500, 60, 1000, 315, 200};
  set_setting(SETTING_DIMENSIONING, 0);
  corner_lines_rec out;
  format_od_chamfer_lines(&out);
  // The ten characters skipped are "N101 G00 X", and the conversion stops at the closing
  // semicolon. The bounds are loose on purpose of the tangent: 50000 gives -8147 and 60000 gives
  // -9777, and 56000 lands between them at about -9125.
  const double x = std::stod(std::string(out.start).substr(10));
  EXPECT_LT(x, 3.0 - 2 * 50000 * 0.0815) << out.start;
  EXPECT_GT(x, 3.0 - 2 * 60000 * 0.0815) << out.start;
}

// The shared checks with these screens' flag indexes and the first
// message in index order.
TEST_F(corner_screens, ChecksAndTheFirstMessage) {
  struct screen_calls {
    const char* name;
    int32_t* tool;
    int16_t* errors;
    // The flag for the tool's offsets comes straight after the flags of the input fields. The
    // chamfer screens have fields 0 to 10 and use 11; the radius screens have no ANGLE, so their
    // fields end at 9 and the flag is 10.
    int16_t offsets_index;
    int16_t (*check)(int16_t);
    void (*text)();
  };
  const screen_calls screens[] = {
      {"OD CHAMFER", &od_chamfer_values.tool, od_chamfer_errors, 11, check_od_chamfer_fields,
       get_od_chamfer_error_text},
      {"ID CHAMFER", &id_chamfer_values.tool, id_chamfer_errors, 11, check_id_chamfer_fields,
       get_id_chamfer_error_text},
      {"OD RADIUS", &od_radius_values.tool, od_radius_errors, 10, check_od_radius_fields, get_od_radius_error_text},
      {"ID RADIUS", &id_radius_values.tool, id_radius_errors, 10, check_id_radius_fields, get_id_radius_error_text},
  };
  for (const screen_calls& s : screens) {
    SCOPED_TRACE(s.name);
    // The table is indexed by tool number less one, so row 2 belongs to tool 3, the tool entered
    // below. Each pass sets it again because the pass before left it at zero.
    tool_offset_table[TOOL_X_GEOMETRY][2] = 10000;
    // a sound tool: nothing refused, the message window hidden
    *s.tool = 3;
    hide_conv_message();
    EXPECT_EQ(s.check(1), 0);
    s.text();
    EXPECT_EQ(conv_message_shown, 0);
    // tool 3 with a zero X geometry offset
    tool_offset_table[TOOL_X_GEOMETRY][2] = 0;
    EXPECT_EQ(s.check(1), -1);
    EXPECT_EQ(s.errors[s.offsets_index], 1);
    s.text();
    EXPECT_TRUE(screen_shows("CHECK YOUR TOOL OFFSETS."));
    EXPECT_EQ(conv_message_shown, -1);
    // a bad tool number is told first
    hide_conv_message();
    *s.tool = 13;
    EXPECT_EQ(s.check(1), -1);
    s.text();
    EXPECT_TRUE(screen_shows("INVALID TOOL NUMBER."));
    *s.tool = 1;
  }
  // no test of the geometry
  od_chamfer_values.diameter = -10000;
  // 900000 is 90 inches, far beyond the diameter, which is itself negative. Both checks still
  // return 0, because they look at the tool, the work offset and the offsets and not at whether
  // the shape can be cut. The loop has put tool 1 back, so the tool number does not get in the
  // way.
  od_chamfer_values.chamfer = 900000;
  od_radius_values.radius = 900000;
  EXPECT_EQ(check_od_chamfer_fields(1), 0);
  EXPECT_EQ(check_od_radius_fields(1), 0);
}

TEST_F(corner_screens, FocusLinks) {
  struct focus_case {
    int16_t from, key, to;
  };
  // Down from the last field, 10, wraps to 0 and up from 0 wraps back. Sideways, fields 3, 5 and 6
  // pair with the field four further on: 3 with 7, 5 with 9, 6 with 10. The links are not all
  // symmetric: left from 2 goes to 10, while right from 6 goes there too.
  const focus_case chamfer_cases[] = {
      {5, KRIGHT, 9}, {6, KRIGHT, 10}, {3, KRIGHT, 7}, {3, KLEFT, 7}, {7, KRIGHT, 3}, {7, KLEFT, 3},
      {0, KLEFT, 8},  {8, KRIGHT, 0},  {9, KLEFT, 5},  {10, KDOWN, 0}, {0, KUP, 10},  {2, KLEFT, 10},
  };
  const focus_case radius_cases[] = {
      {7, KUP, 6},   {2, KRIGHT, 6}, {2, KLEFT, 6}, {6, KRIGHT, 2}, {3, KLEFT, 7}, {7, KRIGHT, 3},
      {0, KLEFT, 8}, {8, KRIGHT, 0}, {9, KRIGHT, 1}, {1, KLEFT, 9}, {9, KDOWN, 0}, {0, KUP, 9},
  };
  struct twin {
    void (*handle)(int16_t);
    conv_field_slot_rec* fields;
    conv_field_slot_rec** current;
    const focus_case* cases;
    size_t count;
  };
  const twin twins[] = {
      {handle_od_chamfer_key, od_chamfer_fields, &od_chamfer_current_slot, chamfer_cases, std::size(chamfer_cases)},
      {handle_id_chamfer_key, id_chamfer_fields, &id_chamfer_current_slot, chamfer_cases, std::size(chamfer_cases)},
      {handle_od_radius_key, od_radius_fields, &od_radius_current_slot, radius_cases, std::size(radius_cases)},
      {handle_id_radius_key, id_radius_fields, &id_radius_current_slot, radius_cases, std::size(radius_cases)},
  };
  for (const twin& t : twins) {
    conversational_key = 0;
    // A call with -1 enters the screen and builds its fields; a call with 0 handles the key in
    // conversational_key. The key is cleared first so that the entry does not find one left over.
    t.handle(-1);
    for (size_t i = 0; i < t.count; ++i) {
      const focus_case& c = t.cases[i];
      SCOPED_TRACE(testing::Message() << "twin " << (&t - twins) << " from " << c.from << " key " << c.key);
      conversational_key = c.key;
      *t.current = &t.fields[c.from];
      // The focus is placed by hand before each key, so a case does not depend on where the one
      // before it ended.
      t.handle(0);
      EXPECT_EQ(*t.current, &t.fields[c.to]);
    }
  }
  // the ANGLE is typed in degrees with three decimals in inch too, and the
  // twins keep their own values
  conversational_key = 0;
  handle_od_chamfer_key(-1);
  od_chamfer_current_slot = &od_chamfer_fields[5];
  type_input("45.");
  conversational_key = KWRITE;
  handle_od_chamfer_key(0);
  EXPECT_EQ(od_chamfer_values.angle, 45000);
  EXPECT_EQ(id_chamfer_values.angle, 0);
  EXPECT_EQ(od_chamfer_current_slot, &od_chamfer_fields[6]);
  EXPECT_TRUE(screen_shows("45.000 deg"));
}

TEST_F(corner_screens, UnitsAndFirstSetUpDefaults) {
  // the first entry on a metric machine
  set_setting(SETTING_DIMENSIONING, 1);
  // The defaults are the inch ones times 2.54, cut to a whole number. Depths 500 and 400 become
  // 1270 and 1016, feed 60 becomes 152 from 152.4, and the noses 315 and 310 become 800 and 787.
  setup_od_chamfer_fields();
  setup_id_chamfer_fields();
  setup_od_radius_fields();
  setup_id_radius_fields();
  EXPECT_EQ(od_chamfer_values.depth_of_cut, 1270);
  EXPECT_EQ(id_chamfer_values.depth_of_cut, 1016);
  EXPECT_EQ(od_radius_values.depth_of_cut, 1270);
  EXPECT_EQ(id_radius_values.depth_of_cut, 1270);
  for (int32_t feed : {od_chamfer_values.feed, id_chamfer_values.feed, od_radius_values.feed, id_radius_values.feed})
    EXPECT_EQ(feed, 152);
  EXPECT_EQ(od_chamfer_values.tool_nose, 800);
  EXPECT_EQ(id_chamfer_values.tool_nose, 800);
  EXPECT_EQ(od_radius_values.tool_nose, 787);
  EXPECT_EQ(id_radius_values.tool_nose, 787);
  EXPECT_STREQ(label(od_chamfer_fields[7]), "MM PER REV ");
  EXPECT_STREQ(label(id_radius_fields[6]), "MM PER REV ");
  EXPECT_STREQ(label(id_chamfer_fields[3]), "INSIDE DIA. ");
  EXPECT_EQ(static_cast<input_field_rec*>(od_chamfer_fields[5].widget)->kind, CYCLE_KIND_ANGLE);
  EXPECT_EQ(static_cast<input_field_rec*>(od_chamfer_fields[4].widget)->kind, CYCLE_KIND_MM);
  EXPECT_EQ(static_cast<input_field_rec*>(od_radius_fields[9].widget)->kind, CYCLE_KIND_COUNT);

  // the inch defaults, then metric and back: lengths convert and truncate,
  // ANGLE and the counts keep their numbers
  reset_cycle_chamfer_words();
  reset_cycle_radius_words();
  set_setting(SETTING_DIMENSIONING, 0);
  setup_od_chamfer_fields();
  setup_id_chamfer_fields();
  setup_od_radius_fields();
  EXPECT_EQ(od_chamfer_values.depth_of_cut, 500);
  EXPECT_EQ(id_chamfer_values.depth_of_cut, 400);
  EXPECT_EQ(od_chamfer_values.tool_nose, 315);
  EXPECT_EQ(od_radius_values.tool_nose, 310);
  EXPECT_EQ(od_radius_values.feed, 60);
  EXPECT_STREQ(label(od_chamfer_fields[7]), "FEED PER REV");
  EXPECT_EQ(static_cast<input_field_rec*>(od_chamfer_fields[5].widget)->kind, CYCLE_KIND_ANGLE);
  od_chamfer_values.angle = 45000;
  od_chamfer_values.chamfer = 500;
  set_setting(SETTING_DIMENSIONING, 1);
  setup_od_chamfer_fields();
  setup_od_radius_fields();
  EXPECT_EQ(od_chamfer_values.angle, 45000);
  EXPECT_EQ(od_chamfer_values.chamfer, 1270);
  EXPECT_EQ(od_chamfer_values.tool_nose, 800);
  EXPECT_EQ(od_chamfer_values.depth_of_cut, 1270);
  EXPECT_EQ(od_chamfer_values.max_rpm, 1000);
  EXPECT_EQ(od_chamfer_values.sfm, 200);
  EXPECT_EQ(od_radius_values.tool_nose, 787);
  set_setting(SETTING_DIMENSIONING, 0);
  setup_od_chamfer_fields();
  setup_od_radius_fields();
  // The trip to metric and back loses a unit, as both steps truncate: 315 x 2.54 = 800.1 becomes
  // 800, and 800 / 2.54 = 314.96 becomes 314. In the same way 310 goes to 787 and returns as 309.
  EXPECT_EQ(od_chamfer_values.tool_nose, 314);
  EXPECT_EQ(od_chamfer_values.angle, 45000);
  EXPECT_EQ(od_radius_values.tool_nose, 309);
  // ID CHAMFER was not entered: its values wait in inch
  EXPECT_EQ(id_chamfer_values.tool_nose, 315);
}

TEST_F(corner_screens, CycleStartWritesTheSevenLinesIntoMdi) {
  handle_od_radius_key(-1);
  // The values go in after the entry call, because a first entry fills in the defaults and would
  // overwrite them.
  od_radius_values = {1, 54, 0, 30000, 1000, 500, 60, 1000, 310, 200};
  conversational_key = KSTART;
  handle_od_radius_key(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(od_radius_sent_flag, 1);
  const std::string text = mdi();
  size_t at = 0;
  for (const char* line : {"(OD RADIUS)", "G50 S1000", "G00 X3.05", "Z0.05", "G71 P101 Q102 U0 W0 D0.05 F0.006",
                           "N101 G00 X2.738", "G01 Z0.0000", "N102 G03 X3. Z-0.131 R0.131", "G00 X3.05 Z0.05", "M30"}) {
    // The search starts at the place of the last match, so the lines must stand in this order. A
    // line that is missing leaves the position alone, and the later ones are still looked for.
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  // ID CHAMFER with a zero tool offset writes nothing
  operating_mode = MODE_CONV_JOG;
  conversational_key = 0;
  // The copy is taken before the screen is entered, so neither the entry nor the refused start may
  // alter the program memory. Row 0 is tool 1, the tool a first entry leaves in the field.
  const bytes before = memory();
  handle_id_chamfer_key(-1);
  tool_offset_table[TOOL_X_GEOMETRY][0] = 0;
  conversational_key = KSTART;
  handle_id_chamfer_key(0);
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(id_chamfer_sent_flag, 0);
  EXPECT_EQ(id_chamfer_errors[11], 1);
}

}  // namespace
