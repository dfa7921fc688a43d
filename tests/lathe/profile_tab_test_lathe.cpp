// The PROFILE tab: the five contour generators line for line (forward and
// reverse walks, corners both ways, arcs reversed, gaps, sequence numbers,
// metric), the whole program the form hands to MDI for each cut type and
// with MIRROR X, and the form itself: fields enabled by cut type, the checks
// with the focus jump, the list's WRITE and DELETE, the unit switch, and the
// corners computed at generation (after a restart, and refused when a corner
// is larger than its line).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cycle_screen_support.h"
#include "conversational/quick_code.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "lathe/conversational/contour_code.h"
#include "lathe/conversational/profile_tab.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

namespace {

std::vector<std::string> handed;
int16_t collect(const char* line) {
  handed.emplace_back(line);
  return 0;
}

using lines = std::vector<std::string>;

struct profile_tab : cycle_screen_test {
  void reset_screen_words() override {
    reset_profile_tab_words();
    reset_contour_code_words();
    reset_shape_creator_words();
    reset_shape_table_words();
    reset_shape_creator_view_words();
    reset_shape_names();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    handed.clear();
    message_line_text[0] = 0;
  }
  static void set_row(int16_t shape, int16_t r, int32_t type, int32_t x, int32_t z, int32_t angle = 0,
                      int32_t chamfer = 0, int32_t radius = 0) {
    int32_t* p = &shape_table[shape][r * shape_row_size];
    p[SHAPE_TYPE] = type, p[SHAPE_X] = x, p[SHAPE_Z] = z, p[SHAPE_ANGLE] = angle;
    p[SHAPE_CHAMFER] = chamfer, p[SHAPE_CORNER_RADIUS] = radius;
    p[SHAPE_CORNER_SLOT] = chamfer || radius ? 2 * r : 0;
  }
  // The Part's profile: rapid X 2.2 Z 0.1, start X 1 Z 0, FEED to X 1 Z -1,
  // FEED to X 2 Z -1 (inch units), in profile n.
  static void table_profile(int32_t n, int32_t row2_radius = 0) {
    const int16_t s = int16_t(n - 1);
    clear_shape(s);
    set_row(s, 0, SHAPE_RAPID, 22000, 1000);
    set_row(s, 1, SHAPE_START, 10000, 0);
    set_row(s, 2, SHAPE_FEED, 10000, -10000, 0, 0, row2_radius);
    set_row(s, 3, SHAPE_FEED, 20000, -10000);
  }
  static lines run(void (*generator)(int32_t), int32_t n) {
    handed.clear();
    contour_line_sink = collect;
    generator(n);
    contour_line_sink = append_program_line;
    return handed;
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void pass(int16_t key = 0) {
    conversational_key = key;
    handle_profile_key(0);
    conversational_key = 0;
  }
  static int16_t focused() { return int16_t(profile_current_slot - profile_fields); }
  // The form filled as the Part's whole-program case.
  static void fill_form(int16_t cut_type) {
    profile_values.tool = 1;
    profile_values.work_offset = 54;
    profile_values.cut_type = cut_type;
    profile_values.x_stock = 200;
    profile_values.z_stock = 50;
    profile_values.depth = 1000;
    profile_values.feed = 80;
    profile_values.max_rpm = 3000;
    profile_values.sfm = 500;
    profile_values.spindle_dir = 0;
    profile_values.cutter_comp = 2;
    profile_values.coolant = 0;
    irregular_pocket_shape_number = 3;
  }
  // CYCLE START on the form, the program's lines collected.
  static lines cycle_start() {
    handed.clear();
    contour_line_sink = collect;
    pass(KSTART);
    contour_line_sink = append_program_line;
    return handed;
  }
};

// --- the generators ---

TEST_F(profile_tab, GeneratorsWriteThePartsTableLineForLine) {
  table_profile(3);
  contour_cutter_comp = 2;
  contour_feed = 80;
  const lines horizontal = {"N80103", "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;", "G1 X1.0000 Z-1.0000;",
                            "G1 X2.0000 Z-1.0000;", "N80203 G01 G40 X2.2000 Z-1.0000;"};
  const struct {
    void (*generator)(int32_t);
    lines want;
  } cases[] = {
      {generate_horizontal_contour, horizontal},
      {generate_profile_cut_contour, horizontal},
      {generate_vertical_contour,
       {"N80103", "G00 G42 X2.2000 Z0.0000;", "G1 X2.0000 Z-1.0000;", "G1 X1.0000 Z-1.0000;",
        "G01 X1.0000 Z0.0000;", "N80203 G01 G40 X1.0000 Z0.1000;"}},
      {generate_finish_forward_contour,
       {"G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000 F0.0080;", "G1 X1.0000 Z-1.0000;", "G1 X2.0000 Z-1.0000;",
        "G01 G40 X2.0000 Z-1.0000;"}},
      {generate_finish_reverse_contour,
       {"G00 G42 X2.2000 Z0.0000;F0.0080;", "G1 X2.0000 Z-1.0000;", "G1 X1.0000 Z-1.0000;",
        "G01 X1.0000 Z0.0000;", "G01 G40 X1.0000 Z0.1000;"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.generator, 3), c.want);
}

TEST_F(profile_tab, GeneratorEdgeCases) {
  table_profile(3);
  contour_feed = 80;
  // CUTTER COMP OFF: G40 on the approach
  contour_cutter_comp = 0;
  EXPECT_EQ(run(generate_horizontal_contour, 3)[1], "G00 G40 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;");
  EXPECT_EQ(run(generate_finish_reverse_contour, 3)[0], "G00 G40 X2.2000 Z0.0000;F0.0080;");
  contour_cutter_comp = 2;
  // a chamfer on row 2 from its corner records, both ways
  set_row(2, 2, SHAPE_FEED, 10000, -10000, 0, 1000, 0);
  shape_corner_table[4] = {1, 10000, -9000, 0};
  shape_corner_table[5] = {1, 12000, -10000, 0};
  EXPECT_EQ(run(generate_horizontal_contour, 3)[2], "G1 X1.0000 Z-0.9000; G1 X1.2000 Z-1.0000;");
  EXPECT_EQ(run(generate_vertical_contour, 3)[3], "G1 X1.2000 Z-1.0000; G1 X1.0000 Z-0.9000;");
  // a radius on row 2: forward CW, reverse CCW
  set_row(2, 2, SHAPE_FEED, 10000, -10000, 0, 0, 1000);
  shape_corner_table[5] = {2, 12000, -10000, 1000};
  EXPECT_EQ(run(generate_horizontal_contour, 3)[2], "G1 X1.0000 Z-0.9000; G2 X1.2000 Z-1.0000 R0.1000;");
  EXPECT_EQ(run(generate_vertical_contour, 3)[3], "G1 X1.2000 Z-1.0000; G3 X1.0000 Z-0.9000 R0.1000;");
  // a corner on the last move is not used
  table_profile(3);
  set_row(2, 3, SHAPE_FEED, 20000, -10000, 0, 500, 0);
  EXPECT_EQ(run(generate_horizontal_contour, 3)[3], "G1 X2.0000 Z-1.0000;");
  // rows of type NONE between used rows leave no line
  set_row(2, 3, SHAPE_FEED, 20000, -10000);
  set_row(2, 5, SHAPE_FEED, 30000, -20000);
  EXPECT_EQ(run(generate_horizontal_contour, 3),
            (lines{"N80103", "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;", "G1 X1.0000 Z-1.0000;",
                   "G1 X2.0000 Z-1.0000;", "G1 X3.0000 Z-2.0000;", "N80203 G01 G40 X2.2000 Z-2.0000;"}));
  // profile 10's sequence numbers
  table_profile(10);
  const lines ten = run(generate_horizontal_contour, 10);
  EXPECT_EQ(ten.front(), "N80110");
  EXPECT_EQ(ten.back(), "N80210 G01 G40 X2.2000 Z-1.0000;");
  // no move rows at all
  table_profile(3);
  for (int16_t r = 2; r < shape_row_count; ++r) set_row(2, r, SHAPE_NONE, 0, 0);
  EXPECT_EQ(run(generate_horizontal_contour, 3),
            (lines{"N80103", "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;", "N80203 G01 G40 X2.2000 Z0.0000;"}));
  // profile numbers outside 1-10 write nothing
  EXPECT_TRUE(run(generate_horizontal_contour, 0).empty());
  EXPECT_TRUE(run(generate_vertical_contour, 11).empty());
}

TEST_F(profile_tab, MetricLinesHaveThreeDecimals) {
  set_setting(SETTING_DIMENSIONING, 1);
  clear_shape(2);
  set_row(2, 0, SHAPE_RAPID, 55880, 2540);
  set_row(2, 1, SHAPE_START, 25400, 0);
  set_row(2, 2, SHAPE_FEED, 25400, -25400);
  contour_cutter_comp = 1;
  contour_feed = 200;
  EXPECT_EQ(run(generate_finish_forward_contour, 3),
            (lines{"G00 G41 X25.400 Z2.540;G01 X25.400 Z0.000 F0.200;", "G1 X25.400 Z-25.400;",
                   "G01 G40 X25.400 Z-25.400;"}));
}

TEST_F(profile_tab, ReverseWalkRetracesAnArcWithItsTurnSwapped) {
  clear_shape(2);
  set_row(2, 0, SHAPE_RAPID, 22000, 1000);
  set_row(2, 1, SHAPE_START, 10000, 0);
  set_row(2, 2, SHAPE_FEED, 10000, -5000);
  set_row(2, 3, SHAPE_CW, 20000, -10000, 5000);
  contour_cutter_comp = 2;
  EXPECT_EQ(run(generate_horizontal_contour, 3),
            (lines{"N80103", "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;", "G1 X1.0000 Z-0.5000;",
                   "G2 X2.0000 Z-1.0000 R0.5000;", "N80203 G01 G40 X2.2000 Z-1.0000;"}));
  EXPECT_EQ(run(generate_vertical_contour, 3),
            (lines{"N80103", "G00 G42 X2.2000 Z0.0000;", "G1 X2.0000 Z-1.0000;", "G3 X1.0000 Z-0.5000 R0.5000;",
                   "G01 X1.0000 Z0.0000;", "N80203 G01 G40 X1.0000 Z0.1000;"}));
  // an arc as the first move: the start line runs it backwards
  set_row(2, 2, SHAPE_CCW, 10000, -5000, 2500);
  EXPECT_EQ(run(generate_finish_reverse_contour, 3)[3], "G2 X1.0000 Z0.0000 R0.2500;");
}

// --- the whole program ---

TEST_F(profile_tab, CycleStartHandsTheWholeProgramToMdi) {
  handle_profile_key(-1);
  table_profile(3, 1000);
  shape_table[2][2 * shape_row_size + SHAPE_CORNER_SLOT] = 4;
  std::snprintf(shape_names[2], shape_name_size, "   3  ");
  fill_form(CUT_HORIZONTAL);
  const lines want = {"; (PROFILE) ; ",
                      "T101; G54;G50 S3000;G96 S500 M3;M8;",
                      "G00 X2.2000;Z0.1000;G71 P80103 Q80203 D0.1000 U0.0200 W0.0050 F0.0080;",
                      "N80103",
                      "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000;",
                      "G1 X1.0000 Z-0.9000; G2 X1.2000 Z-1.0000 R0.1000;",
                      "G1 X2.0000 Z-1.0000;",
                      "N80203 G01 G40 X2.2000 Z-1.0000;",
                      "G00 X2.2000 Z0.1000;M09;"};
  // through append_program_line: every line in MDI, in order, then M30
  pass(KSTART);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(profile_sent_flag, 1);
  const std::string text = mdi();
  size_t at = 0;
  for (const std::string& line : want) {
    const size_t found = text.find(shown(line.c_str()), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(text.find(shown("M30;"), at), std::string::npos) << text;
  // the lines exactly as handed over
  operating_mode = MODE_CONV_JOG;
  EXPECT_EQ(cycle_start(), want);
}

TEST_F(profile_tab, RecordRequestWritesTheProgramIntoO90000) {
  ASSERT_EQ(add_program(1234, {"G00 X1."}), 0);
  type("O1234");
  ASSERT_EQ(select_program_command(0), 0);
  handle_profile_key(-1);
  table_profile(3);
  fill_form(CUT_FINISH_REV);
  recorder_state = RECORDER_OUTPUT;
  handle_profile_key(0);
  recorder_state = 0;
  ASSERT_GE(find_program(RECORDER_PROGRAM_NUMBER), 0);
  const std::string text = blocks_text(program_offsets[find_program(RECORDER_PROGRAM_NUMBER)]);
  size_t at = 0;
  for (const char* line : {"(PROFILE)", "T101", "G00 X2.2", "G00 G42 X2.2 Z0.", "F0.008", "G01 G40 X1. Z0.1",
                           "G00 X2.2 Z0.1", "M09", "M01"}) {
    const size_t found = text.find(shown(line), at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(text.find(shown("M30")), std::string::npos) << text;
  EXPECT_EQ(program_numbers[current_program], 1234);
  EXPECT_EQ(profile_sent_flag, 1);
}

TEST_F(profile_tab, CutTypesAndMirrorChangeTheirLines) {
  handle_profile_key(-1);
  table_profile(3, 1000);
  std::snprintf(shape_names[2], shape_name_size, "   3  ");
  const auto program = [&](int16_t cut_type, int16_t mirror) {
    fill_form(cut_type);
    profile_values.mirror_x = mirror;
    profile_values.x_distance = 1000;
    profile_values.z_distance = 1000;
    operating_mode = MODE_CONV_JOG;
    return cycle_start();
  };
  const lines mirrored = program(CUT_HORIZONTAL, 1);
  EXPECT_EQ(mirrored[1], "T101; G54;G50 S3000;G96 S500 M3;M8;G101 X0;");
  EXPECT_EQ(mirrored.back(), "G00 X2.2000 Z0.1000;M09;G100 X0;");
  EXPECT_EQ(program(CUT_PROFILE, 0)[2],
            "G00 X2.2000;Z0.1000;G73 P80103 Q80203 D2 U0.0200 W0.0050 F0.0080 I0.1000 K0.1000;");
  EXPECT_EQ(program(CUT_VERTICAL, 0)[2], "G00 X2.2000;Z0.1000;G72 P80103 Q80203 D0.1000 U0.0200 W0.0050 F0.0080;");
  const lines finish = program(CUT_FINISH_FWD, 0);
  EXPECT_EQ(finish[2], "G00 X2.2000;Z0.1000;");
  EXPECT_EQ(finish[3], "G00 G42 X1.0000 Z0.1000;G01 X1.0000 Z0.0000 F0.0080;");
}

TEST_F(profile_tab, CornersAreComputedAtGenerationAndATooLargeOneRefuses) {
  // saved with a radius, then a restart: the corner table is empty, and
  // CYCLE START without opening the editor still writes the corner
  handle_profile_key(-1);
  table_profile(3, 1000);
  std::snprintf(shape_names[2], shape_name_size, "   3  ");
  write_shape_program();
  reset_screen_words();
  handle_profile_key(-1);  // first entry: profiles cleared, O80000 read back
  EXPECT_EQ(shape_corner_table[5].kind, 0);
  fill_form(CUT_HORIZONTAL);
  lines program = cycle_start();
  ASSERT_GE(program.size(), 6u);
  EXPECT_EQ(program[5], "G1 X1.0000 Z-0.9000; G2 X1.2000 Z-1.0000 R0.1000;");

  // a radius longer than its next line: "LINE TOO SMALL", MDI untouched
  operating_mode = MODE_CONV_JOG;
  shape_table[2][2 * shape_row_size + SHAPE_CORNER_RADIUS] = 30000;
  const std::string before = mdi();
  program = cycle_start();
  EXPECT_TRUE(program.empty());
  EXPECT_STREQ(message_line_text, "LINE TOO SMALL");
  EXPECT_EQ(mdi(), before);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  // a chamfer on the last move is never cut, so its size refuses nothing
  shape_table[2][2 * shape_row_size + SHAPE_CORNER_RADIUS] = 1000;
  set_row(2, 3, SHAPE_FEED, 20000, -10000, 0, 20000, 0);
  program = cycle_start();
  ASSERT_GE(program.size(), 7u);
  EXPECT_EQ(program[6], "G1 X2.0000 Z-1.0000;");
}

// --- the form ---

TEST_F(profile_tab, CutTypeEnablesItsFieldsAndHints) {
  handle_profile_key(-1);
  // disabled slots 3-8 by cut type: X STOCK, Z STOCK, DEPTH, PASSES, X DIST, Z DIST
  const int16_t want[5][6] = {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
                              {1, 1, 1, 1, 1, 1}};
  profile_current_slot = &profile_fields[PROFILE_SLOT_CUT_TYPE];
  for (int16_t cut = 0; cut < 5; ++cut) {
    for (int16_t s = 0; s < 6; ++s) {
      EXPECT_EQ(profile_fields[3 + s].help_disabled != 0, want[cut][s] != 0) << "cut " << cut << " slot " << 3 + s;
      EXPECT_EQ(profile_slot_disabled(int16_t(3 + s), cut), want[cut][s]);
    }
    pass(KRIGHT);
    EXPECT_EQ(focused(), PROFILE_SLOT_CUT_TYPE);
  }
  EXPECT_EQ(profile_values.cut_type, CUT_HORIZONTAL);  // wrapped round
  pass(KLEFT);
  EXPECT_EQ(profile_values.cut_type, CUT_FINISH_REV);
  pass(KDOWN);  // X STOCK ALLOW under FINISH REV: its hint says why it is greyed
  EXPECT_EQ(focused(), PROFILE_SLOT_X_STOCK);
  EXPECT_NE(profile_current_slot->help_disabled, 0);
  EXPECT_STREQ(get_screen_text(242), "Not valid with this cut type.");
}

TEST_F(profile_tab, FocusWalksTheColumnsAndChoicesTurnInPlace) {
  handle_profile_key(-1);
  const int16_t down[] = {1, 2, 3, 4, 5, 7, 8, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0};
  for (int16_t to : down) {
    pass(KDOWN);
    EXPECT_EQ(focused(), to);
  }
  pass(KUP);
  EXPECT_EQ(focused(), 17);
  profile_current_slot = &profile_fields[PROFILE_SLOT_TOOL];
  pass(KRIGHT);
  EXPECT_EQ(focused(), PROFILE_SLOT_X_DISTANCE);
  pass(KLEFT);
  pass(KLEFT);
  EXPECT_EQ(focused(), PROFILE_SLOT_SPINDLE_DIR);
  EXPECT_EQ(profile_values.spindle_dir, 0);
  pass(KLEFT);  // on a choice LEFT turns it and the focus stays
  EXPECT_EQ(focused(), PROFILE_SLOT_SPINDLE_DIR);
  EXPECT_EQ(profile_values.spindle_dir, 1);
  profile_current_slot = &profile_fields[PROFILE_SLOT_CUTTER_COMP];
  for (int16_t want : {1, 2, 0}) {
    pass(KRIGHT);
    EXPECT_EQ(profile_values.cutter_comp, want);
  }
}

TEST_F(profile_tab, ChecksShowTheFirstErrorAndMoveTheFocus) {
  handle_profile_key(-1);
  table_profile(3);
  const struct {
    int32_t tool, profile, x_offset;
    const char* message;
    int16_t focus;
  } cases[] = {
      {1, 0, 10000, "INVALID PROFILE PROGRAM", PROFILE_SLOT_NUMBER},
      {1, 11, 10000, "INVALID PROFILE PROGRAM", PROFILE_SLOT_NUMBER},
      {0, 11, 10000, "INVALID TOOL NUMBER.", PROFILE_SLOT_TOOL},
      {1, 3, 3, "CHECK YOUR TOOL OFFSETS.", PROFILE_SLOT_TOOL},
  };
  for (const auto& c : cases) {
    fill_form(CUT_HORIZONTAL);
    profile_values.tool = c.tool;
    irregular_pocket_shape_number = c.profile;
    tool_offset_table[TOOL_X_GEOMETRY][0] = c.x_offset;
    profile_current_slot = &profile_fields[PROFILE_SLOT_FEED];
    operating_mode = MODE_CONV_JOG;
    const lines program = cycle_start();
    EXPECT_TRUE(program.empty());
    pass();
    EXPECT_STREQ(conv_message_kept_text, c.message);
    EXPECT_EQ(focused(), c.focus) << c.message;
    EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  }
}

TEST_F(profile_tab, TheListTakesAProfileAndDeletesOne) {
  handle_profile_key(-1);
  table_profile(2);
  std::snprintf(shape_names[1], shape_name_size, "   2  ");
  write_shape_program();
  profile_values.work_offset = 55;
  pass(KFUN1);
  EXPECT_NE(shape_selector_open, 0);
  pass(KDOWN);
  EXPECT_EQ(shape_current_shape, 1);
  pass(KWRITE);
  EXPECT_EQ(shape_selector_open, 0);
  EXPECT_EQ(irregular_pocket_shape_number, 2);
  EXPECT_EQ(profile_values.work_offset, 54);  // the form's set-up puts G54 back
  // DELETE of the profile PROFILE NUMBR names
  type("");
  profile_current_slot = &profile_fields[PROFILE_SLOT_NUMBER];
  pass(KWRITE);  // WRITE with an empty input line on PROFILE NUMBR opens the list
  EXPECT_NE(shape_selector_open, 0);
  pass(KDELETE);
  EXPECT_EQ(irregular_pocket_shape_number, 0);
  EXPECT_EQ(std::strncmp(shape_names[1], "Empty ", 6), 0);
  EXPECT_EQ(shape_table[1][2 * shape_row_size + SHAPE_TYPE], SHAPE_NONE);
  pass(KUP);
  pass(KUP);
  EXPECT_EQ(shape_current_shape, 9);  // wraps from 1 to 10
  pass(KFUN3);
  EXPECT_EQ(shape_selector_open, 0);
}

TEST_F(profile_tab, AUnitSwitchConvertsTheSixLengthsOnce) {
  handle_profile_key(-1);
  profile_values.x_stock = 10000;
  profile_values.z_stock = 5000;
  profile_values.depth = 1000;
  profile_values.x_distance = 2000;
  profile_values.z_distance = 3000;
  profile_values.feed = 100;
  profile_values.max_rpm = 3000;
  set_setting(SETTING_DIMENSIONING, 1);
  handle_profile_key(-1);
  handle_profile_key(-1);
  EXPECT_EQ(profile_values.x_stock, 25400);
  EXPECT_EQ(profile_values.z_stock, 12700);
  EXPECT_EQ(profile_values.depth, 2540);
  EXPECT_EQ(profile_values.x_distance, 5080);
  EXPECT_EQ(profile_values.z_distance, 7620);
  EXPECT_EQ(profile_values.feed, 254);
  EXPECT_EQ(profile_values.max_rpm, 3000);
}

}  // namespace
