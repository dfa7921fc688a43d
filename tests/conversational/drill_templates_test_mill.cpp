// The drilling templates (BOLT CIRCLE, BOLT LINE, SINGLE HOLE) and the face
// milling template: golden generator outputs in inch and metric, the tool
// checks and the face refusals, the unit conversion with its truncation,
// the first-use R PLANE and the field links of the four screens; the tool
// data operations (tool-type check, point length, speeds and feeds).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/template_generators.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "offsets/offset_tables.h"
#include "screen/screen_pass.h"

namespace {

// The data of one tool as the tests write it. Feeds, diameters and threads carry four decimals in
// inch mode, so 5000 is a diameter of 0.5 in; speed is in whole rpm and the point angle in whole
// degrees.
struct tool_data {
  int16_t tool;
  int16_t type;
  int32_t rpm, feed, thread, diameter, point_angle;
};

// Writes all six values, zeros included, so nothing of the tool's former data remains. The number
// is not checked and must lie within the tool tables.
void give_tool(const tool_data& t) {
  // Tool numbers start at 1, table indexes at 0.
  const int i = t.tool - 1;
  tool_types[i] = t.type;
  tool_spindle_speeds[i] = t.rpm;
  tool_feed_rates[i] = t.feed;
  tool_code8_values[i] = t.thread;
  actual_diameter[i] = t.diameter;
  tool_point_angles[i] = t.point_angle;
}

// Runs a template the way the tests need it: the check first, then the lines only if it returns 0.
// The result is empty after a refusal, and also when format_lines returns a negative count, since
// the loop then does not run.
std::vector<std::string> generate(template_screen_rec& screen) {
  // Static to keep a large array off the stack. Lines of an earlier call may remain in it, so only
  // the n new ones are copied out.
  static char lines[template_lines_max][template_line_size];
  std::vector<std::string> out;
  // A screen may have no check; then the lines are formatted at once.
  if (screen.check && screen.check() != 0) return out;
  const int16_t n = screen.format_lines(lines, template_lines_max);
  for (int16_t i = 0; i < n; ++i) out.emplace_back(lines[i]);
  return out;
}

// Adds to the editor fixture an empty tool table and freshly reset template values, with tool
// offsets measured as diameters.
struct drill_templates : editor_test {
  void SetUp() override {
    // This override replaces the base one, so the program memory must be prepared by calling it
    // explicitly.
    editor_test::SetUp();
    reset_conversational_page_words();
    reset_template_generator_words();
    current_page = PAGE_CONVERSATIONAL;
    // Every tool gets type 0 and zero values, so a test sees only the tools it gives itself.
    for (int i = 0; i < offset_tool_count; ++i) give_tool({int16_t(i + 1), 0, 0, 0, 0, 0, 0});
    // 1 stands for diameter; with 0, radius, the face template refuses to run.
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
  }
  // Some tests, such as the golden bolt circle, end in metric; the inch setting is put back here
  // for all of them.
  void TearDown() override { set_setting(SETTING_DIMENSIONING, 0); }
};

// Tools of the golden cases: 1 center drill, 2 drill, 3 tap, 4 end mill.
const tool_data spot{1, TOOL_TYPE_CENTER_DRILL, 1500, 60000, 0, 0, 0};
// The feed of 100000 is 10.0 in per minute; the templates put out 0.6666 of it, F6.6660.
const tool_data drill{2, TOOL_TYPE_DRILL, 2000, 100000, 0, 0, 0};
// Its feed is 0 because the tapping feed is worked out from speed and thread: 1000 rpm / 20
// threads per inch = F50.0000.
const tool_data tap{3, TOOL_TYPE_TAP, 1000, 0, 200000, 0, 0};  // 20 threads per inch

// Fills in the hole pattern but no tool slot, so cases may set their tools before or after calling
// it. Lengths have four decimals and angles three; the number of holes is plain.
void bolt_circle_pattern(int32_t* v, int32_t tap_depth) {
  v[BC_X_CENTER] = 15000;  // 1.5 in
  v[BC_Y_CENTER] = 0;
  v[BC_DIAMETER] = 30000;  // 3.0 in
  v[BC_ANGLE] = 45000;     // 45 degrees
  v[BC_HOLES] = 6;
  v[BC_R_PLANE] = 2000;
  v[BC_TAP_DEPTH] = tap_depth;
}

TEST_F(drill_templates, BoltCircleGoldenOutputs) {
  struct golden {
    const char* what;
    bool metric;
    // The lambdas capture nothing, which lets them convert to this plain function pointer.
    void (*prepare)(int32_t* v);
    std::vector<std::string> lines;
  };
  const std::vector<std::string> tap_lines = {
      "; (CIRCLE BOLT PATTERN);",
      "; (TAP); T3 M06;G00 G90 G54 X1.5000 Y0.0000;",
      "S1000; G43 H3 Z0.2000 M08;",
      "G84 G98 Z-0.5000 R0.2000 F50.0000 L0;",
      "G70 I1.5000 J45.0000 L6;",
      "G00 G80 Z0.2000 M09;",
      "M05; G28 G91 Z0;",
      "G00 G90 G54 X0 Y0; M01;",
  };
  // A tool slot of 0 leaves out that tool's whole section, so with every tool at 0 only the title
  // remains. Depths may be entered with either sign and come out with one minus. Cases that set no
  // work offset expect G54.
  const golden cases[] = {
      {"all tools 0", false, [](int32_t*) {}, {"; (CIRCLE BOLT PATTERN);"}},
      {"only the tap, depth 0.5", false, [](int32_t* v) { v[BC_TAP_TOOL] = 3, bolt_circle_pattern(v, 5000); }, tap_lines},
      {"only the tap, depth -0.5: one minus", false, [](int32_t* v) { v[BC_TAP_TOOL] = 3, bolt_circle_pattern(v, -5000); },
       tap_lines},
      {"spot drill and drill: feeds x 0.6666, centre hole",
       false,
       [](int32_t* v) {
         bolt_circle_pattern(v, 0);
         // The spot drill's feed of 60000 comes out as 6.0 x 0.6666 = 3.9996.
         v[BC_CENTER_DRILL] = 1, v[BC_CENTER_DEPTH] = -1000, v[BC_CENTER_PECK] = 500;
         v[BC_DRILL_TOOL] = 2, v[BC_DRILL_DEPTH] = 10000, v[BC_DRILL_PECK] = 2500;
         // Turns the L0 of both drilling cycles into L1, which adds the hole in the middle of the
         // circle.
         v[BC_CENTER_HOLE] = 1;
       },
       {"; (CIRCLE BOLT PATTERN);",
        "; (SPOT DRILL); T1 M06;G00 G90 G54 X1.5000 Y0.0000;",
        "S1500 M03; G43 H1 Z0.2000 M08;",
        "G83 G98 Z-0.1000 F3.9996 Q0.0500 L1;",
        "G70 I1.5000 J45.0000 L6;",
        "G00 G80 Z0.2000 M09;",
        "M05; G28 G91 Z0;",
        "G00 G90 G54 X0 Y0; M01;",
        "; (DRILL); T2 M06;G00 G90 G54 X1.5000 Y0.0000;",
        "S2000 M03; G43 H2 Z0.2000 M08;",
        "G83 G98 Z-1.0000 F6.6660 Q0.2500 L1;",
        "G70 I1.5000 J45.0000 L6;",
        "G00 G80 Z0.2000 M09;",
        "M05; G28 G91 Z0;",
        "G00 G90 G54 X0 Y0; M01;"}},
      {"metric drill: %2.3f, G55",
       true,
       [](int32_t* v) {
         // In metric a length has three decimals, so 12500 is 12.500 mm, and the feed of 100000
         // comes out as 100.000 x 0.6666 = 66.660.
         v[BC_DRILL_TOOL] = 2, v[BC_DRILL_DEPTH] = 12500, v[BC_DRILL_PECK] = 3000;
         // The work offset must appear in the approach line and again in the closing one.
         v[BC_WORK_OFFSET] = 55, v[BC_X_CENTER] = 40000, v[BC_Y_CENTER] = -20000, v[BC_R_PLANE] = 5080;
         v[BC_DIAMETER] = 50000, v[BC_ANGLE] = 0, v[BC_HOLES] = 4;
       },
       {"; (CIRCLE BOLT PATTERN);",
        "; (DRILL); T2 M06;G00 G90 G55 X40.000 Y-20.000;",
        "S2000 M03; G43 H2 Z5.080 M08;",
        "G83 G98 Z-12.500 F66.660 Q3.000 L0;",
        "G70 I25.000 J0.000 L4;",
        "G00 G80 Z5.080 M09;",
        "M05; G28 G91 Z0;",
        "G00 G90 G55 X0 Y0; M01;"}},
  };
  for (const golden& c : cases) {
    SCOPED_TRACE(c.what);
    reset_template_generator_words();
    for (const tool_data& t : {spot, drill, tap}) give_tool(t);
    // The values are written afterwards in the units of the case. No field set-up runs here, so
    // nothing converts them.
    set_setting(SETTING_DIMENSIONING, c.metric ? 1 : 0);
    int32_t* v = bolt_circle_values();
    c.prepare(v);
    EXPECT_EQ(generate(bolt_circle_template), c.lines);
  }
}

TEST_F(drill_templates, CycleStartWithAllToolsZeroWritesTitleAndM30) {
  // The first call, with -1, brings the screen up; the second one handles the key.
  run_bolt_circle_screen(-1);
  conversational_key = KSTART;
  run_bolt_circle_screen(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  // The offset at index 0 leads to the MDI program, where the generated lines must have been
  // stored.
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find("(CIRCLE BOLT PATTERN)"), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("M30")), std::string::npos) << mdi;
  // No tool section was generated, so no hole pattern may follow the title.
  EXPECT_EQ(mdi.find("G70"), std::string::npos) << mdi;
}

TEST_F(drill_templates, BoltLineAndSingleHoleGoldenOutputs) {
  give_tool(drill);
  int32_t* line = bolt_line_values();
  // The bolt line shares these slot numbers with the bolt circle; only its pattern fields have
  // numbers of their own. Y is left at 0 and comes out as Y0.0000.
  line[BC_DRILL_TOOL] = 2, line[BC_DRILL_DEPTH] = -5000, line[BC_DRILL_PECK] = 1000;
  line[BC_X_CENTER] = 10000, line[BC_R_PLANE] = 1000;
  line[BL_DISTANCE] = 10000, line[BL_START_ANGLE] = 90000, line[BL_HOLES] = 4;
  EXPECT_EQ(generate(bolt_line_template), (std::vector<std::string>{
                                               "; (LINE BOLT PATTERN);",
                                               "; (DRILL); T2 M06;G00 G90 G54 X1.0000 Y0.0000;",
                                               "S2000 M03; G43 H2 Z0.1000 M08;",
                                               "G83 G98 Z-0.5000 F6.6660 Q0.1000 L0;",
                                               "G72 I1.0000 J90.0000 L4;",
                                               "G00 G80 Z0.1000 M09;",
                                               "M05; G28 G91 Z0;",
                                               "G00 G90 G54 X0 Y0; M01;",
                                           }));
  int32_t* hole = single_hole_values();
  hole[BC_DRILL_TOOL] = 2, hole[BC_DRILL_DEPTH] = 7500, hole[BC_DRILL_PECK] = 2500;
  // Y centre and R plane have their own numbers on this screen, while X centre keeps the bolt
  // circle's. Mixing them up would fill another field.
  hole[BC_X_CENTER] = 25000, hole[SH_Y_CENTER] = 5000, hole[SH_R_PLANE] = 1000;
  // There is no pattern line after the cycle, so the cycle itself must drill the hole: L1 where
  // the patterns have L0.
  EXPECT_EQ(generate(single_hole_template), (std::vector<std::string>{
                                                 "; (SINGLE HOLE);",
                                                 "; (DRILL); T2 M06;G00 G90 G54 X2.5000 Y0.5000;",
                                                 "S2000 M03; G43 H2 Z0.1000 M08;",
                                                 "G83 G98 Z-0.7500 F6.6660 Q0.2500 L1;",
                                                 "G00 G80 Z0.1000 M09;",
                                                 "M05; G28 G91 Z0;",
                                                 "G00 G90 G54 X0 Y0; M01;",
                                             }));
}

TEST_F(drill_templates, ThePointLengthDeepensSpotAndDrillHoles) {
  give_tool({2, TOOL_TYPE_DRILL, 2000, 100000, 0, 5000, 118});  // 0.5 in, 118 degrees: 0.1502 in point
  int32_t* hole = single_hole_values();
  hole[BC_DRILL_TOOL] = 2, hole[BC_DRILL_DEPTH] = 10000, hole[BC_DRILL_PECK] = 2500;
  const std::vector<std::string> lines = generate(single_hole_template);
  // A refused check gives an empty list, and the next line would then read past its end.
  ASSERT_GE(lines.size(), 4u);
  // The 0.1502 in of the point is added to the depth of 1.0 in, giving 1.1502; peck and feed stay
  // as they were.
  EXPECT_EQ(lines[3], "G83 G98 Z-1.1502 F6.6660 Q0.2500 L1;");
}

TEST_F(drill_templates, WrongToolTypesStopTheGeneratorWithTheirMessage) {
  struct wrong {
    int16_t slot;
    int32_t tool;
    const char* message;
  };
  // Tools 201 and 500 lie beyond the 200 of the tables and must get the same message as a wrong
  // type.
  const wrong cases[] = {
      {BC_CENTER_DRILL, 3, "Wrong tool type for center drilling!"},
      {BC_DRILL_TOOL, 1, "Wrong tool type for drilling!"},  // a center drill does not drill
      {BC_TAP_TOOL, 2, "Wrong tool type for tapping!"},
      {BC_DRILL_TOOL, 500, "Wrong tool type for drilling!"},  // no such tool: no table is read
      {BC_TAP_TOOL, 201, "Wrong tool type for tapping!"},
  };
  for (const wrong& c : cases) {
    SCOPED_TRACE(c.tool);
    reset_template_generator_words();
    for (const tool_data& t : {spot, drill, tap}) give_tool(t);
    // Hidden before each case, so that the shown flag below proves that this check brought up the
    // message.
    hide_conv_message();
    // The other tool slots are 0 after the reset, so this tool alone decides the result.
    bolt_circle_values()[c.slot] = c.tool;
    EXPECT_NE(bolt_circle_template.check(), 0);
    EXPECT_EQ(conv_message_shown, -1);
    EXPECT_STREQ(conv_message_kept_text, c.message);
  }
  // a center drill may also be a drill
  reset_template_generator_words();
  // Tool 2 is a plain drill. The rule works one way only: it may stand in for a center drill, but
  // a center drill is refused in the drill slot.
  bolt_circle_values()[BC_CENTER_DRILL] = 2;
  bolt_circle_values()[BC_CENTER_PECK] = 500;
  EXPECT_EQ(bolt_circle_template.check(), 0);
}

TEST_F(drill_templates, FacePassPlansAndRefusals) {
  const tool_data mill{4, TOOL_TYPE_END_MILL, 3000, 200000, 0, 10000, 0};  // 1.0 in end mill
  struct plan {
    int32_t y;
    int passes;
    const char* start_line;
    const char* step_line;
  };
  // The step is the Y dimension divided by the passes, and the start is -Y plus half a step: 2.0 /
  // 3 = 0.6667 and -2.0 + 0.3333 = -1.6667. X starts at the dimension plus clearance plus tool
  // radius, 3.0 + 0.1 + 0.5 = 3.6.
  const plan plans[] = {
      {20000, 3, "; T4 M06;G00 G90 G54 X3.6000 Y-1.6667;", "G00 G54 X3.6000; G91; G00 Y0.6667;"},
      {25000, 4, "; T4 M06;G00 G90 G54 X3.6000 Y-2.1875;", "G00 G54 X3.6000; G91; G00 Y0.6250;"},
      {5000, 2, "; T4 M06;G00 G90 G54 X3.6000 Y-0.3750;", "G00 G54 X3.6000; G91; G00 Y0.2500;"},
  };
  for (const plan& p : plans) {
    SCOPED_TRACE(p.y);
    reset_template_generator_words();
    give_tool(mill);
    int32_t* v = face_values();
    v[FC_END_MILL] = 4, v[FC_X_DIMENSION] = 30000, v[FC_Y_DIMENSION] = p.y, v[FC_R_PLANE] = 2000;
    v[FC_DEPTH] = 500, v[FC_CLEARANCE] = 1000;
    const std::vector<std::string> lines = generate(face_template);
    // Three opening lines, two for each pass and two closing ones, so 11 for three passes.
    ASSERT_EQ(lines.size(), size_t(3 + 2 * p.passes + 2));
    EXPECT_EQ(lines[0], "; (FACING);");
    EXPECT_EQ(lines[1], p.start_line);
    EXPECT_EQ(lines[2], "S3000 M03; G43 H4 Z0.2000 M08;");
    // The cut ends at X -0.6, clearance and radius beyond the far edge. The mill's feed of 20.0 is
    // used whole, without the factor of the drilling templates.
    EXPECT_EQ(lines[3], "; (PASS 1); G90; G00 Z-0.0500; G01 X-0.6000 F20.0000; G00 Z0.2000;");
    EXPECT_EQ(lines[4], p.step_line);
    // The last pass of three is at index 3 + 2 * 2 = 7. Eleven characters cover the label only
    // while the pass number has one digit.
    EXPECT_EQ(lines[3 + 2 * (p.passes - 1)].substr(0, 11), "; (PASS " + std::to_string(p.passes) + ");");
    EXPECT_EQ(lines[lines.size() - 2], "; M09; M05; G28 G91 Z0;");
    EXPECT_EQ(lines.back(), "G00 G90 G54 X0 Y0; M01;");
  }

  struct refusal {
    const char* what;
    void (*prepare)();
    const char* message;  // nullptr: refused without a message
  };
  // Each row spoils one thing in a setup that would otherwise pass. Index 3 is tool 4, the end
  // mill. A missing tool is refused silently, the other cases with a message.
  const refusal refusals[] = {
      {"no tool", [] { face_values()[FC_END_MILL] = 0; }, nullptr},
      {"a drill", [] { tool_types[3] = TOOL_TYPE_DRILL; }, "Wrong tool type for milling!"},
      {"setting 40 at radius", [] { set_setting(SETTING_TOOL_OFFSET_MEASURE, 0); }, "CHANGE SETTING 40 TO DIAMETER"},
      {"diameter 0", [] { actual_diameter[3] = 0; },
       "WARNING: Tool diameter equals zero Correct this in SETUP/TOOL OFFSETS tab for the selected tool."},
  };
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    reset_template_generator_words();
    // The radius row leaves this at 0, so it is set again for every row; give_tool below likewise
    // restores the type and diameter changed by earlier rows.
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
    give_tool(mill);
    face_values()[FC_END_MILL] = 4;
    face_values()[FC_Y_DIMENSION] = 20000;
    hide_conv_message();
    // Must come after the good values are in place, because it overwrites one of them.
    r.prepare();
    EXPECT_NE(face_template.check(), 0);
    if (r.message) {
      EXPECT_STREQ(conv_message_kept_text, r.message);
    } else {
      EXPECT_EQ(conv_message_shown, 0);
    }
  }
  set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
}

TEST_F(drill_templates, AFacePlanLongerThanOneHandOffIsRefusedNotCut) {
  give_tool({4, TOOL_TYPE_END_MILL, 3000, 200000, 0, 1, 0});  // 0.0001 in: millions of passes
  face_values()[FC_END_MILL] = 4;
  face_values()[FC_Y_DIMENSION] = 100000;
  // At two lines a pass, 40 lines hold no more than 17 passes, far fewer than this tool needs.
  char lines[40][template_line_size];
  EXPECT_EQ(face_template.check(), 0);
  // The check has no objection to the tool; it is the formatting that refuses, with -1 in place of
  // a line count, so a caller must test for a negative result before using the lines.
  EXPECT_EQ(face_template.format_lines(lines, 40), -1);
}

TEST_F(drill_templates, LengthsFollowDimensioningWithTruncation) {
  // first set-up: R PLANE's default in the unit mode of the moment
  setup_bolt_circle_fields();
  // 0.2 in, and in metric 5080, which is the same length in thousandths of a millimetre: 2000 x
  // 2.54.
  EXPECT_EQ(bolt_circle_values()[BC_R_PLANE], 2000);
  // The reset makes the next set-up count as the first one again, so the default is filled in
  // instead of the old value being converted.
  reset_template_generator_words();
  set_setting(SETTING_DIMENSIONING, 1);
  setup_bolt_circle_fields();
  EXPECT_EQ(bolt_circle_values()[BC_R_PLANE], 5080);

  struct conversion {
    int32_t inch, metric, back;
  };
  // Results are cut toward zero: 1 becomes 2.54 and is stored as 2, and on the way back 2 / 2.54 =
  // 0.79 becomes 0. Very small lengths are therefore lost by switching units and back.
  const conversion cases[] = {{10000, 25400, 10000}, {1, 2, 0}, {-10000, -25400, -10000}};
  for (const conversion& c : cases) {
    SCOPED_TRACE(c.inch);
    set_setting(SETTING_DIMENSIONING, 0);
    reset_template_generator_words();
    // This set-up establishes that the values are in inches. The later one finds the setting
    // changed and converts them in place, so v stays usable throughout.
    setup_bolt_circle_fields();
    int32_t* v = bolt_circle_values();
    v[BC_DRILL_DEPTH] = c.inch;
    // Tool number, angle and work offset are not lengths and must come through both conversions
    // unchanged.
    v[BC_DRILL_TOOL] = 7;
    v[BC_ANGLE] = 45000;
    set_setting(SETTING_DIMENSIONING, 1);
    setup_bolt_circle_fields();
    EXPECT_EQ(v[BC_DRILL_DEPTH], c.metric);
    EXPECT_EQ(v[BC_DRILL_TOOL], 7);
    EXPECT_EQ(v[BC_ANGLE], 45000);
    EXPECT_EQ(v[BC_WORK_OFFSET], 54);
    set_setting(SETTING_DIMENSIONING, 0);
    setup_bolt_circle_fields();
    EXPECT_EQ(v[BC_DRILL_DEPTH], c.back);
  }
  // the other screens convert their own length fields
  set_setting(SETTING_DIMENSIONING, 0);
  reset_template_generator_words();
  setup_single_hole_fields();
  single_hole_values()[BC_X_CENTER] = 10000;
  face_values()[FC_CLEARANCE] = 10000;
  setup_face_fields();
  set_setting(SETTING_DIMENSIONING, 1);
  setup_single_hole_fields();
  setup_face_fields();
  EXPECT_EQ(single_hole_values()[BC_X_CENTER], 25400);
  EXPECT_EQ(single_hole_values()[BC_WORK_OFFSET], 54);
  EXPECT_EQ(face_values()[FC_CLEARANCE], 25400);
}

// The links of every slot: up, down, left, right, as the screens' tables give them.
TEST_F(drill_templates, FieldLinksOfTheFourScreens) {
  struct screen_links {
    const char* name;
    void (*set_up)();
    template_screen_rec* screen;
    std::vector<std::array<int, 4>> links;
  };
  // Up and down form one ring through all fields of a screen: on the bolt circle, up from 0 leads
  // to 15 and down from 15 to 0. Left and right are not each other's reverse: left from field 1
  // leads to 7, but right from 7 leads to 10. Each direction therefore needs its own check.
  const screen_links screens[] = {
      {"bolt circle", setup_bolt_circle_fields, &bolt_circle_template,
       {{15, 1, 6, 3}, {0, 2, 7, 4}, {1, 3, 5, 5}, {2, 4, 0, 6}, {3, 5, 1, 7}, {4, 6, 2, 2}, {5, 7, 3, 0},
        {6, 8, 4, 1}, {7, 9, 14, 10}, {8, 10, 15, 11}, {9, 11, 8, 12}, {10, 12, 9, 13}, {11, 13, 10, 14},
        {12, 14, 11, 15}, {13, 15, 12, 8}, {14, 0, 13, 9}}},
      {"bolt line", setup_bolt_line_fields, &bolt_line_template,
       {{14, 1, 6, 3}, {0, 2, 7, 4}, {1, 3, 5, 5}, {2, 4, 0, 6}, {3, 5, 1, 7}, {4, 6, 2, 2}, {5, 7, 3, 0},
        {6, 8, 4, 1}, {7, 9, 14, 10}, {8, 10, 14, 11}, {9, 11, 8, 12}, {10, 12, 9, 13}, {11, 13, 10, 8},
        {12, 14, 11, 14}, {13, 0, 13, 9}}},
      {"single hole", setup_single_hole_fields, &single_hole_template,
       {{11, 1, 6, 3}, {0, 2, 7, 4}, {1, 3, 5, 5}, {2, 4, 0, 6}, {3, 5, 1, 7}, {4, 6, 2, 2}, {5, 7, 3, 0},
        {6, 8, 4, 1}, {7, 9, 10, 10}, {8, 10, 11, 11}, {9, 11, 8, 8}, {10, 0, 9, 9}}},
      {"face", setup_face_fields, &face_template,
       {{6, 1, 0, 0}, {0, 2, 4, 4}, {1, 3, 5, 5}, {2, 4, 6, 6}, {3, 5, 1, 1}, {4, 6, 2, 2}, {5, 0, 3, 3}}},
  };
  for (const screen_links& s : screens) {
    SCOPED_TRACE(s.name);
    s.set_up();
    // The links are pointers into this same array, so subtracting its start turns them into field
    // numbers.
    const conv_field_slot_rec* base = s.screen->slots;
    // The set-up also puts the cursor on the screen's first field.
    EXPECT_EQ(conv_current_slot, base);
    for (size_t i = 0; i < s.links.size(); ++i) {
      SCOPED_TRACE(i);
      const conv_field_slot_rec& slot = base[i];
      EXPECT_EQ(slot.kind, SLOT_NUMBER);
      EXPECT_EQ(slot.up - base, s.links[i][0]);
      EXPECT_EQ(slot.down - base, s.links[i][1]);
      EXPECT_EQ(slot.left - base, s.links[i][2]);
      EXPECT_EQ(slot.right - base, s.links[i][3]);
    }
  }
  // FACE keeps three empty slots after its seven
  for (int i = face_field_count; i < face_slot_count; ++i) EXPECT_EQ(face_template.slots[i].kind, 0);
}

TEST_F(drill_templates, ToolDataCheckToolTypeByKind) {
  struct check_case {
    int16_t type;
    int16_t kind;
    int16_t result;
  };
  // A drill is accepted for center drilling but not the other way round. Kinds 0 and 9 ask for no
  // particular type, so even a tool without a type passes.
  const check_case cases[] = {
      {TOOL_TYPE_DRILL, TOOL_CHECK_DRILLING, 0},        {TOOL_TYPE_CENTER_DRILL, TOOL_CHECK_DRILLING, -1},
      {TOOL_TYPE_TAP, TOOL_CHECK_TAPPING, 0},           {TOOL_TYPE_DRILL, TOOL_CHECK_TAPPING, -1},
      {TOOL_TYPE_SHELL_MILL, TOOL_CHECK_MILLING, 0},    {TOOL_TYPE_END_MILL, 4, 0},
      {TOOL_TYPE_TAP, TOOL_CHECK_MILLING, -1},          {TOOL_TYPE_CENTER_DRILL, TOOL_CHECK_CENTER_DRILLING, 0},
      {TOOL_TYPE_DRILL, TOOL_CHECK_CENTER_DRILLING, 0}, {TOOL_TYPE_END_MILL, TOOL_CHECK_CENTER_DRILLING, -1},
      {TOOL_TYPE_NONE, 0, 0},                           {TOOL_TYPE_NONE, 9, 0},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " kind " + std::to_string(c.kind));
    // Index 9 belongs to tool 10, the number passed to the check.
    tool_types[9] = c.type;
    EXPECT_EQ(check_tool_type(10, c.kind), c.result);
  }
  // Valid numbers run from 1 to 200; 0 and 201 are the nearest ones outside.
  for (int32_t tool : {0, -1, 201, 500, 32767}) EXPECT_EQ(check_tool_type(tool, TOOL_CHECK_DRILLING), -1) << tool;
}

TEST_F(drill_templates, ToolDataSpeedsAndFeedsFromTheCuttingData) {
  struct speed_case {
    const char* what;
    bool metric;
    int16_t type, material, work;
    int32_t diameter, max_rpm;
    int32_t rpm, feed;
  };
  // The feed is speed x feed per tooth x flutes: 11459 x 0.004 x 2 = 91.672 in per minute, stored
  // as 916720. It follows the limited speed: 8000 rpm gives 64.0. In metric the same tool gives
  // 11459 x 0.1016 x 2 = 2328.4688 mm per minute, cut to 2328468. Where no speed can be worked out
  // both values become 0; only the tap keeps what it had.
  const speed_case cases[] = {
      // 1500 ft/min in aluminium with a 0.5 in carbide tool: 11459 rpm, 0.004 in a tooth, 2 flutes
      {"carbide in aluminium", false, TOOL_TYPE_END_MILL, TOOL_MATERIAL_CARBIDE, 18, 5000, 20000, 11459, 916720},
      {"limited by parameter 131", false, TOOL_TYPE_END_MILL, TOOL_MATERIAL_CARBIDE, 18, 5000, 8000, 8000, 640000},
      {"metric 12.7 mm", true, TOOL_TYPE_END_MILL, TOOL_MATERIAL_CARBIDE, 18, 12700, 20000, 11459, 2328468},
      {"HSS in low carbon steel", false, TOOL_TYPE_DRILL, TOOL_MATERIAL_HSS, 0, 2500, 20000, 917, 73360},
      {"diameter 0", false, TOOL_TYPE_END_MILL, TOOL_MATERIAL_CARBIDE, 18, 0, 20000, 0, 0},
      {"no work material", false, TOOL_TYPE_END_MILL, TOOL_MATERIAL_CARBIDE, WORK_MATERIAL_NONE, 5000, 20000, 0, 0},
      {"user material", false, TOOL_TYPE_END_MILL, TOOL_MATERIAL_USER, 18, 5000, 20000, 0, 0},
      {"a tap keeps its values", false, TOOL_TYPE_TAP, TOOL_MATERIAL_CARBIDE, 18, 5000, 20000, 123, 456},
  };
  for (const speed_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric ? 1 : 0);
    set_par<PAR_MAX_SPINDLE_RPM>(c.max_rpm);
    tool_types[0] = c.type;
    tool_material_table[0] = c.material;
    work_material = c.work;
    actual_diameter[0] = c.diameter;
    tool_flutes[0] = 2;
    // Recognizable starting values, which tell a tool that was set to 0 from one that was left
    // alone.
    tool_spindle_speeds[0] = 123;
    tool_feed_rates[0] = 456;
    compute_tool_speeds_and_feeds(0);
    EXPECT_EQ(tool_spindle_speeds[0], c.rpm);
    EXPECT_EQ(tool_feed_rates[0], c.feed);
  }
  set_setting(SETTING_DIMENSIONING, 0);
  compute_tool_speeds_and_feeds(-1);  // outside the tables: nothing
  // The function takes an index, not a tool number, so 200 is the first value past the end.
  compute_tool_speeds_and_feeds(200);
}

TEST_F(drill_templates, ToolDataDrillPointLength) {
  set_setting(SETTING_DIMENSIONING, 0);
  actual_diameter[4] = 5000;
  tool_point_angles[4] = 118;
  // Half the diameter over the tangent of half the point angle: 0.25 / tan 59 degrees = 0.1502.
  // The result is a float in inches, not in ten-thousandths.
  EXPECT_NEAR(compute_drill_point_length(4), 0.25 / std::tan(59.0 * M_PI / 180.0), 1e-5);
  tool_point_angles[4] = 0;
  // An angle of 0 means no point length; put into the formula it would divide by zero.
  EXPECT_EQ(compute_drill_point_length(4), 0.0f);
  EXPECT_EQ(compute_drill_point_length(200), 0.0f);
  EXPECT_EQ(compute_drill_point_length(-1), 0.0f);
}

}  // namespace
