// The IRREGULAR pocket and its shape selector: golden generator outputs in
// inch and metric (start hole and G150 block at element 0 of the shape, the
// I and J forms, G41/G42, both tools 0, DRILL PECK 0, the square of shape 1,
// an empty shape, a rounded corner the same before and after a restart),
// the refusals (SHAPE NUMBER 0 and 11, a corner larger than its line), the
// defaults of every entry, and the selector's keys and preview.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "conversational/template_generators.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/setting_numbers.h"
#include "offsets/offset_tables.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

using lines = std::vector<std::string>;

// Indexes into the array that v() returns. Each number has to match the template's own field
// order; a wrong one would still compile and silently set another field. Index 4 has no name
// because no test here uses it.
enum : int16_t {
  CENTER_DRILL = 0, DRILL_PECK = 1, END_MILL = 2, WORK_OFFSET = 3, CUTTER_COMP = 5, R_PLANE = 6, Z_START = 7,
  Z_DIMENSION = 8, INC_DEPTH = 9, ROUGH_DIR = 10, FINISH = 11, STEPOVER = 12, SHAPE_NUMBER = 13
};

// Takes the tool number as an operator counts it, from 1, and stores at tool - 1, so tool 0 must
// not be passed. Feeds are scaled like lengths: in inch, 60000 is written as F6.0000.
void give_tool(int16_t tool, int16_t type, int32_t rpm, int32_t feed) {
  tool_types[tool - 1] = type;
  tool_spindle_speeds[tool - 1] = rpm;
  tool_feed_rates[tool - 1] = feed;
}

// An empty result means check refused the pocket, with the reason left in message_line_text. The
// lines are copied out because the static buffer is reused by the next call.
lines generate() {
  static char out[template_lines_max][template_line_size];
  lines result;
  if (irregular_pocket_template.check() != 0) return result;
  const int16_t n = irregular_pocket_template.format_lines(out, template_lines_max);
  for (int16_t i = 0; i < n; ++i) result.emplace_back(out[i]);
  return result;
}

struct irregular_pocket : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_conversational_page_words();
    reset_shape_table_words();
    reset_shape_creator_view_words();
    reset_shape_store_words();
    reset_shape_creator_words();
    current_page = PAGE_CONVERSATIONAL;
    // Clears every tool before tools 1 and 4 are set up, so no speed or feed from another test can
    // show up in the golden lines.
    for (int i = 0; i < offset_tool_count; ++i) give_tool(int16_t(i + 1), 0, 0, 0);
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
    set_setting(SETTING_DIMENSIONING, 0);
    give_tool(1, TOOL_TYPE_CENTER_DRILL, 1500, 60000);
    give_tool(4, TOOL_TYPE_END_MILL, 2000, 100000);
    setup_irregular_pocket_fields();
    reset_shape_names();
    message_line_text[0] = 0;
    hide_conv_message();
  }
  void TearDown() override { set_setting(SETTING_DIMENSIONING, 0); }

  static int32_t* v() { return irregular_pocket_values(); }
  // Writes just the slots given, in the order type, X, Y, arc radius, and leaves the rest of the
  // row as it was. Shape and element both count from 0, so shape 3 on the screen is index 2.
  static void set_element(int16_t shape, int16_t e, std::vector<int32_t> f) {
    for (size_t i = 0; i < f.size(); ++i) shape_table[shape][e * shape_row_size + i] = f[i];
  }
  // Writes the number as the screen shows it: name(2) stores a 3. The selector treats a shape with
  // such a name as stored even if no elements were set.
  static void name(int16_t shape) { std::snprintf(shape_names[shape], shape_name_size, "   %d  ", shape + 1); }
  // Shape 3: a 2 x 1 rectangle from (1, 0.5), inch units.
  static void shape_3() {
    // Element 0 with type -1 is the start point. The generator uses it for the start hole, for the
    // G150 position and for the first G01 of the sub-program.
    set_element(2, 0, {-1, 10000, 5000});
    set_element(2, 1, {1, 30000, 5000});
    set_element(2, 2, {1, 30000, 15000});
    set_element(2, 3, {0, 10000, 15000});  // type 0 writes as a line
    set_element(2, 4, {1, 10000, 5000});
    name(2);
  }
  // The example of the inch pocket: R 0.1, top 0, 0.5 deep, 0.1 a pass.
  static void example_fields() {
    // The lengths are in 1/10000 in, so 2500 of stepover becomes I0.2500 and 100 of finish becomes
    // K0.0100. DRILL PECK is left at its set-up value of 0.
    v()[CENTER_DRILL] = 1;
    v()[END_MILL] = 4;
    v()[R_PLANE] = 1000;
    v()[Z_DIMENSION] = 5000;
    v()[INC_DEPTH] = 1000;
    v()[STEPOVER] = 2500;
    v()[FINISH] = 100;
    irregular_pocket_shape_number = 3;
  }
};

// The N number is 80000 plus the shape number and must equal the P word of the G150 block, which
// calls this sub-program.
const lines shape_3_sub = {";(G150 POCKET ROUTINE SUB-PROGRAM) ;N80003",
                           "G01 X1.0000 Y0.5000;",
                           "G1 X3.0000 Y0.5000;",
                           "G1 X3.0000 Y1.5000;",
                           "G1 X1.0000 Y1.5000;",
                           "G1 X1.0000 Y0.5000;",
                           "M99"};

// Takes the first list by value so it can append to its own copy; shape_3_sub stays unchanged for
// the other tests.
lines joined(lines a, const lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With DRILL PECK 0 the hole is drilled in one peck as deep as the whole travel: 0.5000 deep plus
// 0.1000 of R plane gives Q0.6000. The Q0.1000 of the G150 block is the depth of each pass.
TEST_F(irregular_pocket, ShapeThreeInInchWithStartHoleAndIForm) {
  example_fields();
  shape_3();
  EXPECT_EQ(generate(),
            joined({"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;",
                    "; (DRILL START FOR POCKET);T1 M06; G00 G54 G90 X1.0000 Y0.5000 S1500 M03; G43 H1 Z0.1000 M08; "
                    "G83 G98 Z-0.5000 X1.0000 Y0.5000 R0.1000 Q0.6000 F6.0000; G80 M09; G00 G53 Z0.;",
                    ";(G150 POCKET ROUNTINE);T4 M06; G00 G54 G90 X1.0000 Y0.5000 S2000 M03; G43 H4 Z0.1000 M08; "
                    "G150 X1.0000 Y0.5000 Z-0.5000 G41 I0.2500 K0.0100 Q0.1000 R0.1000 P80003 D4 F10.0000; "
                    "G40 X1.0000 Y0.5000; G00 G53 Z0.;",
                    "M30;"},
                   shape_3_sub));
}

TEST_F(irregular_pocket, MetricJFormKeepsFourDecimalsAndEndsInM01) {
  set_setting(SETTING_DIMENSIONING, 1);
  example_fields();
  // Without a center drill the drilling line is dropped entirely, so the G150 line moves from
  // index 2 to index 1.
  v()[CENTER_DRILL] = 0;
  v()[R_PLANE] = 2540;
  // The bottom is measured from this start height: -1.000 less 12.700 gives Z-13.700.
  v()[Z_START] = -1000;
  v()[Z_DIMENSION] = -12700;  // the depth goes by its magnitude: one minus
  // With no depth for each pass, Q covers the full travel: 13.700 + 2.540 = 16.240.
  v()[INC_DEPTH] = 0;          // one pass: |ZB| + R
  v()[STEPOVER] = 6350;
  v()[FINISH] = 250;
  v()[ROUGH_DIR] = 2;
  v()[CUTTER_COMP] = 2;
  set_element(2, 0, {-1, 25400, 12700});
  // Type 2 writes a G2, and the fourth value is its radius. The end points are 50.8 mm apart,
  // twice the 25.4 radius, so the move is a half circle.
  set_element(2, 1, {2, 76200, 12700, 25400});
  name(2);
  EXPECT_EQ(generate(),
            (lines{"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;",
                   ";(G150 POCKET ROUNTINE);T4 M06; G00 G54 G90 X25.400 Y12.700 S2000 M03; G43 H4 Z2.540 M08; "
                   "G150 X25.400 Y12.700 Z-13.700 G42 J6.3500 K0.250 Q16.240 R2.540 P80003 D4 F100.000; "
                   "G40 X25.400 Y12.700; G00 G53 Z0.;M01;",
                   "M30;", ";(G150 POCKET ROUTINE SUB-PROGRAM) ;N80003", "G01 X25.400 Y12.700;",
                   "G2 X76.200 Y12.700 R25.400;", "M99"}));
  v()[ROUGH_DIR] = 0;  // every value but 2 gives the I form, in the unit's decimals
  const lines i_form = generate();
  ASSERT_GE(i_form.size(), 2u);
  EXPECT_NE(i_form[1].find(" G42 I6.350 K0.250 "), std::string::npos) << i_form[1];
}

// The set-up leaves both tools at 0. The drilling and milling lines then vanish, but the shape is
// still written after M30.
TEST_F(irregular_pocket, BothToolsZeroWriteTitleM30AndTheSubProgram) {
  irregular_pocket_shape_number = 3;
  shape_3();
  EXPECT_EQ(generate(), joined({"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;", "M30;"}, shape_3_sub));
}

TEST_F(irregular_pocket, CutterCompAndRoughCutDirTable) {
  example_fields();
  shape_3();
  struct row {
    int32_t comp, dir;
    const char* words;
  };
  // The compensation word is 40 plus the stored value, which is why 3 comes out as G43. Only
  // direction 2 selects J; 0, 1 and 7 all fall to I.
  for (const row& r : {row{1, 1, " G41 I0.2500 "}, row{2, 1, " G42 I0.2500 "}, row{2, 2, " G42 J0.2500 "},
                       row{1, 0, " G41 I0.2500 "}, row{1, 7, " G41 I0.2500 "}, row{3, 2, " G43 J0.2500 "}}) {
    v()[CUTTER_COMP] = r.comp;
    v()[ROUGH_DIR] = r.dir;
    const lines out = generate();
    ASSERT_GE(out.size(), 3u);
    EXPECT_NE(out[2].find(r.words), std::string::npos) << r.comp << " " << r.dir << ": " << out[2];
  }
}

TEST_F(irregular_pocket, TheSquareOfShapeOneAndAnEmptyShape) {
  irregular_pocket_shape_number = 1;
  set_element(0, 0, {-1, 0, 0});
  set_element(0, 1, {1, 20000, 0});
  set_element(0, 2, {1, 20000, 10000});
  set_element(0, 3, {1, 0, 10000});
  set_element(0, 4, {1, 0, 0});
  name(0);
  EXPECT_EQ(generate(), (lines{"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;", "M30;",
                               ";(G150 POCKET ROUTINE SUB-PROGRAM) ;N80001", "G01 X0.0000 Y0.0000;",
                               "G1 X2.0000 Y0.0000;", "G1 X2.0000 Y1.0000;", "G1 X0.0000 Y1.0000;",
                               "G1 X0.0000 Y0.0000;", "M99"}));
  // Shape 5 has no elements, so its sub-program holds just the start point at zero and M99, and it
  // is not refused.
  irregular_pocket_shape_number = 5;  // cleared on the first set-up
  EXPECT_EQ(generate(), (lines{"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;", "M30;",
                               ";(G150 POCKET ROUTINE SUB-PROGRAM) ;N80005", "G01 X0.0000 Y0.0000;", "M99"}));
}

TEST_F(irregular_pocket, ShapeNumberOutsideOneToTenIsRefused) {
  example_fields();
  for (int32_t n : {0, 11, -1}) {
    irregular_pocket_shape_number = n;
    // Cleared for each number, so that a message left by the previous refusal cannot satisfy the
    // check.
    message_line_text[0] = 0;
    EXPECT_TRUE(generate().empty()) << n;
    EXPECT_EQ(std::string(message_line_text), "INVALID NUMBER") << n;
  }
}

// The 1 x 1 square of the key script, its corner at (1, 0) rounded 0.25.
void rounded_square() {
  for (int16_t e = 0; e < 5; ++e) shape_table[0][e * shape_row_size + SHAPE_CORNER_SLOT] = 0;
  shape_table[0][0 * shape_row_size + SHAPE_TYPE] = -1;
  const int32_t rows[5][6] = {{-1, 0, 0, 0, 0, 0},
                              {1, 10000, 0, 0, 0, 2500},
                              {1, 10000, 10000, 0, 0, 0},
                              {1, 0, 10000, 0, 0, 0},
                              {1, 0, 0, 0, 0, 0}};
  for (int16_t e = 0; e < 5; ++e)
    for (int f = 0; f < 6; ++f) shape_table[0][e * shape_row_size + f] = rows[e][f];
  // Marks the corner at the end of element 1, after the loop above has cleared the marks of all
  // five elements. The radius 2500 shortens the line along X from 1.0000 to 0.7500, and the arc
  // ends 0.25 up the next side, at (1.0000, 0.2500).
  shape_table[0][1 * shape_row_size + SHAPE_CORNER_SLOT] = 2;
}

const lines rounded_sub = {";(G150 POCKET ROUTINE SUB-PROGRAM) ;N80001",
                           "G01 X0.0000 Y0.0000;",
                           "G1 X0.7500 Y0.0000;",
                           "G3 X1.0000 Y0.2500 R0.2500;",
                           "G1 X1.0000 Y1.0000;",
                           "G1 X0.0000 Y1.0000;",
                           "G1 X0.0000 Y0.0000;",
                           "M99"};

// The same expected lines are compared before and after the reload, so the corner has to survive
// being written to the shape program and read back, not just remain in memory.
TEST_F(irregular_pocket, ARoundedCornerWritesTheSameMovesAfterARestart) {
  open(1234, {"G00 X1."});
  irregular_pocket_shape_number = 1;
  rounded_square();
  name(0);
  EXPECT_EQ(generate(), joined({"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;", "M30;"}, rounded_sub));
  write_shape_program();
  // A restart: the tables and the corner entries gone, the shapes read back.
  reset_shape_table_words();
  // The order matters: tables and creator words are wiped first, then the fields and names are set
  // up empty, and the stored shapes are read in last so that nothing clears them again.
  reset_shape_creator_words();
  setup_irregular_pocket_fields();
  reset_shape_names();
  read_shape_program();
  irregular_pocket_shape_number = 1;
  EXPECT_EQ(generate(), joined({"; (IRREGULAR POCKET); G00 G17 G40 G49 G80 G90;", "M30;"}, rounded_sub));
}

TEST_F(irregular_pocket, CornerFormsAndACornerTooLargeForItsLine) {
  irregular_pocket_shape_number = 1;
  rounded_square();
  name(0);
  // A chamfer with a rounding: the chamfer, as the creator draws it.
  shape_table[0][1 * shape_row_size + SHAPE_CHAMFER] = 2500;
  // Indexes 0 to 3 are the title, M30, the sub-program header and the start point. Element 1 is
  // therefore at index 4 and its corner move at index 5.
  lines out = generate();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[4], "G1 X0.7500 Y0.0000;");
  EXPECT_EQ(out[5], "G1 X1.0000 Y0.2500;");
  // A cornered arc keeps its radius on move A; the arc before a line rounds into it.
  shape_table[0][1 * shape_row_size + SHAPE_CHAMFER] = 0;
  shape_table[0][1 * shape_row_size + SHAPE_TYPE] = SHAPE_CCW;
  // Two radii are now in play: the arc itself must keep R1.0000, while the corner move after it
  // takes the R0.2500 of the rounding.
  shape_table[0][1 * shape_row_size + SHAPE_ARC_RADIUS] = 10000;
  out = generate();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[4].rfind("G3 X", 0), 0u) << out[4];
  EXPECT_NE(out[4].find(" R1.0000;"), std::string::npos) << out[4];
  EXPECT_NE(out[5].find(" R0.2500;"), std::string::npos) << out[5];
  // A corner whose next move is no line: the row without its corner.
  shape_table[0][1 * shape_row_size + SHAPE_TYPE] = SHAPE_FEED;
  // Turning element 2 into an arc leaves the corner without a following line. Element 1 then runs
  // its full length to X1.0000 and no corner move is written.
  shape_table[0][2 * shape_row_size + SHAPE_TYPE] = SHAPE_CW;
  shape_table[0][2 * shape_row_size + SHAPE_ARC_RADIUS] = 10000;
  out = generate();
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[4], "G1 X1.0000 Y0.0000;");
  EXPECT_EQ(out[5], "G2 X1.0000 Y1.0000 R1.0000;");
  // A rounding larger than its next line: refused.
  shape_table[0][2 * shape_row_size + SHAPE_TYPE] = SHAPE_FEED;
  // At a square corner a rounding uses up its own radius on each side, and 1.5 does not fit on a
  // side of 1.0. The whole pocket is refused, not just the corner.
  shape_table[0][1 * shape_row_size + SHAPE_CORNER_RADIUS] = 15000;
  message_line_text[0] = 0;
  EXPECT_TRUE(generate().empty());
  EXPECT_EQ(std::string(message_line_text), "LINE TOO SMALL");
}

TEST_F(irregular_pocket, EveryEntrySetsItsThreeValuesAndTheFirstTheRPlane) {
  // The fixture has already run the first set-up, which put the R plane at 0.1000 in. The second
  // set-up below must keep the 3000 entered since, while the other three return to 54, 1 and 1.
  EXPECT_EQ(v()[R_PLANE], 1000);
  v()[WORK_OFFSET] = 55;
  v()[ROUGH_DIR] = 2;
  v()[CUTTER_COMP] = 2;
  v()[R_PLANE] = 3000;
  v()[FINISH] = 10000;
  setup_irregular_pocket_fields();
  EXPECT_EQ(v()[WORK_OFFSET], 54);
  EXPECT_EQ(v()[ROUGH_DIR], 1);
  EXPECT_EQ(v()[CUTTER_COMP], 1);
  EXPECT_EQ(v()[R_PLANE], 3000);
  // A change of units converts the lengths, rounded.
  set_setting(SETTING_DIMENSIONING, 1);
  setup_irregular_pocket_fields();
  // Stored numbers grow by 2.54 and not 25.4, because metric has one decimal less: 10000 (1.0000
  // in) becomes 25400 (25.400 mm), and 3000 becomes 7620.
  EXPECT_EQ(v()[FINISH], 25400);
  EXPECT_EQ(v()[R_PLANE], 7620);
}

// --- the selector ---
struct shape_selector : irregular_pocket {
  // Builds on the pocket set-up, then opens the selector and runs one pass, so each test starts
  // with the list on row 0. The page is set again after open, before the selector is shown.
  void SetUp() override {
    irregular_pocket::SetUp();
    open(1234, {"G00 X1."});
    current_page = PAGE_CONVERSATIONAL;
    open_shape_selector();
    run_shape_selector();
  }
  // Hands one key to one pass of the selector, so every press is fully handled before the test
  // looks at the result.
  static void press(int16_t key) {
    conversational_key = key;
    run_shape_selector();
  }
};

// The ten shapes form a ring, rows 0 to 9. The drawn row is checked too, so the highlight cannot
// lag behind the selection.
TEST_F(shape_selector, UpOnRowZeroSelectsNineAndDownWrapsBack) {
  EXPECT_EQ(shape_current_shape, 0);
  press(KUP);
  EXPECT_EQ(shape_current_shape, 9);
  EXPECT_EQ(selector_row_drawn, 9);
  press(KDOWN);
  EXPECT_EQ(shape_current_shape, 0);
}

TEST_F(shape_selector, DeleteOnAnEmptyRowDoesNothing) {
  // Shape number 1 is the very row being deleted, so keeping it shows that an empty row is skipped
  // before the chosen number is looked at.
  irregular_pocket_shape_number = 1;
  press(KDELETE);
  EXPECT_EQ(irregular_pocket_shape_number, 1);
  EXPECT_LT(find_program(SHAPE_PROGRAM_NUMBER), 0);  // nothing written
}

TEST_F(shape_selector, DeleteOfTheChosenShapeClearsShapeNumberAndO80000) {
  shape_3();
  // A second stored shape is needed to prove that the delete rewrites the program without shape 3
  // but keeps its neighbour.
  name(1);
  set_element(1, 1, {1, 5000, 0});
  write_shape_program();
  irregular_pocket_shape_number = 3;
  press(KDOWN);
  press(KDOWN);
  press(KDELETE);
  EXPECT_EQ(irregular_pocket_shape_number, 0);
  EXPECT_EQ(std::string(shape_names[2]), "Empty ");
  // find_program returns an index into program_offsets, negative when the program is absent; it is
  // expected to exist here because shape 2 is still stored.
  const std::string text = blocks_text(program_offsets[find_program(SHAPE_PROGRAM_NUMBER)]);
  EXPECT_EQ(text.find("(S3)"), std::string::npos) << text;
  EXPECT_NE(text.find("(S2)"), std::string::npos) << text;
  // Re-entering the screen reads O80000: shape 3 stays empty.
  close_shape_windows();
  reset_shape_names();
  read_shape_program();
  EXPECT_EQ(std::string(shape_names[2]), "Empty ");
  // Looks at the type of element 1, the first move after the start point; SHAPE_NONE there means
  // no move came back from the program.
  EXPECT_EQ(shape_table[2][shape_row_size + SHAPE_TYPE], SHAPE_NONE);
}

// Only the name is set, which is enough for the selector to count the shape as stored. Three
// presses reach row 3, and the pocket gets the number counted from 1, so 4.
TEST_F(shape_selector, WriteOnStoredShapeFourClosesWithShapeNumberFour) {
  name(3);
  for (int i = 0; i < 3; ++i) press(KDOWN);
  press(KWRITE);
  EXPECT_EQ(irregular_pocket_shape_number, 4);
  EXPECT_EQ(shape_selector_open, 0);
  EXPECT_EQ(shape_creator_open, 0);
}

TEST_F(shape_selector, WriteOnAnEmptyShapeOpensTheCreatorAsAlterDoes) {
  press(KDOWN);
  press(KWRITE);
  // The window flags are -1 when open and 0 when closed. The current shape counts from 0, so 1
  // here is shape 2.
  EXPECT_EQ(shape_creator_open, -1);
  EXPECT_EQ(shape_current_shape, 1);
  EXPECT_EQ(shape_selector_open, -1);  // the selector stays under it
}

// The pixels of the preview box that differ from the cleared background.
int32_t preview_pixels() {
  const int16_t x = int16_t(shape_selector_window.client_x0 + 90), y = int16_t(shape_selector_window.client_y0 + 10);
  // Takes the box's top left pixel as the cleared colour, so nothing may be drawn on that corner.
  // The count starts one pixel further in and covers the inside of a 200 by 150 box.
  const uint8_t background = get_pixel(x, y);
  int32_t count = 0;
  for (int16_t py = int16_t(y + 1); py < y + 150; ++py)
    for (int16_t px = int16_t(x + 1); px < x + 200; ++px)
      if (get_pixel(px, py) != background) ++count;
  return count;
}

TEST_F(shape_selector, AFlatShapeLeavesThePreviewEmptyAndASquareFillsIt) {
  // All three points lie on Y 0, so the shape has no height to scale to the box, and nothing is
  // expected to be drawn.
  set_element(1, 0, {-1, 0, 0});
  set_element(1, 1, {1, 20000, 0});
  set_element(1, 2, {1, 40000, 0});
  name(1);
  press(KDOWN);
  EXPECT_EQ(preview_pixels(), 0);
  set_element(1, 2, {1, 20000, 10000});
  set_element(1, 3, {1, 0, 0});
  // Changing the table does not redraw by itself; leaving the row and coming back makes the
  // selector draw the new outline.
  press(KUP);
  press(KDOWN);
  EXPECT_GT(preview_pixels(), 100);
}

}  // namespace
