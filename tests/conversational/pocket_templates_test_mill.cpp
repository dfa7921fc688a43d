// The RECTANGLE and CIRCULAR pocket templates: golden generator outputs in
// inch and metric, the checks in their order with their texts, the depth
// written with one minus, the PASSES refusal, the field links, the defaults
// and the rounded unit conversion, and the CYCLE START hand-off into MDI.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/template_generators.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/setting_numbers.h"
#include "offsets/offset_tables.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

// Holds the two pocket templates to exact text: a test fills a template's value array, runs its
// check and line formatter, and compares the program lines and messages with literals. The tool
// tables, settings, value arrays and message words are globals shared by the tests, so the fixture
// clears them and the case loops put back what their cases change before preparing the next.
// Lengths and feeds are integers, 10000 to the inch or 1000 to the millimetre. The last test goes
// through the screen itself, from CYCLE START to the program in MDI.
void give_tool(int16_t tool, int16_t type, int32_t rpm, int32_t feed, int32_t diameter) {
  tool_types[tool - 1] = type;
  tool_spindle_speeds[tool - 1] = rpm;
  tool_feed_rates[tool - 1] = feed;
  actual_diameter[tool - 1] = diameter;
}

// A nonzero check result means refusal and gives an empty list. A caller can't tell that from a
// formatter that wrote no lines, so the refusal cases compare the messages as well. The static
// buffer is overwritten by the next call, which is why the lines are copied into strings.
std::vector<std::string> generate(template_screen_rec& screen) {
  static char lines[template_lines_max][template_line_size];
  std::vector<std::string> out;
  if (screen.check && screen.check() != 0) return out;
  const int16_t n = screen.format_lines(lines, template_lines_max);
  for (int16_t i = 0; i < n; ++i) out.emplace_back(lines[i]);
  return out;
}

using lines = std::vector<std::string>;

// The base set-up runs first and the resets build on it. Afterwards only tools 1 and 4 hold data,
// and the unit is inch.
struct pocket_templates : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_conversational_page_words();
    reset_pocket_template_words();
    current_page = PAGE_CONVERSATIONAL;
    for (int i = 0; i < offset_tool_count; ++i) give_tool(int16_t(i + 1), 0, 0, 0, 0);
    // Value 1 is the diameter measure that both templates demand; with 0 they refuse with the
    // SETTING 40 text.
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
    set_setting(SETTING_DIMENSIONING, 0);
    // 1: spot drill 6 in/min; 4: end mill 0.5 in, 2000 RPM, 10 in/min
    give_tool(1, TOOL_TYPE_CENTER_DRILL, 1500, 60000, 0);
    give_tool(4, TOOL_TYPE_END_MILL, 2000, 100000, 5000);
    message_line_text[0] = 0;
    hide_conv_message();
  }
  void TearDown() override { set_setting(SETTING_DIMENSIONING, 0); }
};

// The inch example: end mill 0.5, pocket 2 x 1 centred on the zero, INC. DEPTH
// 0.1, DEPTH OF PKT 0.2, R PLANE 0.2.
void rect_example(int32_t* v) {
  v[RP_END_MILL] = 4;
  // Lengths are ten-thousandths of an inch, so 2000 is 0.2, while the tool above is a plain
  // number. Fields not set here, such as the start point, keep what the reset gave them.
  v[RP_R_PLANE] = 2000;
  v[RP_INC_DEPTH] = 1000;
  v[RP_DEPTH] = 2000;
  v[RP_DISTANCE_X] = 20000;
  v[RP_DISTANCE_Y] = 10000;
}
// A 1 x 1 pocket for the 0.5 end mill: no half side larger than r + s, no ring.
void rect_too_small(int32_t* v) {
  rect_example(v);
  v[RP_DISTANCE_X] = 10000;
  v[RP_DISTANCE_Y] = 10000;
}

const char* const rect_title = "; (RECTANGLE POCKET);";
const char* const end_mill_at_zero = "; (END MILL); T4 M06;G00 G90 G54 X0.0000 Y0.0000;";
const char* const spindle_4 = "S2000 M03; G43 H4 Z0.2000 M08;";
const char* const rect_end_1 = "G00 G90 G54 X0 Y0; M09;";
const char* const rect_end_2 = "M05; G28 G91 Z0;M01;";
// Half side 0.5 less tool radius 0.25 puts the tool centre at 0.25 on both axes. The path opens at
// the plus-plus corner and names it again at the end, which closes the square.
const char* const finish_small = "; (FINISH); G01 X0.2500 Y0.2500; X-0.2500; Y-0.2500; X0.2500; Y0.2500;G00 Z0.2000";

TEST_F(pocket_templates, RectangleGoldenOutputs) {
  // The finish path runs at 1 - 0.25 = 0.75 in X and 0.5 - 0.25 = 0.25 in Y. The two rings stand
  // at one third and two thirds of that: 0.25 and 0.5 in X, 0.0833 and 0.1667 in Y, so the step
  // differs per axis.
  const char* ring_1 = "; (ROUGH); G01 X0.2500 Y0.0833 F10.0000; X-0.2500; Y-0.0833; X0.2500; Y0.0833;";
  const char* ring_2 = "; (ROUGH); G01 X0.5000 Y0.1667 F10.0000; X-0.5000; Y-0.1667; X0.5000; Y0.1667;";
  // Between levels the tool lifts to the R plane and returns to the centre before it plunges
  // again, at 1.25, an eighth of the 10 in/min feed.
  const char* next_02 = "; (NEXT DEPTH); G00 Z0.2000; X0.0000 Y0.0000; G01 Z-0.2000 F1.2500;";
  struct golden {
    const char* what;
    bool metric;
    std::function<void(int32_t*)> prepare;
    lines expected;
  };
  const golden cases[] = {
      {"both tools 0: the title alone", false, [](int32_t* v) { v[RP_INC_DEPTH] = 1000; }, {rect_title}},
      {"the inch example: two rings a level, one NEXT DEPTH, the finish", false, rect_example,
       {rect_title, end_mill_at_zero, spindle_4, "G01 Z-0.1000 F1.2500;", ring_1, ring_2, next_02, ring_1, ring_2,
        "; (FINISH); G01 X0.7500 Y0.2500; X-0.7500; Y-0.2500; X0.7500; Y0.2500;G00 Z0.2000", rect_end_1, rect_end_2}},
      {"a pocket too small for any ring plunges level by level", false, rect_too_small,
       {rect_title, end_mill_at_zero, spindle_4, "G01 Z-0.1000 F1.2500;", next_02, finish_small, rect_end_1,
        rect_end_2}},
      {"X START PT -1: the centre is -1 - LX/2", false,
       [](int32_t* v) {
         rect_too_small(v);
         // A nonzero start is an edge of the pocket, not its centre. The centre lies half a side
         // further from zero, in the start's own sign: -1 - 0.5 = -1.5 in X and 0.5 + 0.5 = 1 in
         // Y. The finish corners are these plus or minus 0.25.
         v[RP_X_START] = -10000;
         v[RP_Y_START] = 5000;
       },
       {rect_title, "; (END MILL); T4 M06;G00 G90 G54 X-1.5000 Y1.0000;", spindle_4, "G01 Z-0.1000 F1.2500;",
        "; (NEXT DEPTH); G00 Z0.2000; X-1.5000 Y1.0000; G01 Z-0.2000 F1.2500;",
        "; (FINISH); G01 X-1.2500 Y1.2500; X-1.7500; Y0.7500; X-1.2500; Y1.2500;G00 Z0.2000", rect_end_1,
        rect_end_2}},
      {"INC. DEPTH above DEPTH OF PKT: one level at the pocket depth", false,
       [](int32_t* v) {
         rect_too_small(v);
         // An increment of 0.3 would overshoot the 0.2 pocket, so the first level is held at 0.2
         // and no NEXT DEPTH line follows.
         v[RP_INC_DEPTH] = 3000;
       },
       {rect_title, end_mill_at_zero, spindle_4, "G01 Z-0.2000 F1.2500;", finish_small, rect_end_1, rect_end_2}},
      {"a negative depth is written with one minus", false,
       [](int32_t* v) {
         rect_too_small(v);
         // The entered sign is dropped before the minus is written, so -0.2 gives the same Z words
         // as 0.2 does.
         v[RP_DEPTH] = -2000;
       },
       {rect_title, end_mill_at_zero, spindle_4, "G01 Z-0.1000 F1.2500;", next_02, finish_small, rect_end_1,
        rect_end_2}},
      {"the spot drill's six lines, its peck the increment", false,
       [](int32_t* v) {
         // The end mill stays 0, so the drill's lines alone follow the title. Depth -0.25 and
         // increment 0.1 become Z-0.2500 and Q0.1000. The expected feed 3.9996 is 0.6666 of the
         // tool's 6 in/min, not an exact two thirds.
         v[RP_CENTER_DRILL] = 1;
         v[RP_R_PLANE] = 2000;
         v[RP_INC_DEPTH] = 1000;
         v[RP_DEPTH] = -2500;
       },
       {rect_title, "; (SPOT DRILL); T1 M06;G00 G90 G98 G54 X0.0000 Y0.0000;", "S1500 M03; G43 H1 Z0.2000 M08;",
        "G83 G98 Z-0.2500 F3.9996 Q0.1000 X0.0000 Y0.0000;", "G00 G80 Z0.2000 M09;", "G28 G91 Z0 M05;",
        "G00 G90 G54 X0 Y0; M01;"}},
      {"metric: three decimals, a blank before G00 and before M01", true,
       [](int32_t* v) {
         // With the 12.7 mm tool given in the loop, the finish runs at 25.4 / 2 - 6.35 = 6.35.
         // Increment and depth are equal, which makes one level, and the plunge feed is 100 / 8 =
         // 12.5.
         v[RP_END_MILL] = 4;
         v[RP_R_PLANE] = 5080;
         v[RP_INC_DEPTH] = 2540;
         v[RP_DEPTH] = 2540;
         v[RP_DISTANCE_X] = 25400;
         v[RP_DISTANCE_Y] = 25400;
       },
       {rect_title, "; (END MILL); T4 M06;G00 G90 G54 X0.000 Y0.000;", "S2000 M03; G43 H4 Z5.080 M08;",
        "G01 Z-2.540 F12.500;", "; (FINISH); G01 X6.350 Y6.350; X-6.350; Y-6.350; X6.350; Y6.350; G00 Z5.080",
        rect_end_1, "M05; G28 G91 Z0; M01;"}},
  };
  for (const golden& c : cases) {
    SCOPED_TRACE(c.what);
    reset_pocket_template_words();
    // The unit is switched together with the tool because the same integers read differently in
    // metric: a diameter of 12700 is 12.7 mm, while 5000 in inch is 0.5.
    set_setting(SETTING_DIMENSIONING, c.metric ? 1 : 0);
    if (c.metric) give_tool(4, TOOL_TYPE_END_MILL, 2000, 100000, 12700);  // 12.7 mm, 100 mm/min
    else give_tool(4, TOOL_TYPE_END_MILL, 2000, 100000, 5000);
    c.prepare(rect_pocket_values());
    EXPECT_EQ(generate(rect_pocket_template), c.expected);
  }
}

// Each check in its order, with the text it shows and where.
TEST_F(pocket_templates, RectangleChecksInOrder) {
  // A refusal shows its text in one of two places, the conversational message or the message line.
  // A case with both null must be accepted.
  struct check_case {
    const char* what;
    std::function<void(int32_t*)> prepare;
    const char* conv_message;  // nullptr: none
    const char* line_message;  // nullptr: none
  };
  // Two limits share the factor 20 and include it: increment 1000 allows depth 20000, and diameter
  // 5000 allows a side of 100000. One unit more is refused, for the depth in either sign.
  const check_case cases[] = {
      {"setting 40 off", [](int32_t* v) { rect_example(v); set_setting(SETTING_TOOL_OFFSET_MEASURE, 0); },
       "CHANGE SETTING 40 TO DIAMETER", nullptr},
      {"end mill diameter 0", [](int32_t* v) { rect_example(v); actual_diameter[3] = 0; },
       "END MILL TOOL DIAMETER IS LESS  THAN OR EQUAL TO ZERO. CORRECT  IN THE TOOL SETUP PAGE.", nullptr},
      {"INC. DEPTH 0", [](int32_t* v) { rect_example(v); v[RP_INC_DEPTH] = 0; },
       "Inc. depth must be greater than zero.", nullptr},
      {"DEPTH = 20 x INC is accepted", [](int32_t* v) { rect_too_small(v); v[RP_DEPTH] = 20000; }, nullptr, nullptr},
      {"DEPTH one unit deeper is refused", [](int32_t* v) { rect_too_small(v); v[RP_DEPTH] = 20001; },
       "Inc. depth value is too small.", nullptr},
      {"a negative DEPTH one unit deeper too", [](int32_t* v) { rect_too_small(v); v[RP_DEPTH] = -20001; },
       "Inc. depth value is too small.", nullptr},
      {"a wrong end mill type",
       [](int32_t* v) {
         rect_example(v);
         v[RP_END_MILL] = 1;
         // Tool 1 starts with diameter 0. It gets a real one here so that the zero-diameter check
         // can't answer in place of the type check.
         actual_diameter[0] = 5000;
       },
       "Wrong tool type for milling!", nullptr},
      {"a side of 20 x D is accepted", [](int32_t* v) { rect_example(v); v[RP_DISTANCE_X] = 100000; }, nullptr,
       nullptr},
      {"one unit more: TL DIA.TO SMALL", [](int32_t* v) { rect_example(v); v[RP_DISTANCE_Y] = 100001; }, nullptr,
       "TL DIA.TO SMALL"},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_pocket_template_words();
    // Cases also change tool 4 and setting 40, so these are restored along with the values. The
    // diameter given to tool 1 stays, but the cases after that one mill with tool 4.
    give_tool(4, TOOL_TYPE_END_MILL, 2000, 100000, 5000);
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
    hide_conv_message();
    message_line_text[0] = 0;
    c.prepare(rect_pocket_values());
    const int16_t result = rect_pocket_template.check();
    // Ties the result to the texts, so that a refusal without a message, or an acceptance where
    // one is expected, fails.
    EXPECT_EQ(result != 0, c.conv_message != nullptr || c.line_message != nullptr);
    // The comparison is character for character, so the double blanks inside the longer texts
    // count.
    if (c.conv_message) EXPECT_STREQ(conv_message_kept_text, c.conv_message);
    else EXPECT_EQ(conv_message_shown, 0);
    EXPECT_STREQ(message_line_text, c.line_message ? c.line_message : "");
  }
}

// The circular pocket with end mill 4 (0.5 in, 10 in/min), R PLANE 0.2.
void circ_example(int32_t* v) {
  // No increment is set: this template takes its depth step from the total depth and the passes,
  // 1.0 / 4 = 0.25.
  v[CP_END_MILL] = 4;
  v[CP_R_PLANE] = 2000;
  v[CP_DIAMETER] = 20000;
  v[CP_TOTAL_DEPTH] = 10000;
  v[CP_PASSES] = 4;
}

TEST_F(pocket_templates, CircularGoldenOutputsAndRefusals) {
  const char* title = "; (COUNTER-CLOCKWISE CIRCULAR POCKET);";
  // Head and tail don't depend on the pocket's size, so the milling cases vary the G13 block
  // alone. The approach to Z0 uses the full 10 in/min, not the eighth of the rectangle's plunge.
  const lines mill_head = {title, end_mill_at_zero, spindle_4, "G01 Z0.0 F10.0000;"};
  const lines mill_tail = {"G00 G90 Z0.2000 M09;", "G28 G91 Z0 M05;", "G00 G90 G54 X0 Y0; M01;"};
  auto milled = [&](const char* g13) {
    lines out = mill_head;
    out.push_back(g13);
    out.insert(out.end(), mill_tail.begin(), mill_tail.end());
    return out;
  };
  struct golden {
    const char* what;
    std::function<void(int32_t*)> prepare;
    lines expected;  // empty: refused
    const char* conv_message;
    const char* line_message;
  };
  const golden cases[] = {
      {"D 0.5, PD 2, TOTAL DEPTH 1 in 4 passes", circ_example,
       milled("N100 G13 G91 G01 Z - 0.2500 I0.3500 K1.0000 Q0.2000 F10.0000 L4 D4 ;"), nullptr, nullptr},
      {"PD 0.6: pr 0.3 <= 0.35, so I = r", [](int32_t* v) { circ_example(v); v[CP_DIAMETER] = 6000; },
       milled("N100 G13 G91 G01 Z - 0.2500 I0.2500 K0.3000 Q0.2000 F10.0000 L4 D4 ;"), nullptr, nullptr},
      {"PD equal to D is accepted", [](int32_t* v) { circ_example(v); v[CP_DIAMETER] = 5000; },
       milled("N100 G13 G91 G01 Z - 0.2500 I0.2500 K0.2500 Q0.2000 F10.0000 L4 D4 ;"), nullptr, nullptr},
      {"a negative TOTAL DEPTH keeps one minus",
       [](int32_t* v) { circ_example(v); v[CP_TOTAL_DEPTH] = -10000; },
       milled("N100 G13 G91 G01 Z - 0.2500 I0.3500 K1.0000 Q0.2000 F10.0000 L4 D4 ;"), nullptr, nullptr},
      {"PD one unit below D is refused", [](int32_t* v) { circ_example(v); v[CP_DIAMETER] = 4999; },
       {}, "END MILL TOOL DIAMETER IS GREATERTHAN THE DIAMETER OF THE POCKET. ", nullptr},
      {"END MILL 0, CENTER DRILL 1: the title and six lines",
       [](int32_t* v) {
         v[CP_CENTER_DRILL] = 1;
         v[CP_R_PLANE] = 2000;
         v[CP_TOTAL_DEPTH] = 10000;
         // The drill goes to the whole depth in one cycle and the passes set its peck: 1.0 / 4 =
         // Q0.2500.
         v[CP_PASSES] = 4;
         // Taken as the centre itself: 1.5 is written as X1.5000, with no half diameter added as
         // the rectangle would do with its half side.
         v[CP_X_START] = 15000;
       },
       {title, "; (SPOT DRILL); T1 M06;G00 G90 G54 X1.5000 Y0.0000;", "S1500 M03; G43 H1 Z0.2000 M08;",
        "G83 G98 Z-1.0000 F3.9996 Q0.2500 X1.5000 Y0.0000;", "G00 G80 Z0.2000 M09;", "G28 G91 Z0 M05;",
        "G00 G90 G54 X0 Y0; M01;"},
       nullptr, nullptr},
      {"setting 40 off", [](int32_t* v) { circ_example(v); set_setting(SETTING_TOOL_OFFSET_MEASURE, 0); }, {},
       "CHANGE SETTING 40 TO DIAMETER", nullptr},
      {"PASSES 0 is refused", [](int32_t* v) { circ_example(v); v[CP_PASSES] = 0; }, {}, nullptr, "INVALID NUMBER"},
      {"PASSES -1 is refused", [](int32_t* v) { circ_example(v); v[CP_PASSES] = -1; }, {}, nullptr,
       "INVALID NUMBER"},
  };
  // No case here changes a tool table, so it is enough to reset the values, setting 40 and the two
  // messages.
  for (const golden& c : cases) {
    SCOPED_TRACE(c.what);
    reset_pocket_template_words();
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
    hide_conv_message();
    message_line_text[0] = 0;
    c.prepare(circ_pocket_values());
    // The check runs inside generate(), so the message comparisons have to come after this line.
    EXPECT_EQ(generate(circ_pocket_template), c.expected);
    if (c.conv_message) EXPECT_STREQ(conv_message_kept_text, c.conv_message);
    else EXPECT_EQ(conv_message_shown, 0);
    EXPECT_STREQ(message_line_text, c.line_message ? c.line_message : "");
  }
}

TEST_F(pocket_templates, FieldLinksDefaultsAndRoundedConversion) {
  struct screen_links {
    const char* name;
    void (*set_up)();
    template_screen_rec* screen;
    std::vector<std::array<int, 4>> links;  // up, down, left, right
  };
  const screen_links screens[] = {
      {"rectangle", setup_rect_pocket_fields, &rect_pocket_template,
       {{9, 1, 1, 1}, {0, 2, 0, 0}, {1, 3, 6, 6}, {2, 4, 7, 7}, {3, 5, 8, 8}, {4, 6, 9, 9}, {5, 7, 2, 2},
        {6, 8, 3, 3}, {7, 9, 4, 4}, {8, 0, 5, 5}}},
      {"circular", setup_circ_pocket_fields, &circ_pocket_template,
       {{9, 1, 2, 2}, {0, 2, 1, 1}, {1, 3, 0, 0}, {2, 4, 6, 6}, {3, 5, 7, 7}, {4, 6, 9, 8}, {5, 7, 3, 3},
        {6, 8, 4, 4}, {7, 9, 5, 9}, {8, 0, 8, 5}}},
  };
  for (const screen_links& s : screens) {
    SCOPED_TRACE(s.name);
    s.set_up();
    // The links are pointers into the template's own slot array. Subtracting the base turns them
    // into the indexes 0 to 9 used in the table.
    const conv_field_slot_rec* base = s.screen->slots;
    EXPECT_EQ(conv_current_slot, base);
    for (size_t i = 0; i < s.links.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(base[i].kind, SLOT_NUMBER);
      EXPECT_EQ(base[i].up - base, s.links[i][0]);
      EXPECT_EQ(base[i].down - base, s.links[i][1]);
      EXPECT_EQ(base[i].left - base, s.links[i][2]);
      EXPECT_EQ(base[i].right - base, s.links[i][3]);
    }
  }
  // Read after the loop has run both set-ups in inch, so R PLANE is 0.2 in.
  EXPECT_EQ(rect_pocket_values()[RP_WORK_OFFSET], 54);
  EXPECT_EQ(rect_pocket_values()[RP_R_PLANE], 2000);
  EXPECT_EQ(circ_pocket_values()[CP_PASSES], 1);
  EXPECT_EQ(circ_pocket_values()[CP_R_PLANE], 2000);
  // To metric and back, rounded to the nearest unit; R PLANE's default is
  // given once, in the unit of the first set-up.
  reset_pocket_template_words();
  // A first set-up in metric gives 5080, which is 0.2 in as 5.08 mm. The next one, in inch,
  // converts the stored value back: 5080 / 2.54 = 2000.
  set_setting(SETTING_DIMENSIONING, 1);
  setup_rect_pocket_fields();
  EXPECT_EQ(rect_pocket_values()[RP_R_PLANE], 5080);
  set_setting(SETTING_DIMENSIONING, 0);
  setup_rect_pocket_fields();
  EXPECT_EQ(rect_pocket_values()[RP_R_PLANE], 2000);
  rect_pocket_values()[RP_DISTANCE_X] = 3;  // 0.0003 in = 0.00762 mm: 8 units rounded, 7 truncated
  // Tool numbers and counts have no unit and must not be scaled: times 2.54, this 7 would turn
  // into 18 and the single pass into 3.
  rect_pocket_values()[RP_END_MILL] = 7;
  circ_pocket_values()[CP_HOLE_DEPTH] = 3;
  // The circular template's first set-up after the reset has to happen in inch, so that the metric
  // one below meets a change of unit and turns 3 into 8.
  setup_circ_pocket_fields();
  set_setting(SETTING_DIMENSIONING, 1);
  setup_rect_pocket_fields();
  setup_circ_pocket_fields();
  EXPECT_EQ(rect_pocket_values()[RP_DISTANCE_X], 8);
  EXPECT_EQ(rect_pocket_values()[RP_END_MILL], 7);
  EXPECT_EQ(circ_pocket_values()[CP_HOLE_DEPTH], 8);
  EXPECT_EQ(circ_pocket_values()[CP_PASSES], 1);
}

TEST_F(pocket_templates, CycleStartWritesTheRectangleIntoMdiWithM30) {
  // The -1 pass enters the screen. The values go in after it, and the 0 pass then acts on the key.
  run_rect_pocket_screen(-1);
  rect_example(rect_pocket_values());
  conversational_key = KSTART;
  run_rect_pocket_screen(0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find("(RECTANGLE POCKET)"), std::string::npos) << mdi;
  // 0.75 and 0.25 are the finish corner of the 2 x 1 pocket, so the entered values, not just the
  // title, have reached the program.
  EXPECT_NE(mdi.find(shown("G01 X0.75 Y0.25")), std::string::npos) << mdi;
  // The generator's own lines close with M01; the M30 comes with the hand-off.
  EXPECT_NE(mdi.find(shown("M30")), std::string::npos) << mdi;
  EXPECT_EQ(rect_pocket_template.run_pending, 1);
}

}  // namespace
