// The quick code in both configurations: the reader of the template program
// (categories, names, templates, diagram items and bounds, variables), the
// output (substitution, brackets, comment keywords, the header and the M30
// rule), value entry, the arc rasteriser and diagram strokes, the screens
// reached through quick_code_step, the popups and the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "executive/control_ram.h"
#include "executive/input_line.h"
#include "program/builtin_programs.h"
#include "screen/graphics_driver.h"
#include "transfer/file_requests.h"

namespace {

using lines_t = std::vector<std::string>;

// Stores program number with one block a line (the lines are comment blocks
// as the template program holds them).
int16_t store_program(int32_t number, const lines_t& lines) {
  // The program is chosen through the input line, as an operator would do it: the O word has to be
  // typed before select_program_command looks at it. The number goes in without leading zeros, so
  // 42 is typed as O42.
  type_input(("O" + std::to_string(number)).c_str());
  if (select_program_command(1) != 0) return -1;
  // Blocks are appended to the program just selected, in the order given. The first refused block
  // ends the function with -1 and leaves the earlier ones stored, so callers assert on 0.
  for (const std::string& line : lines)
    if (append_block_line(line.c_str()) != 0) return -1;
  return 0;
}

// Puts ready-made template lines between the category brackets, right after the name. With an
// empty list the result is a category that has a name and no templates.
lines_t category(const std::string& name, const lines_t& templates) {
  lines_t out{"(CATEGORY)", "(NAME " + name + ")"};
  out.insert(out.end(), templates.begin(), templates.end());
  out.push_back("(END CATEGORY)");
  return out;
}

// Builds one template in the section order name, diagram, parameters, G-code. Empty sections keep
// their opening and closing lines, so a test can leave a part out of the content without changing
// the structure around it.
lines_t a_template(const std::string& name, const lines_t& diagram, const lines_t& parameters,
                   const lines_t& gcode) {
  lines_t out{"(TEMPLATE)", "(NAME " + name + ")", "(DIAGRAM)"};
  out.insert(out.end(), diagram.begin(), diagram.end());
  out.push_back("(END DIAGRAM)");
  out.push_back("(PARAMETERS)");
  out.insert(out.end(), parameters.begin(), parameters.end());
  out.push_back("(END PARAMETERS)");
  out.push_back("(GCODE)");
  out.insert(out.end(), gcode.begin(), gcode.end());
  out.push_back("(END GCODE)");
  out.push_back("(END TEMPLATE)");
  return out;
}

// Appends the parts in call order, so the first category passed becomes index 0 in the list the
// reader builds.
lines_t join(std::initializer_list<lines_t> parts) {
  lines_t out;
  for (const lines_t& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Drives the quick code the way the control does, one pass per key. load must come first; after it
// select_category and select_template walk to the entry screen, and enter fills in the values
// there.
struct quick_code : editor_test {
  // A reference to the one global context, not a copy: what a pass changes is visible here at
  // once, and what one test leaves behind would reach the next without the resets in SetUp.
  quick_code_rec& qc = quick_code_context;

  // The editor is set up first, then the words of each quick code module are reset. The pending
  // key is cleared too, so that the first pass of a test does not act on a key from an earlier
  // one.
  void SetUp() override {
    editor_test::SetUp();
    reset_quick_code_reader_words();
    reset_quick_code_output_words();
    reset_quick_code_screen_words();
    reset_quick_code_popup_words();
    reset_quick_code_game_words();
    conversational_key = 0;
  }

  // The template program O09997 with the lines, then an empty program O1 to
  // write into (stored last, open in the editor); the quick code loaded.
  void load(const lines_t& lines) {
    // A failing ASSERT in a helper only returns from the helper, not from the test that called it,
    // so the checks after load still run.
    ASSERT_EQ(store_program(9997, lines), 0);
    open(1, {});
    // The argument 1 marks the pass that opens the quick code and reads the template program;
    // every later pass goes through key with 0.
    quick_code_step(1);
  }
  // Sets the cursor directly instead of pressing arrow keys. The index is not checked here, and
  // the category list must be the current step for WRITE to mean a category.
  void select_category(int32_t index) {
    qc.categories.cursor = index;
    press(KWRITE);
  }
  // Column comes before row. The grid is three wide, so template number t sits at column t % 3 and
  // row t / 3; number 5, for instance, is at (2, 1).
  void select_template(int32_t column, int32_t row) {
    qc.templates.column = column;
    qc.templates.row = row;
    press(KWRITE);
  }
  // Runs exactly one pass with the key. A key of 0 is a pass without a key, which tests use to let
  // pending drawing or requests happen.
  void key(int16_t k) {
    conversational_key = k;
    quick_code_step(0);
  }
  // A key and the pass after it, which draws what the key asked for.
  void press(int16_t k) {
    key(k);
    key(0);
  }
  // Types the text and presses WRITE in a single pass. Unlike press there is no second pass, so a
  // test that looks at the screen afterwards needs its own key(0).
  void enter(const char* text) {
    type_input(text);
    key(KWRITE);
  }
  // Returns a pointer into qc.tpl, or null when the template has no such variable. Tests that
  // dereference the result rely on the name being present.
  qc_variable_rec* variable(const char* name) { return find_variable(&qc.tpl, name); }
};

// ------------------------------------------------------------ the reader

TEST_F(quick_code, SeventeenOfEighteenCategoriesAreRead) {
  // One category more than the list accepts. Each carries a small template, so the reader has to
  // step over real content to find the next category.
  lines_t program;
  for (int i = 1; i <= 18; ++i) {
    const lines_t c = category("C" + std::to_string(i), a_template("T", {"(L [0,0] [1,1])"}, {}, {}));
    program.insert(program.end(), c.begin(), c.end());
  }
  load(program);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  // The eighteenth is left out without disturbing the others: index 16 holds C17 as the last
  // entry, and all of them fit on one page.
  EXPECT_EQ(qc.categories.count, 17);
  EXPECT_EQ(qc.categories.page_count, 1);
  EXPECT_STREQ(qc.categories.names[16], "C17");
  EXPECT_TRUE(screen_shows("C17"));
  EXPECT_FALSE(screen_shows("C18"));
}

struct name_case {
  lines_t lines;
  const char* name;
};

TEST_F(quick_code, CategoryNamesFollowTheNameRules) {
  // A name must come before the first template, otherwise the category counts but gets the
  // missing-name text. An empty name gets a different text. The 25 letters A to Y are cut to the
  // first 19, A to S, and blanks in front of the name are dropped while the one inside it stays.
  const name_case cases[] = {
      {{"(CATEGORY)", "(TEMPLATE)", "(NAME LATE)", "(END CATEGORY)"}, "* MISSING NAME! *"},
      {{"(CATEGORY)", "(NAME)", "(END CATEGORY)"}, "* NO NAME SET! *"},
      {{"(CATEGORY)", "(NAME )", "(END CATEGORY)"}, "* NO NAME SET! *"},
      {{"(CATEGORY)", "(NAME ABCDEFGHIJKLMNOPQRSTUVWXY)", "(END CATEGORY)"}, "ABCDEFGHIJKLMNOPQRS"},
      {{"(CATEGORY)", "(NAME   SPACED OUT)", "(END CATEGORY)"}, "SPACED OUT"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts again from the reset state, so neither the context nor the stored programs
    // of the case before can influence the result.
    SetUp();
    load(c.lines);
    ASSERT_EQ(qc.categories.count, 1);
    EXPECT_STREQ(qc.categories.names[0], c.name);
  }
}

// Here the category closes before either a name or a template appears, and it is dropped
// altogether. That differs from a template coming before the name, where the category is kept
// under a placeholder text.
TEST_F(quick_code, CategoryEndingBeforeItsNameDoesNotCount) {
  load(join({{"(CATEGORY)", "(END CATEGORY)"}, category("REAL", {})}));
  ASSERT_EQ(qc.categories.count, 1);
  EXPECT_STREQ(qc.categories.names[0], "REAL");
}

TEST_F(quick_code, EmptyProgramShowsNoCategory) {
  load({"(NOTHING HERE)"});
  EXPECT_EQ(qc.categories.count, 0);
  EXPECT_EQ(std::string(message_line_text), "No CATEGORY!");
}

TEST_F(quick_code, TemplateGridRulesNamesAndTheTenthTemplate) {
  lines_t templates;
  // Ten templates for a grid of three by three cells: the first nine are kept in order and T10 is
  // left out.
  for (int i = 1; i <= 10; ++i) {
    const lines_t t = a_template("T" + std::to_string(i), {"(L [0,0] [2,2])"}, {}, {});
    templates.insert(templates.end(), t.begin(), t.end());
  }
  // The second category holds three irregular templates: one with a diagram but no name, one with
  // a name but no diagram, and one whose diagram has no items. Only the missing diagram excludes a
  // template.
  load(join({category("TEN", templates),
             category("ODD", {"(TEMPLATE)", "(DIAGRAM)", "(L [0,0] [1,1])", "(END DIAGRAM)", "(END TEMPLATE)",
                              "(TEMPLATE)", "(NAME NO DRAWING)", "(END TEMPLATE)", "(TEMPLATE)",
                              "(NAME LAST)", "(DIAGRAM)", "(END DIAGRAM)", "(END TEMPLATE)"})}));
  select_category(0);
  EXPECT_EQ(qc.step, QC_TEMPLATE_GRID);
  EXPECT_EQ(qc.templates.count, 9);
  EXPECT_STREQ(qc.templates.entries[8].name, "T9");
  // UNDO leads from the grid back to the category list, which the next select_category needs as
  // its starting point.
  key(KUNDO);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  select_category(1);
  ASSERT_EQ(qc.templates.count, 2);  // the one without a diagram is left out
  EXPECT_STREQ(qc.templates.entries[0].name, "UNNAMED");
  EXPECT_STREQ(qc.templates.entries[1].name, "LAST");
  // a diagram without items: one unit around the origin
  const qc_diagram_rec& d = qc.templates.entries[1].diagram;
  // Diagram coordinates have y pointing up, so a normal rectangle has its top above its bottom in
  // value, here 1 against -1.
  EXPECT_EQ(d.top, 1);
  EXPECT_EQ(d.left, -1);
  EXPECT_EQ(d.bottom, -1);
  EXPECT_EQ(d.right, 1);
}

// One diagram line and the kind read_diagram_item has to return for it.
struct item_case {
  const char* line;
  int32_t kind;
};

TEST_F(quick_code, DiagramItemsAreClassified) {
  // The skipped lines each break one rule: an arc whose start equals its end, a circle without
  // radius or without brackets, a label without text, a line with a single point, a coordinate
  // that is no number, an arc without radius, and two unknown item words. Skipping still moves on
  // to the next block, otherwise the cases after it would fail.
  const item_case cases[] = {
      {"(L [0,0] [10,0])", QCD_STROKE},      {"(T [0,0] [10,0])", QCD_ZIGZAG},
      {"(A [0,0] [10,0])", QCD_ARROW},       {"(CW [0,0] [100,0] 50)", QCD_STROKE},
      {"(CCW [0,0] [100,0] 50)", QCD_STROKE}, {"(CIRCLE [5,5] 3)", QCD_CIRCLE},
      {"(P [1,2] TEXT)", QCD_LABEL},         {"(D [3,4])", QCD_DATUM},
      {"(CW [5,5] [5,5] 10)", QCD_SKIPPED},  {"(CIRCLE [5,5])", QCD_SKIPPED},
      {"(CIRCLE 5,5 3)", QCD_SKIPPED},       {"(P [1,2])", QCD_SKIPPED},
      {"(L [0,0])", QCD_SKIPPED},            {"(L [x,0] [1,1])", QCD_SKIPPED},
      {"(CW [0,0] [10,0])", QCD_SKIPPED},    {"(CX [0,0] [10,0] 5)", QCD_SKIPPED},
      {"(Q [0,0] [1,1])", QCD_SKIPPED},      {"(END DIAGRAM)", QCD_END},
  };
  lines_t program;
  for (const item_case& c : cases) program.push_back(c.line);
  ASSERT_EQ(store_program(9997, program), 0);
  qc_diagram_rec d{};
  int32_t position = program_offsets[find_program(9997)];
  block_to_text(position, scratch_line, 0);
  // The record holds a pointer to the position, not a value, so each read_diagram_item call
  // advances this local variable to the next block.
  d.position = &position;
  position = step_block(position, 1);  // past the program's header block
  for (const item_case& c : cases) {
    SCOPED_TRACE(c.line);
    // Fresh records for every case, so that no result can come from values an earlier item left
    // behind.
    qc_stroke_rec s{};
    qc_label_rec l{};
    qc_point_rec p{};
    EXPECT_EQ(read_diagram_item(&d, &s, &l, &p), c.kind);
  }
}

TEST_F(quick_code, ArcItemsTakeTheirRadiusAndCentre) {
  struct arc_case {
    const char* line;
    int32_t radius, cx, cy, direction;
  };
  // The half chord is 50, so with radius 60 the centre lies sqrt(3600 - 2500), about 33, away from
  // the chord. Clockwise puts it at y -33 and counter-clockwise at +33. Radius 40 cannot span the
  // chord; the radius stays 40 and the centre falls on (50, 0).
  const arc_case cases[] = {
      {"(CW [0,0] [100,0] -60)", 60, 50, -33, 1},  // radius -60 is 60; centre right of the chord
      {"(CCW [0,0] [100,0] 60)", 60, 50, 33, 2},
      {"(CW [0,0] [100,0] 40)", 40, 50, 0, 1},     // too small for the chord: the midpoint
  };
  lines_t program;
  for (const arc_case& c : cases) program.push_back(c.line);
  ASSERT_EQ(store_program(9997, program), 0);
  int32_t position = step_block(program_offsets[find_program(9997)], 1);
  qc_diagram_rec d{};
  d.position = &position;
  for (const arc_case& c : cases) {
    SCOPED_TRACE(c.line);
    qc_stroke_rec s{};
    qc_label_rec l{};
    qc_point_rec p{};
    ASSERT_EQ(read_diagram_item(&d, &s, &l, &p), QCD_STROKE);
    // Arcs are strokes of kind 2. Direction is 1 for clockwise and 2 for counter-clockwise, the
    // same numbers init_arc_stroke takes.
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.radius, c.radius);
    EXPECT_EQ(s.cx, c.cx);
    EXPECT_EQ(s.cy, c.cy);
    EXPECT_EQ(s.direction, c.direction);
  }
}

TEST_F(quick_code, LabelBoundsAndInflation) {
  load(category("B", a_template("ABC", {"(P [0,0] ABC)"}, {}, {})));
  select_category(0);
  const qc_diagram_rec& d = qc.templates.entries[0].diagram;
  // A label counts one unit of width per character and one of height, so three letters at the
  // origin cover x 0 to 3 before the margin of one is added on every side.
  EXPECT_EQ(d.top, 2);  // y 0..1 and x 0..3, one unit around
  EXPECT_EQ(d.bottom, -1);
  EXPECT_EQ(d.left, -1);
  EXPECT_EQ(d.right, 4);
  // items on one y value: a rectangle with top below bottom
  int32_t top = 5, left = 0, bottom = 5, right = 10;
  // The rectangle is changed in place through the pointers. With top equal to bottom there is no
  // sign to tell which way is up, and the growth goes the way of a rectangle whose top is the
  // smaller value.
  inflate_rect(&top, &left, &bottom, &right, 1);
  EXPECT_LT(top, bottom);
}

TEST_F(quick_code, VariablesNamesDuplicatesAndTheTwentySixth) {
  // Three names take the first three slots: a leading digit is dropped, so 1ABC becomes ABC, ten
  // letters are cut to eight, and the second X is refused as a duplicate.
  lines_t parameters{"(#1ABC)", "(L FIRST)", "(#ABCDEFGHIJ)", "(TH)", "(#X)", "(F)", "(#X)", "(N)"};
  // Counting starts at 4 so that the number in each name equals its slot: V25 is the twenty-fifth
  // variable at index 24, and V26 is the first one beyond the limit.
  for (int i = 4; i <= 26; ++i) {
    parameters.push_back("(#V" + std::to_string(i) + ")");
    parameters.push_back(i == 25 ? "(L TWENTY FIFTH)" : i == 26 ? "(L TWENTY SIXTH)" : "(O)");
  }
  // At this point the table is already full, so this name is both a duplicate and one too many;
  // the count must stay at 25.
  parameters.push_back("(#X)");  // a duplicate as the last one
  load(category("V", a_template("VARS", {"(L [0,0] [1,1])"}, parameters, {})));
  select_category(0);
  select_template(0, 0);
  ASSERT_EQ(qc.step, QC_PARAMETER_ENTRY);
  EXPECT_EQ(qc.tpl.variable_count, 25);
  ASSERT_NE(variable("ABC"), nullptr);
  EXPECT_STREQ(variable("ABC")->label, "FIRST");
  ASSERT_NE(variable("ABCDEFGH"), nullptr);
  EXPECT_EQ(variable("ABCDEFGH")->flags, QCV_TH);
  ASSERT_NE(variable("X"), nullptr);
  EXPECT_EQ(variable("X")->flags, QCV_F);  // the second X and its N were refused
  EXPECT_STREQ(qc.tpl.variables[24].name, "V25");
  // The label line after the refused V26 must not land on the last accepted variable, which would
  // turn this text into TWENTY SIXTH.
  EXPECT_STREQ(qc.tpl.variables[24].label, "TWENTY FIFTH");
  EXPECT_EQ(variable("V26"), nullptr);
  // The search does not drop a leading digit as the reader does, so 1X finds nothing although X
  // exists. The name ends at the first character that cannot belong to it, which lets X+1 inside
  // an expression find X.
  EXPECT_EQ(find_variable(&qc.tpl, "1X"), nullptr);
  EXPECT_EQ(find_variable(&qc.tpl, "X+1"), variable("X"));
}

TEST_F(quick_code, AttributesSetTheirFlagsLabelsAndPositions) {
  // Attribute lines belong to the variable named last before them. A collects four of them and the
  // others one each; the Z line is unknown and must leave the flags of G at 0.
  load(category("A", a_template("ATTR", {"(L [0,0] [1,1])"},
                                {"(#A)", "(? a prompt)", "(L LABEL A)", "(P [3,4])", "(F)", "(#B)", "(TH)", "(#C)",
                                 "(T)", "(#D)", "(O)", "(#E)", "(N)", "(#G)", "(Z)"},
                                {})));
  select_category(0);
  select_template(0, 0);
  ASSERT_EQ(qc.tpl.variable_count, 6);
  const qc_variable_rec* a = variable("A");
  EXPECT_STREQ(a->label, "LABEL A");
  // The question mark line is passed over: it fills no prompt and does not keep the attributes
  // after it from reaching A.
  EXPECT_STREQ(a->prompt, "");
  // The position sets its own flag in addition to x and y, so a variable placed at [0,0] could
  // still be told from one without a position.
  EXPECT_EQ(a->flags, QCV_F | QCV_POSITION);
  EXPECT_EQ(a->x, 3);
  EXPECT_EQ(a->y, 4);
  EXPECT_STREQ(get_variable_caption(a), "LABEL A");
  // Without a label the caption falls back to the name of the variable.
  EXPECT_STREQ(get_variable_caption(variable("B")), "B");
  EXPECT_EQ(variable("B")->flags, QCV_TH);
  EXPECT_EQ(variable("C")->flags, QCV_T);
  EXPECT_EQ(variable("D")->flags, QCV_O);
  EXPECT_EQ(variable("E")->flags, QCV_N);
  EXPECT_EQ(variable("G")->flags, 0u);
}

// ------------------------------------------------------------ value entry

TEST(quick_code_values, EntryScalesAndRefusals) {
  struct value_case {
    const char* text;
    uint32_t flags;
    bool had_value;
    int32_t value;  // expected afterwards
    bool changed;
  };
  // Values are held in units of 1/10000. Without a decimal point the flag picks the factor: 125
  // becomes 125 * 100 with T, * 10 with TH, * 1 with F, * 1000 with O and * 10000 without a flag.
  // With a point the flags do not matter and digits beyond the fourth decimal are cut, so 1.23456
  // gives 12345.
  const value_case cases[] = {
      {"125", QCV_T, false, 12500, true},       {"125", QCV_TH, false, 1250, true},
      {"125", QCV_F, false, 125, true},         {"125", 0, false, 1250000, true},
      {"125", QCV_O, false, 125000, true},      {"1.23456", QCV_T, false, 12345, true},
      {"1.23456", 0, false, 12345, true},       {"-.5", 0, false, -5000, true},
      {"1.5 ", 0, false, 0, false},             {"", 0, false, 0, true},
      {"", 0, true, 77, true},                  {"-", 0, false, 0, true},
      {"300000", 0, false, 0, false},           {"214748.3647", 0, false, 2147483647, true},
      {"214749", 0, false, 0, false},           {"  +2.5", 0, false, 25000, true},
      {"1e3", 0, false, 0, false},              {"abc", 0, true, 77, false},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    qc_variable_rec v{};
    v.flags = c.flags;
    // The 77 shows whether an old value survives: it does for an empty line, which counts as
    // accepted, and for refused text.
    if (c.had_value) {
      v.value = 77;
      v.flags |= QCV_VALUE;
    }
    // A nonzero result means the entry was accepted. The largest accepted case, 214748.3647, is
    // exactly the int32 maximum 2147483647 after scaling; 214749 would overflow and is refused.
    const int16_t r = parse_variable_value(&v, c.text);
    EXPECT_EQ(r != 0, c.changed);
    EXPECT_EQ(v.value, c.value);
    // An accepted entry marks the variable as having a value, even when it is 0. A refusal must
    // neither set nor clear the mark.
    EXPECT_EQ((v.flags & QCV_VALUE) != 0, c.had_value || c.changed);
  }
}

// ------------------------------------------------------------ output

TEST_F(quick_code, ValueTextsInInchAndMetric) {
  struct text_case {
    int32_t value;
    uint32_t flags;
    bool metric;
    const char* text;
  };
  // Inch values show up to four decimals and metric ones three, cut and not rounded: 12345 is
  // 1.2345 and prints as 1.234. Trailing zeros go but the point stays, as in 2. for 20000. N keeps
  // the whole part only, so 12.75 prints as 12 and -0.5 as 0 without a sign.
  const text_case cases[] = {
      {12500, 0, false, "1.25"},  {20000, 0, false, "2."},   {20000, QCV_N, false, "2"},
      {-5000, 0, false, "-0.5"},  {127500, QCV_N, false, "12"}, {12345, 0, true, "1.234"},
      {-5000, QCV_N, false, "0"}, {10005, 0, true, "1."},   {105000, 0, false, "10.5"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    set_metric(c.metric);
    qc_variable_rec v{};
    v.value = c.value;
    v.flags = c.flags | QCV_VALUE;
    char out[21];
    int32_t n = 0;
    ASSERT_EQ(format_variable_value(&v, out, int32_t(sizeof out), &n), 1);
    EXPECT_STREQ(out, c.text);
  }
  // The unit is a global setting and the last cases may leave it on metric, so it goes back to
  // inch here.
  set_metric(false);
  qc_variable_rec v{};
  v.value = 123456789;
  // The value 12345.6789 needs ten characters and the terminator. Four bytes are too few, and the
  // function answers 0.
  char small[4];
  int32_t n = 0;
  EXPECT_EQ(format_variable_value(&v, small, int32_t(sizeof small), &n), 0);
}

TEST_F(quick_code, BracketsCommentsAndM30) {
  struct line_case {
    const char* in;
    const char* out;
  };
  // The result is written as a number with its point, and a sign before the bracket joins in:
  // X-[2-5] is minus -3, so X3. comes out. Division by zero leaves the dividend, an empty bracket
  // counts as 0 and an unclosed one stays as text. The line that assigns #100 passes through
  // unchanged.
  const line_case brackets[] = {
      {"#100=[#101+1] ;", "#100=[#101+1] ;"}, {"X[1.5+2] ;", "X3.5 ;"},
      {"X[10/0] ;", "X10. ;"},                {"Z-[0.1*2] ;", "Z-0.2 ;"},
      {"X-[2-5] ;", "X3. ;"},                 {"X[2*3] Y[1/4] ;", "X6. Y0.25 ;"},
      {"X[-[1+1]*2] ;", "X-4. ;"},            {"X[ ] ;", "X0. ;"},
      {"X[1+2 ;", "X[1+2 ;"},
  };
  for (const line_case& c : brackets) {
    SCOPED_TRACE(c.in);
    char line[512];
    // The functions rewrite the line in its own buffer, so each case is copied from its literal
    // first.
    std::strcpy(line, c.in);
    evaluate_bracket_expressions(line, sizeof line);
    EXPECT_STREQ(line, c.out);
  }
  // Without an END COMMENT the closing bracket goes to the very end, behind the semicolon. The
  // keyword is matched in capitals only: in the last case the lower-case word stays, and the
  // COMMENT of END COMMENT is taken as an opening because none came before it.
  const line_case comments[] = {
      {"COMMENT FACE MILL END COMMENT ;", "( FACE MILL ) ;"},
      {"COMMENT FACE MILL ;", "( FACE MILL ;)"},
      {"G00 X1. ;", "G00 X1. ;"},
      {"comment END COMMENT ;", "comment END ( ;)"},
  };
  for (const line_case& c : comments) {
    SCOPED_TRACE(c.in);
    char line[512];
    std::strcpy(line, c.in);
    convert_comment_keywords(line, sizeof line);
    EXPECT_STREQ(line, c.out);
  }
  // Each M30 is overwritten by three blanks, in either case, so the length of the line does not
  // change. M300 contains the same three characters and keeps only its last 0, while M3 is
  // untouched.
  char m30[] = "M30 m30 M3 M300 ;";
  blank_m30(m30);
  EXPECT_STREQ(m30, "        M3    0 ;");
  // Multiplication and division come before addition and subtraction: 3 * 3 is 9, minus 4 / 2
  // leaves 7. An empty text evaluates to 0.
  EXPECT_FLOAT_EQ(evaluate_expression("[1+2]*3-4/2"), 7.0f);
  EXPECT_FLOAT_EQ(evaluate_expression(""), 0.0f);
}

TEST_F(quick_code, LongLinesStayInsideTheirBuffers) {
  // 100 and 300 characters: the work buffers hold the whole line (the
  // sanitizer build checks that nothing is written past them).
  for (const size_t length : {size_t(100), size_t(300), size_t(511)}) {
    SCOPED_TRACE(length);
    // Filled with six-character groups, then padded to the exact length: 100 is 16 groups and four
    // Y, 300 is 50 groups, and 511 is 85 groups and one Y, which with the terminator fills the 512
    // bytes completely.
    std::string text;
    while (text.size() + 6 <= length) text += "[1+1] ";
    while (text.size() < length) text += "Y";
    char line[512];
    // The extra byte copies the terminator along with the text.
    std::memcpy(line, text.data(), text.size() + 1);
    evaluate_bracket_expressions(line, sizeof line);
    EXPECT_LT(std::strlen(line), sizeof line);
    EXPECT_EQ(std::string(line).substr(0, 3), "2. ");
    // The keyword and its blank take eight characters, so this many are taken off the text to keep
    // the tested length the same.
    std::string commented = "COMMENT " + text.substr(0, length - 8);
    std::memcpy(line, commented.data(), commented.size() + 1);
    convert_comment_keywords(line, sizeof line);
    EXPECT_LT(std::strlen(line), sizeof line);
    EXPECT_EQ(line[0], '(');
  }
  // A line longer than the input line is dropped and reported, not cut.
  open(1, {});
  // The program text is kept from before the call, so the comparison also shows that no shortened
  // part of the line was stored.
  const std::string before = program_text();
  append_program_line(std::string(300, 'X').c_str());
  EXPECT_EQ(program_text(), before);
  EXPECT_EQ(std::string(message_line_text), "BAD CODE");
}

TEST_F(quick_code, SubstitutionOfVariables) {
  qc_template_rec t{};
  t.variable_count = 2;
  std::strcpy(t.variables[0].name, "XLEN");
  t.variables[0].value = 20000;
  t.variables[0].flags = QCV_VALUE;
  std::strcpy(t.variables[1].name, "FEED");
  t.variables[1].value = 105000;
  t.variables[1].flags = QCV_VALUE;
  struct sub_case {
    const char* in;
    const char* out;
    int32_t room;
    int16_t result;
  };
  // A # followed by a digit or a [ is a macro reference and stays; an unknown name becomes 0, and
  // a # with no name at all just disappears. Plain text that is too long is cut to the room less
  // the terminator, here seven of eight letters with result 0. A value that does not fit fails
  // with -1 and leaves the output empty.
  const sub_case cases[] = {
      {"G01 X#XLEN F#FEED ;", "G01 X2. F10.5 ;", 512, 0},
      {"#100=#101 #[1] ;", "#100=#101 #[1] ;", 512, 0},
      {"X#NOPE ;", "X0 ;", 512, 0},
      {"X#XLENGTH ;", "X0 ;", 512, 0},  // the name is the whole run
      {"#-1 ;", "-1 ;", 512, 0},
      {"X#XLEN", "", 3, -1},  // the value does not fit the room left
      {"ABCDEFGH", "ABCDEFG", 8, 0},
  };
  for (const sub_case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[512];
    // Starts at a value no output length can have, so the check below proves that the count was
    // written on failure as well.
    int32_t n = -1;
    EXPECT_EQ(substitute_variables(&t, c.in, out, c.room, &n), c.result);
    EXPECT_STREQ(out, c.out);
    EXPECT_EQ(n, int32_t(std::strlen(c.out)));
  }
}

// Shared by the output tests. It covers a labelled variable, an N value, a comment next to an
// expression, a macro line that must survive, an unknown name and an M30.
const lines_t output_template = a_template(
    "DRILL IT", {"(L [0,0] [10,10])"},
    {"(#XLEN)", "(L LENGTH)", "(#FEED)", "(#N)", "(N)", "(#DEPTH)"},
    {"(G01 X#XLEN F#FEED)", "(COMMENT DEPTH END COMMENT Z-[#DEPTH*2])", "(#100=[#101+1])", "(X#UNKNOWN)",
     "(S#N M30)"});

struct quick_code_output : quick_code {
  // Values are entered in the order of the parameter lines: XLEN, FEED, N, DEPTH. WRITE moves on
  // to the next variable each time, and the last one opens the output menu.
  void fill() {
    load(category("OUT", output_template));
    select_category(0);
    select_template(0, 0);
    ASSERT_EQ(qc.tpl.variable_count, 4);
    enter("2.");
    enter("10.5");
    enter("12.75");
    enter("0.1");
    ASSERT_EQ(last_entry_result, 1);
    ASSERT_EQ(qc.popup.kind, QC_OUTPUT);
  }
};

TEST_F(quick_code_output, IntoAnEmptyProgramKeepsM30) {
  fill();
  // Called directly, without the menu. The header lists every variable by its caption, hence
  // LENGTH for XLEN, and Z-[#DEPTH*2] turns first into Z-[0.1*2] and then into Z-0.2.
  write_template_output(&qc.tpl);
  EXPECT_EQ(program_text(),
            "O00001 ;\n"
            "(DRILL IT) ;\n"
            "(LENGTH = 2.) ;\n"
            "(FEED = 10.5) ;\n"
            "(N = 12) ;\n"
            "(DEPTH = 0.1) ;\n"
            "G01 X2. F10.5 ;\n"
            "( DEPTH ) Z-0.2 ;\n"
            "#100= [ #101 + 1 ] ;\n"
            "X0 ;\n"
            "S12 M30 ;\n"
            ";\n");  // the empty block stays behind the cursor, after the lines
}

TEST_F(quick_code_output, AddedToAProgramWithBlocksBlanksM30) {
  fill();
  // One block is enough to make the program count as not empty, and that alone decides between
  // keeping M30 and blanking it.
  ASSERT_EQ(add_program_line("G00 X0."), 0);
  edit(1);
  write_template_output(&qc.tpl);
  const std::string text = program_text();
  EXPECT_NE(text.find("S12 ;"), std::string::npos) << text;
  EXPECT_EQ(text.find("M30"), std::string::npos) << text;
}

TEST_F(quick_code_output, TheMenuDigitWritesIntoTheCurrentProgram) {
  fill();
  key(0);  // the menu is drawn
  EXPECT_TRUE(screen_shows("OUTPUT G-CODE"));
  EXPECT_TRUE(screen_shows("2) ADD TO CURRENT PROGRAM"));
  // The digit works without WRITE: the pass that finds it on the input line carries out the entry
  // and returns to the category list.
  type_input("2");
  key(0);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  EXPECT_NE(program_text().find("G01 X2. F10.5 ;"), std::string::npos);
}

TEST_F(quick_code_output, DigitTwoIsIgnoredWhileAFileIsTheFncProgram) {
  fill();
  key(0);
  // Makes the current program unavailable as a destination. The digit must still be taken off the
  // input line, but the menu stays open.
  fnc_active = 1;
  type_input("2");
  key(0);
  EXPECT_EQ(qc.popup.kind, QC_OUTPUT);
  EXPECT_EQ(input_line_length, 0);
  key(KDOWN);  // passes over the dimmed entry
  key(KWRITE);
  fnc_active = 0;
  // The cursor has skipped the second entry, so WRITE picks the one after it, whose destination is
  // MDI. The flag is cleared before the check because it is global and a failure would otherwise
  // leave it set.
  EXPECT_EQ(qc.popup.destination, MODE_MDI);
}

TEST_F(quick_code_output, OutputWhileEStoppedIsRefused) {
  load(category("OUT", output_template));
  select_category(0);
  select_template(0, 0);
  enter("2.");
  enter("10.5");
  enter("12.75");
  // The emergency stop is pressed only for the last entry. The value itself is still accepted with
  // result 1; what is refused is opening the output menu behind it.
  estop_pressed_word = -1;
  enter("0.1");
  estop_pressed_word = 0;
  EXPECT_EQ(last_entry_result, 1);
  EXPECT_NE(qc.popup.kind, QC_OUTPUT);
  EXPECT_EQ(std::string(message_line_text), "RESET E-STOP!");
}

// ------------------------------------------------------------ screens

TEST_F(quick_code, GridEmptyCellUndoAndCancel) {
  load(category("G", a_template("ONLY", {"(L [0,0] [1,1])"}, {"(#A)"}, {})));
  select_category(0);
  EXPECT_TRUE(screen_shows("ONLY"));
  // On the grid CANCEL is turned into UNDO and so goes back one step. On the category list it
  // passes through unchanged, as checked further down.
  EXPECT_EQ(filter_quick_code_cancel(KCANCEL), KUNDO);
  key(KPUP);  // one page: nothing redrawn
  EXPECT_EQ(qc.popup.redraw_request, 0);
  // With a single template every cell but the first is empty, so one step to the right is enough
  // to reach one.
  press(KRIGHT);
  EXPECT_TRUE(screen_shows("EMPTY"));
  key(KWRITE);  // an empty cell: back to the categories
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  EXPECT_EQ(filter_quick_code_cancel(KCANCEL), KCANCEL);
  select_category(0);
  select_template(0, 0);
  ASSERT_EQ(qc.step, QC_PARAMETER_ENTRY);
  EXPECT_TRUE(screen_shows("A = ?"));
  key(KUP);  // at the first variable nothing happens
  EXPECT_EQ(last_entry_result, 0);
  enter("");  // an empty line gives 0 to a variable without value
  EXPECT_EQ(variable("A")->value, 0);
  EXPECT_EQ(last_entry_result, 1);
}

TEST_F(quick_code, LoseAllDataAnswersNAndY) {
  // Two variables, so that entering the first leaves the template unfinished and there is data to
  // lose.
  load(category("L", a_template("KEEP", {"(L [0,0] [1,1])"}, {"(#A)", "(#B)"}, {})));
  select_category(0);
  select_template(0, 0);
  enter("1.5");
  // N has to come first: it keeps the screen and the value, so the same question can be asked
  // again for Y, which leaves the screen.
  for (const int16_t answer : {int16_t('N'), int16_t('Y')}) {
    SCOPED_TRACE(char(answer));
    // The answer is queued before UNDO is pressed, because the question waits for a key within
    // that pass and would find none otherwise.
    post_key(answer, 0);
    key(KUNDO);  // the question waits for the answer
    EXPECT_TRUE(screen_shows("Warning."));
    EXPECT_EQ(lose_data_question.state, answer);
    key(0);  // the next pass acts on it
    if (answer == 'N') {
      EXPECT_EQ(qc.step, QC_PARAMETER_ENTRY);
      EXPECT_EQ(variable("A")->value, 15000);
      EXPECT_TRUE(screen_shows("A = 1.5"));
    } else {
      EXPECT_EQ(qc.step, QC_TEMPLATE_GRID);
    }
    // The cursor mark must be gone after either answer, not only when the screen is left.
    EXPECT_EQ(current_cursor_mark, nullptr);
  }
}

TEST_F(quick_code, NotFoundPageTemplateListAndHelp) {
  open(1, {});
  // No template program was stored in this test, so the opening pass ends on the not-found page.
  quick_code_step(1);
  EXPECT_EQ(qc.step, QC_NOT_FOUND);
  EXPECT_TRUE(screen_shows("TEMPLATE NOT FOUND!"));
  EXPECT_TRUE(screen_shows("HELP MESSAGE"));
  key(KFUN1);  // no help over the not-found page
  EXPECT_EQ(qc.step, QC_NOT_FOUND);
  key(KFUN2);
  key(0);
  EXPECT_TRUE(screen_shows("SELECT TEMPLATE"));
  // The asterisk stands in front of the active program, the one that cannot be chosen here.
  EXPECT_TRUE(screen_shows("*O00001"));
  key(KUNDO);
  key(0);
  EXPECT_EQ(qc.step, QC_NOT_FOUND);
  EXPECT_TRUE(screen_shows("TEMPLATE NOT FOUND!"));
  // the active program cannot be the template program; another one loads
  ASSERT_EQ(store_program(42, category("OTHER", {})), 0);
  // Storing O42 selected it, so O1 is made the active program again; otherwise O42 itself would be
  // refused as in use.
  edit(1);
  key(KFUN2);
  key(0);
  qc_popup_rec& p = qc.popup;
  // The list cursor is a program index, so find_program gives the position directly without arrow
  // keys.
  popup_box.cursor = int16_t(find_program(1));
  key(KWRITE);
  EXPECT_TRUE(screen_shows("PROGRAM IN USE"));
  popup_box.cursor = int16_t(find_program(42));
  key(KWRITE);
  // WRITE only leaves a request. The new program is read in the next pass, which is why the number
  // and the categories are checked after it.
  EXPECT_EQ(p.reload_request, -1);
  key(0);
  EXPECT_EQ(quick_code_program_number, 42);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  EXPECT_STREQ(qc.categories.names[0], "OTHER");
  // help from the category list and back
  key(KFUN1);
  key(0);
  EXPECT_TRUE(screen_shows("HELP"));
  EXPECT_TRUE(screen_shows("UNDO        = Backup One Step"));
  key(KUNDO);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
}

// ------------------------------------------------------------ drawing

struct point_set {
  // Holds each point once, while calls counts every report, so that a repeated point still shows
  // up in the number of steps.
  std::set<std::pair<int32_t, int32_t>> points;
  int32_t calls = 0;
  // A static function with a data pointer, since step_arc takes a plain callback; the pointer
  // leads back to the collecting object.
  static void add(int32_t x, int32_t y, void* data) {
    auto* self = static_cast<point_set*>(data);
    self->points.insert({x, y});
    ++self->calls;
  }
};

TEST(quick_code_arcs, ClockwiseHalfCircleAndTooSmallRadius) {
  qc_stroke_rec s;
  init_arc_stroke(&s, 0, 0, 100, 0, 50, 1, 0);
  EXPECT_EQ(s.cx, 50);
  EXPECT_EQ(s.cy, 0);
  // Half the circumference is pi * 50, about 157.08, cut to 157. The rasteriser makes one step per
  // unit of this length.
  EXPECT_EQ(diagram_arc_length(&s), 157);
  point_set p;
  step_arc(&s, point_set::add, &p);
  EXPECT_EQ(p.calls, 157);
  int32_t above = 0;
  for (const auto& [x, y] : p.points) {
    EXPECT_GE(y, 0);  // the upper half (y up)
    // Points are rounded to whole coordinates, so their distance from the centre may differ from
    // the radius by a little more than one unit.
    EXPECT_NEAR(std::hypot(x - 50.0, double(y)), 50.0, 1.5);
    if (y > 0) ++above;
  }
  EXPECT_GT(above, 140);
  EXPECT_TRUE(p.points.count({50, 50}));
  // A radius of 40 cannot reach across a chord of 100, so the centre is put on its midpoint, as
  // for an arc read from a program.
  init_arc_stroke(&s, 0, 0, 100, 0, 40, 1, 0);
  EXPECT_EQ(s.cx, 50);
  EXPECT_EQ(s.cy, 0);
  // counter-clockwise: the lower half
  init_arc_stroke(&s, 0, 0, 100, 0, 50, 2, 0);
  point_set q;
  step_arc(&s, point_set::add, &q);
  EXPECT_EQ(q.calls, 157);
  for (const auto& [x, y] : q.points) EXPECT_LE(y, 0);
}

struct quick_code_pixels : quick_code {
  uint8_t background = 0;
  void SetUp() override {
    quick_code::SetUp();
    // Sampled after the setup and before anything is drawn; extent counts every pixel that differs
    // from it as drawn.
    background = get_pixel(300, 300);
  }
  // Columns and rows with a drawn pixel inside the box around (cx, cy).
  void extent(int cx, int cy, int half, int* width, int* height, int* count) {
    // The start values lie outside the screen, so a box without drawn pixels leaves the maximum at
    // -1 and gives width and height 0. Both edges count, hence the + 1 in the size.
    int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1;
    *count = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x)
        if (get_pixel(int16_t(x), int16_t(y)) != background) {
          ++*count;
          min_x = std::min(min_x, x), max_x = std::max(max_x, x);
          min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    *width = max_x < 0 ? 0 : max_x - min_x + 1;
    *height = max_y < 0 ? 0 : max_y - min_y + 1;
  }
};

TEST_F(quick_code_pixels, DatumSymbolIs21PixelsAtAnyScale) {
  int cx = 100;
  for (const int32_t scale : {1, 7, 40}) {
    SCOPED_TRACE(scale);
    view_rec v{};
    // The first four values are the screen rectangle as top, left, bottom, right, the other four
    // the diagram's own. The diagram side grows with the scale and has y pointing up, so the same
    // pixel area covers more units each time.
    set_view_rects(&v, 0, 0, 200, 500, 200 * scale, 0, 0, 500 * scale);
    int16_t mx, my;
    view_to_screen(&v, (cx - 0) * scale, 100 * scale, &mx, &my);
    // The centre is already in screen coordinates, so the size of the symbol does not depend on
    // the scale.
    draw_datum_symbol(&v, mx, my);
    int w = 0, h = 0, n = 0;
    extent(mx, my, 30, &w, &h, &n);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 21);
    // The next symbol goes 120 pixels to the right, well clear of the box of 30 on each side that
    // extent searches.
    cx += 120;
  }
}

TEST_F(quick_code_pixels, ZeroLengthArrowDrawsNoHead) {
  view_rec v{};
  set_view_rects(&v, 0, 0, 200, 200, 0, 0, 200, 200);
  // Start and end coincide, so there is no direction to lay the barbs along; at most the single
  // point may appear.
  draw_arrow(&v, 100, 100, 100, 100);
  int w = 0, h = 0, n = 0;
  extent(100, 100, 20, &w, &h, &n);
  EXPECT_LE(n, 1);
  draw_arrow(&v, 300, 100, 340, 100);  // a real arrow gets its two barbs
  extent(340, 100, 8, &w, &h, &n);
  // The shaft alone is a flat line; the height around its tip can only come from the barbs.
  EXPECT_GE(h, 7);
}

TEST_F(quick_code_pixels, EmptyDiagramAndEmptyCellDrawWithoutFault) {
  load(category("E", {"(TEMPLATE)", "(NAME BLANK)", "(DIAGRAM)", "(END DIAGRAM)", "(END TEMPLATE)"}));
  select_category(0);
  select_template(0, 0);
  EXPECT_EQ(qc.step, QC_PARAMETER_ENTRY);
  view_rec v{};
  set_view_rects(&v, 10, 10, 110, 110, 10, 10, 110, 110);
  draw_empty_cell(&v);
  int w = 0, h = 0, n = 0;
  // The box runs from 11 to 109 and so stays just inside the view, leaving its edges out of the
  // count.
  extent(60, 60, 49, &w, &h, &n);
  EXPECT_GT(n, 20);  // the cleared inside and the cross over the middle third
}

TEST_F(quick_code, GridCellsSplitTheView) {
  view_rec v{};
  set_view_rects(&v, 24, 3, 352, 451, 24, 3, 352, 451);
  int16_t top, left, bottom, right;
  get_grid_cell(&v, 0, 0, &top, &left, &bottom, &right);
  EXPECT_EQ(left, 4);
  // The view is 448 pixels wide with a border of one on each side, leaving 446. A third of that is
  // 148, so the first column ends at 152.
  EXPECT_EQ(right, 3 + 446 / 3 + 1);
  EXPECT_EQ(top, 25);
  get_grid_cell(&v, 2, 2, &top, &left, &bottom, &right);
  // The last cell reaches the full inside width and height although 446 and 326 do not divide by
  // three, so no strip is left over at the right or the bottom.
  EXPECT_EQ(right, 3 + 446 + 1);
  EXPECT_EQ(bottom, 24 + 326 + 1);
}

// ------------------------------------------------------------ the game

struct quick_code_game : quick_code {
  // Goes through the help page, where typing the game's word and WRITE opens the game, then
  // answers the question for the mark. The lower-case x is accepted as X. It ends with the player
  // to move.
  void start() {
    load(category("G", {}));
    key(KFUN1);
    key(0);
    char word[8];
    quick_code_game_word(0, word);
    type_input(word);
    key(KWRITE);
    ASSERT_EQ(qc.step, QC_GAME);
    EXPECT_TRUE(screen_shows("TicTacToe"));
    EXPECT_TRUE(screen_shows("Would you like to be \"X\" or \"O\"?"));
    type_input("x");
    key(0);
    EXPECT_TRUE(screen_shows("You entered: X"));
    key(0);  // "Select your square."
  }
  // Squares are numbered 1 to 9 row by row from the top left. The digit is taken in one pass
  // without WRITE.
  void play(const char* square) {
    type_input(square);
    key(0);
  }
  void control_moves() {
    game_sub_state = 12;  // the control's turn without the 1.6 s wait
    key(0);
  }
};

TEST_F(quick_code_game, TakenSquareAndBlockingTheTwoInARow) {
  start();
  play("5");
  // A player's mark is stored as 5 and the control's as 1. Rows and columns count from 1, so
  // square 5 is [2][2].
  EXPECT_EQ(game_sums[2][2], 5);
  EXPECT_EQ(game_sub_state, 11);
  control_moves();
  key(0);
  play("5");
  EXPECT_TRUE(screen_shows("Taken! Try again."));
  // Input that is ignored is still cleared from the line, so the next digit is not appended to it.
  play("12");  // not one digit: ignored
  EXPECT_EQ(input_line_length, 0);
  // the control answers the player's two in a row
  int32_t free_square = 0;
  for (int n = 1; n <= 9 && !free_square; ++n)
    if (n != 5 && game_sums[(n + 2) / 3][(n - 1) % 3 + 1] == 0 && game_sums[(10 - n + 2) / 3][(10 - n - 1) % 3 + 1] == 0)
      free_square = n;
  // The search wants a square that is free together with its opposite, 10 - n. With the centre
  // already taken the two marks then form a line that lacks only the opposite square; for 7 at
  // [3][1] that is 3 at [1][3].
  ASSERT_NE(free_square, 0);
  play(std::to_string(free_square).c_str());
  control_moves();
  const int32_t opposite = 10 - free_square;
  EXPECT_EQ(game_sums[(opposite + 2) / 3][(opposite - 1) % 3 + 1], 1);
}

TEST_F(quick_code_game, ControlBlocksEveryLineKind) {
  struct block_case {
    int32_t a_row, a_col, b_row, b_col;  // the player's two marks
    int32_t row, col;                    // the square the control must take
  };
  // A row, a column, both diagonals, and a column whose gap is at the top and not at the end.
  const block_case cases[] = {
      {1, 1, 1, 2, 1, 3}, {1, 1, 2, 1, 3, 1}, {1, 1, 2, 2, 3, 3}, {1, 3, 2, 2, 3, 1}, {2, 3, 3, 3, 1, 3},
  };
  for (const block_case& c : cases) {
    start_game();
    // The board is emptied by hand so that only the marks placed below count; the third argument
    // of place_mark is 0 for the player and 1 for the control.
    std::memset(game_sums, 0, sizeof game_sums);
    place_mark(c.a_row, c.a_col, 0);
    place_mark(c.b_row, c.b_col, 0);
    EXPECT_EQ(choose_computer_square(), 0);
    EXPECT_EQ(game_sums[c.row][c.col], 1) << c.row << "," << c.col;
  }
  // its own two in a row comes first and wins
  start_game();
  std::memset(game_sums, 0, sizeof game_sums);
  place_mark(1, 1, 0);
  place_mark(1, 2, 0);
  place_mark(3, 1, 1);
  place_mark(3, 2, 1);
  // The player threatens [1][3] while the control can finish row 3. The result 1 reports the win;
  // blocking gives 0.
  EXPECT_EQ(choose_computer_square(), 1);
  EXPECT_EQ(game_sums[3][3], 1);
}

TEST_F(quick_code_game, NineMarksGiveACatsGameThenYRestartsAndNCloses) {
  start();
  // X O X / X O O / O X _ : the player's ninth mark completes no line
  for (const auto& [row, column, who] : {std::tuple{1, 1, 0}, {1, 2, 1}, {1, 3, 0}, {2, 1, 0}, {2, 2, 1},
                                         {2, 3, 1}, {3, 1, 1}, {3, 2, 0}})
    place_mark(row, column, who);
  // The marks were placed directly, so the move counter is set to match the eight of them. The
  // next move is then the ninth, which ends the game as a draw.
  game_moves = 8;
  play("9");
  EXPECT_EQ(game_moves, 9);
  EXPECT_EQ(game_state, 4);
  key(0);
  EXPECT_TRUE(screen_shows("CATS GAME!"));
  key(0);
  EXPECT_TRUE(screen_shows("Would you like to play again? (Y/N)"));
  type_input("y");
  key(0);
  // One pass takes the Y and the next draws the opening question on a cleared board.
  key(0);
  EXPECT_EQ(game_moves, 0);
  EXPECT_TRUE(screen_shows("Would you like to be"));
  EXPECT_EQ(game_sums[2][2], 0);
  // Jumps straight to the question about another game, so that N can be tested without playing a
  // second one.
  game_state = 8;
  type_input("n");
  key(0);
  EXPECT_NE(qc.step, QC_GAME);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  EXPECT_FALSE(screen_shows("TicTacToe"));
}

TEST_F(quick_code_game, CreditWordAndCancel) {
  load(category("G", {}));
  key(KFUN1);
  key(0);
  char word[8], credit[32];
  quick_code_game_word(1, word);
  quick_code_game_word(2, credit);
  EXPECT_EQ(std::strlen(word), 3u);
  EXPECT_LE(std::strlen(credit), 29u);
  type_input(word);
  key(KWRITE);
  // This word only shows a text and leaves the help page open, so the game's own word can be typed
  // right after it.
  EXPECT_TRUE(screen_shows(credit));
  EXPECT_EQ(qc.step, QC_HELP);
  quick_code_game_word(0, word);
  type_input(word);
  key(KWRITE);
  ASSERT_EQ(qc.step, QC_GAME);
  // Within the game CANCEL leaves at once for the category list, without asking.
  key(KCANCEL);
  EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
  EXPECT_FALSE(screen_shows("TicTacToe"));
}

}  // namespace

namespace {

// The built-in template program of this configuration: stored at the first
// start, every category and template reads without a fault message, and each
// template writes its lines with every value entered.
TEST_F(quick_code, BuiltInTemplateProgramReadsAndWritesEveryTemplate) {
  ASSERT_GE(load_builtin_programs(), 1);
  ASSERT_GT(find_program(9997), 0);
  open(1, {});
  quick_code_step(1);
  ASSERT_EQ(qc.step, QC_CATEGORY_LIST);
  ASSERT_GE(qc.categories.count, 2);
  std::set<int32_t> kinds;
  uint32_t flags = 0;
  for (int32_t c = 0; c < qc.categories.count; ++c) {
    SCOPED_TRACE(qc.categories.names[c]);
    select_category(c);
    ASSERT_EQ(qc.step, QC_TEMPLATE_GRID);
    ASSERT_GE(qc.templates.count, 1);
    for (int32_t t = 0; t < qc.templates.count; ++t) {
      SCOPED_TRACE(qc.templates.entries[t].name);
      // Cleared for each template, so that a message found below belongs to this one and not to an
      // earlier step.
      message_line_text[0] = 0;
      select_template(t % 3, t / 3);
      ASSERT_EQ(qc.step, QC_PARAMETER_ENTRY);
      EXPECT_STREQ(message_line_text, "");
      // every item of the diagram
      qc_diagram_rec d = qc.tpl.diagram;
      *d.position = d.first;
      qc_stroke_rec s{};
      qc_label_rec l{};
      qc_point_rec p{};
      // Reads to the end of the diagram. The record is a copy, but its position pointer is shared
      // with qc.tpl, so it was set back to the first item beforehand. Strokes are stored as ten
      // times their kind plus the stroke kind, which keeps lines and arcs apart as 11 and 12.
      for (int32_t k; (k = read_diagram_item(&d, &s, &l, &p)) != QCD_END;) kinds.insert(k == QCD_STROKE ? k * 10 + s.kind : k);
      for (int32_t i = 0; i < qc.tpl.variable_count; ++i) flags |= qc.tpl.variables[i].flags;
      const std::string before = program_text();
      for (int32_t i = 0; i < qc.tpl.variable_count; ++i) enter("1.25");
      // A template without variables still needs one WRITE on the entry screen to open the output
      // menu.
      if (qc.tpl.variable_count == 0) enter("");
      ASSERT_EQ(qc.popup.kind, QC_OUTPUT);
      key(0);
      type_input("2");
      key(0);
      EXPECT_EQ(qc.step, QC_CATEGORY_LIST);
      const std::string after = program_text();
      // More than 40 new characters means that real lines were written. No # and no [ may remain
      // either, so every variable was known and every expression was worked out.
      EXPECT_GT(after.size(), before.size() + 40);
      EXPECT_EQ(after.find('#'), std::string::npos) << after;
      EXPECT_EQ(after.find('['), std::string::npos) << after;
      EXPECT_STREQ(message_line_text, "") << after;
      edit(1);
      // Writing returned to the category list, so the grid is opened again for the next template.
      select_category(c);
    }
    key(KUNDO);
  }
  const std::set<int32_t> all{11, 12, QCD_ZIGZAG, QCD_LABEL, QCD_DATUM, QCD_ARROW, QCD_CIRCLE};
  // Taken together the built-in templates must use every item kind that can be drawn and, below,
  // every variable flag, so nothing the reader supports goes untried here.
  EXPECT_EQ(kinds, all);
  EXPECT_EQ(flags & (QCV_F | QCV_TH | QCV_T | QCV_O | QCV_N | QCV_POSITION),
            QCV_F | QCV_TH | QCV_T | QCV_O | QCV_N | QCV_POSITION);
}

}  // namespace
