// QUICK CODE: the menu read from the headings of a QUICK CODE program of our
// own, WRITE inserting an item's blocks after the cursor, the fill-in of
// template fields with the "Correct (Y/N)" question, and UNDO taking back
// exactly what an insertion added.
#include <gtest/gtest.h>

#include "../support/pass_harness.h"
#include "editor_support.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "interpreter/modal_state.h"
#include "pages/input_line_pane.h"
#include "program/code_help.h"
#include "program/editor_menus.h"
#include "program/quick_code.h"

namespace {

// The menu program is stored under this number and parameter 228 is set to it. The test without a
// file points the parameter at 8123 instead, so that no stored program matches.
constexpr int32_t quick_code_number = 8000;
// The menu is driven by the Z pair of jog keys when is_mill holds and by the X pair otherwise, so
// the tests name directions instead of keys. In the group list forward steps to the next group,
// while back opens the highlighted group and then steps through its items.
const int16_t forward = is_mill ? KJOGZP : KJOGXP;
const int16_t back = is_mill ? KJOGZM : KJOGXM;

struct quick_code : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_modal_codes();
    current_display = DISPLAY_QUICK_CODE;
  }
  // Several tests stop with the window open or a fill-in waiting, so the window is closed here for
  // all of them. Tests that loop over cases also close it themselves before the next start.
  void TearDown() override { close_quick_code(); }

  // The QUICK CODE program: groups, items, comments, a "()" start and fields.
  static void add_quick_code_file() {
    // One star after the parenthesis starts a group and two start an item; the blocks up to the
    // next heading belong to that item. A comment such as (?X END) after a word makes the word a
    // field, and the text after the question mark becomes its prompt.
    std::vector<const char*> lines = {
        "(*DRILLING)",
        "(**SPOT DRILL)",
        "(SPOT A HOLE)",
        "(AT THE CURSOR)",
        "G81 Z-.1 R.1 F10.",
        "G80",
        "(**PECK)",
        "()",
        "(PECK TO DEPTH)",
        "G83 Z-1. Q.1 R.1 F10.",
        "(*MOVES)",
        "(**LINE)",
        "G01 X0 (?X END) F10.",
        "(**SAFE LINE)",
        "G00 Z1.",
        "G01 X0 (?X END) Y0 (?Y END) F10.",
        "M05",
        "(**NO PROMPT)",
        "G01 X0 (?) F10.",
        "(**LONG LINE)",
        "G01 X0 (?X END) Z-12.345 F100.5 S12000 M08 M09 M05",
        "(*EMPTY GROUP)",
        "(*MANY)",
    };
    // The vector of lines holds bare pointers, so these built headings need an owner that outlives
    // the loop. It is static and therefore has to be emptied on every call, or a second call would
    // add the 13 items twice.
    static std::vector<std::string> items;
    items.clear();
    for (int k = 1; k <= 13; ++k) items.push_back("(**ITEM " + std::to_string(k) + ")");
    // Pointers are taken only after the last push_back: growing the vector moves the strings and
    // would leave earlier pointers dangling.
    for (auto& s : items) lines.push_back(s.c_str());
    lines.push_back("(*LAST)");
    lines.push_back("(**END)");
    lines.push_back("M30");
    ASSERT_EQ(add_program_from(quick_code_number, lines), 0);
    set_parameter_by_number(228, quick_code_number);
  }
  // Creates the program as an operator would, by typing its O number and selecting it, then
  // appends the lines to it. A failed selection returns that command's own code, a refused line
  // returns -1, and 0 means everything was stored.
  static int16_t add_program_from(int32_t number, const std::vector<const char*>& lines) {
    type_input(("O" + std::to_string(number)).c_str());
    int16_t r = select_program_command(1);
    if (r != 0) return r;
    for (const char* l : lines)
      if (add_program_line(l) != 0) return -1;
    recompute_program_pointers();
    return 0;
  }

  // The name a menu row shows.
  static std::string row_name(int16_t r) {
    // A row keeps only the offset of its heading block, so the name is rendered from program
    // memory each time. The trailing " ;" is cut so that the result compares equal to the heading
    // as written in the list above.
    const quick_code_row_rec& row = quick_code_menu.rows[r];
    if (row.kind == QC_ROW_EMPTY) return "";
    block_to_text(row.offset, scratch_line_2, 0);
    std::string text = reinterpret_cast<const char*>(block_line_buffer);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, " ;") == 0) text.resize(text.size() - 2);
    return text;
  }
  static std::string highlighted_row() { return row_name(quick_code_menu.row); }

  // Opens the edited program (cursor on the ';' of its block `line`) and the window.
  void start(std::initializer_list<const char*> program, int16_t line = 1, int16_t word = -1) {
    // The menu program goes in first because adding a program also selects it. Opening 1000
    // afterwards makes that the program WRITE inserts into.
    add_quick_code_file();
    open(1000, program);
    if (word < 0) {
      // The cursor goes to word 0 of the line before the line's word count is read. For G00 X1.
      // the count is 4, which gives word 2, the same place the test without a file passes to
      // put_cursor directly.
      put_cursor(line, 0);
      word = int16_t(screen_line_word_counts[line] - 2);  // the ';' ('@' and ';' counted, from 0)
    }
    put_cursor(line, word);
    open_quick_code();
  }
  // Presses back until the highlighted row names `name`.
  void open_item(const char* group, const char* item) {
    // Both searches stop after 20 presses, more than the five groups or 13 items need, so a
    // missing name ends in a failed assertion and not an endless loop. The name is checked before
    // each press, so a row that already matches gets none.
    for (int k = 0; k < 20 && highlighted_row() != group; ++k) quick_code_dispatch(forward);
    ASSERT_EQ(highlighted_row(), group);
    quick_code_dispatch(back);
    for (int k = 0; k < 20 && highlighted_row() != item; ++k) quick_code_dispatch(back);
    ASSERT_EQ(highlighted_row(), item);
  }
  // Types a character as the main loop does: the input line first, then the page.
  static void type(const char* text) {
    for (const char* p = text; *p; ++p) {
      current_key = int16_t(*p);
      // Zero means the input line dealt with the character and the page never sees it; only a
      // nonzero result passes it on to quick_code_dispatch.
      if (append_input_char(current_key) != 0) quick_code_dispatch(current_key);
    }
  }
  // The program text that the lines give, one block a line.
  static std::string text_of(const std::vector<const char*>& lines) {
    std::string out;
    for (const char* l : lines) out += shown(l) + "\n";
    return out;
  }
  static std::string input() { return std::string(input_line, size_t(input_line_length)); }
  static bytes work_items() {
    // The second byte of the work block is its whole length, counting two frame bytes at each end.
    // Ten bytes of items give a length of 14, and bytes 2 to 11 are returned.
    const uint8_t* w = program_memory + quick_code_fill.work;
    return bytes(w + 2, w + w[1] - 2);
  }
};

TEST_F(quick_code, GroupListStepsAndWrapsToTheFirstGroup) {
  start({"G00 X1.", "M30"});
  EXPECT_EQ(quick_code_menu.mode, QC_MODE_GROUPS);
  EXPECT_EQ(row_name(0), "(*DRILLING)");
  EXPECT_EQ(row_name(1), "(*MOVES)");
  EXPECT_EQ(row_name(4), "(*LAST)");
  EXPECT_EQ(quick_code_menu.rows[5].kind, QC_ROW_EMPTY);
  EXPECT_EQ(highlighted_row(), "(*DRILLING)");
  // The five groups fill rows 0 to 4, so four steps from the first reach the last and a fifth
  // wraps round.
  for (int k = 0; k < 4; ++k) quick_code_dispatch(forward);
  EXPECT_EQ(highlighted_row(), "(*LAST)");
  quick_code_dispatch(forward);
  EXPECT_EQ(highlighted_row(), "(*DRILLING)");
  // A group without items is only highlighted again.
  quick_code_dispatch(forward);
  quick_code_dispatch(forward);
  ASSERT_EQ(highlighted_row(), "(*EMPTY GROUP)");
  // The heading after this one is another group, so there is no item to open and the mode has to
  // stay on groups.
  quick_code_dispatch(back);
  EXPECT_EQ(quick_code_menu.mode, QC_MODE_GROUPS);
  EXPECT_EQ(highlighted_row(), "(*EMPTY GROUP)");
}

TEST_F(quick_code, MoreThanElevenItemsContinueFromTheFirstRow) {
  start({"G00 X1.", "M30"});
  open_item("(*MANY)", "(**ITEM 1)");
  EXPECT_EQ(quick_code_menu.group_row, 3);
  EXPECT_EQ(row_name(10), "(**ITEM 7)");
  // The group heading sits in row 3 and its items start in row 4, which leaves rows 4 to 10 for
  // items 1 to 7. Six steps from item 1 therefore end on the last row.
  for (int k = 0; k < 6; ++k) quick_code_dispatch(back);
  EXPECT_EQ(highlighted_row(), "(**ITEM 7)");
  EXPECT_EQ(quick_code_menu.row, 10);
  quick_code_dispatch(back);  // the rows are used up
  // The list is laid out again with the group heading in row 0, so item 8 lands in row 1 and the
  // remaining items follow below it.
  EXPECT_EQ(row_name(0), "(*MANY)");
  EXPECT_EQ(quick_code_menu.row, 1);
  EXPECT_EQ(highlighted_row(), "(**ITEM 8)");
  for (int k = 0; k < 5; ++k) quick_code_dispatch(back);
  EXPECT_EQ(highlighted_row(), "(**ITEM 13)");
  quick_code_dispatch(back);  // after the last item: the group's first item
  EXPECT_EQ(highlighted_row(), "(**ITEM 1)");
  // CANCEL goes back to the group list at the group row.
  quick_code_dispatch(KCANCEL);
  EXPECT_EQ(quick_code_menu.mode, QC_MODE_GROUPS);
  EXPECT_EQ(highlighted_row(), "(*MANY)");
}

TEST_F(quick_code, WriteInsertsTheItemAfterTheCursorSkippingItsComments) {
  struct item_case {
    const char* group;
    const char* item;
    std::vector<const char*> expected;
  };
  // Comments directly under an item heading are descriptions and are not inserted, as with the two
  // under SPOT DRILL. A "()" block ends the skipping and is itself left out, so under PECK the
  // comment after it goes into the program.
  const item_case cases[] = {
      {"(*DRILLING)", "(**SPOT DRILL)", {"G81 Z-.1 R.1 F10.", "G80"}},
      {"(*DRILLING)", "(**PECK)", {"(PECK TO DEPTH)", "G83 Z-1. Q.1 R.1 F10."}},
      {"(*MOVES)", "(**NO PROMPT)", {"G01 X0 (?) F10."}},  // "(?)" is no field
  };
  for (const item_case& c : cases) {
    SCOPED_TRACE(c.item);
    // Each case adds programs 8000 and 1000 again, so the store must be emptied first.
    fresh_program_store();
    start({"G00 X1.", "M30"});
    open_item(c.group, c.item);
    quick_code_dispatch(KWRITE);
    EXPECT_EQ(quick_code_fill.active, 0);
    std::vector<const char*> lines = {"O1000", "G00 X1."};
    lines.insert(lines.end(), c.expected.begin(), c.expected.end());
    lines.push_back("M30");
    EXPECT_EQ(program_text(), text_of(lines));
    expect_sound();
    close_quick_code();
  }
}

TEST_F(quick_code, WithoutTheFileTheListIsEmptyAndWriteDoesNothing) {
  open(1000, {"G00 X1.", "M30"});
  set_parameter_by_number(228, 8123);
  put_cursor(1, 2);
  open_quick_code();
  // With no menu program found, the first group is -1 and every row is empty. The keys below must
  // cope with that and leave the store byte for byte the same.
  EXPECT_EQ(quick_code_menu.first_group, -1);
  for (const auto& r : quick_code_menu.rows) EXPECT_EQ(r.kind, QC_ROW_EMPTY);
  bytes before = memory();
  quick_code_dispatch(back);
  quick_code_dispatch(KWRITE);
  EXPECT_EQ(memory(), before);
}

TEST_F(quick_code, TooLittleMemoryGivesMemoryFullAndInsertsNothing) {
  start({"G00 X1.", "M30"});
  open_item("(*DRILLING)", "(**SPOT DRILL)");
  bytes before = memory();
  // Ten bytes stay free. The two blocks of the item need eight for their frames alone, which
  // leaves two for five words, so the insertion cannot fit. The memory comparison shows that not
  // even the first block was written.
  program_memory_size = memory_used_end + 10;
  quick_code_dispatch(KWRITE);
  EXPECT_EQ(message(), "MEMORY FULL");
  EXPECT_EQ(memory(), before);
}

TEST_F(quick_code, FieldIsFilledInConfirmedAndInserted) {
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LINE)");
  quick_code_dispatch(KWRITE);
  ASSERT_EQ(quick_code_fill.active, -1);
  EXPECT_EQ(help_topic, HELP_TOPIC_QUICK_CODE_BLOCK);
  EXPECT_STREQ(quick_code_fill.prompt, "X END");
  // The field starts with the value from the template, X0. The first typed character replaces it,
  // so the line reads 1.5 afterwards and not 01.5.
  EXPECT_EQ(input(), "0");
  ASSERT_EQ(current_cursor_mark, &quick_code_mark);
  EXPECT_EQ(quick_code_mark.kind, FIELD_INCH);
  type("1.5");
  EXPECT_EQ(input(), "1.5");
  quick_code_dispatch(KWRITE);
  // X stored as 'X' 15000 and the prompt comment gone.
  uint8_t x[8];
  // An inch value is stored in ten-thousandths, so 1.5 becomes 15000.
  int16_t n = encode_address_word('X', 15000, x);
  bytes expected = {135, 1};
  expected.insert(expected.end(), x, x + n);
  bytes f = tokenize("F10.");
  expected.insert(expected.end(), f.begin(), f.end());
  EXPECT_EQ(work_items(), expected);
  // This block has one field, so filling it leads straight to the question, and the input line now
  // shows the whole finished block. The program receives the block only once Y is given.
  EXPECT_EQ(quick_code_question_active(), 1);
  EXPECT_EQ(input(), shown("G01 X1.5 F10."));
  type("Y");
  EXPECT_EQ(quick_code_fill.active, 0);
  EXPECT_EQ(current_cursor_mark, nullptr);
  EXPECT_EQ(quick_code_question_active(), 0);
  EXPECT_EQ(program_text(), text_of({"O1000", "G00 X1.", "G01 X1.5 F10.", "M30"}));
  expect_sound();
}

TEST_F(quick_code, NoStartsTheBlockAgain) {
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LINE)");
  quick_code_dispatch(KWRITE);
  type("2");
  quick_code_dispatch(KWRITE);
  ASSERT_EQ(quick_code_question_active(), 1);
  // N discards the typed 2: the block is taken from the template again, with the first prompt and
  // the value 0.
  type("N");
  EXPECT_EQ(quick_code_fill.active, -1);
  EXPECT_EQ(quick_code_question_active(), 0);
  EXPECT_STREQ(quick_code_fill.prompt, "X END");
  EXPECT_EQ(input(), "0");
}

// The confirmed block is longer than the input pane's 40 cells: the cursor
// keys scroll it and leave the question and the line as they were.
TEST_F(quick_code, LongConfirmLineScrollsWithTheCursorKeys) {
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LONG LINE)");
  quick_code_dispatch(KWRITE);
  type("2");
  quick_code_dispatch(KWRITE);
  ASSERT_EQ(quick_code_question_active(), 1);
  const std::string line = shown("G01 X2. Z-12.345 F100.5 S12000 M08 M09 M05");
  ASSERT_EQ(input(), line);
  ASSERT_GT(int(line.size()), int(input_pane_cells));
  // The furthest scroll position puts the last character of the line in the last cell of the pane,
  // so it is the line length less the pane's cells.
  const int16_t last = int16_t(line.size() - input_pane_cells);
  // The snapshot starts at the first shown character and runs to the end of the line. It is not
  // cut to the pane's width, which is why the loop compares it with the whole remainder.
  auto shown_text = [] {
    snapshot_input_line();
    return std::string(input_line_now.text, size_t(input_line_now.length));
  };
  EXPECT_EQ(shown_text(), line);
  struct step { int16_t key; int16_t first; };
  // Besides moving, the steps press KLEFT at the start and KRIGHT at the end, where the position
  // must stay put.
  const step steps[] = {{KLEFT, 0}, {KRIGHT, 1}, {KEND, last}, {KRIGHT, last}, {KLEFT, int16_t(last - 1)}, {KHOME, 0}, {KEND, last}};
  for (const step& s : steps) {
    EXPECT_EQ(quick_code_dispatch(s.key), 1) << s.key;
    EXPECT_EQ(input_line_first_shown, s.first) << s.key;
    EXPECT_EQ(shown_text(), line.substr(size_t(s.first))) << s.key;
  }
  EXPECT_EQ(input(), line);
  EXPECT_EQ(quick_code_question_active(), 1);
  type("Y");
  // Answering the question also resets the scroll, so the next input line is shown from its
  // beginning.
  EXPECT_EQ(input_line_first_shown, 0);
  EXPECT_EQ(program_text(), text_of({"O1000", "G00 X1.", "G01 X2. Z-12.345 F100.5 S12000 M08 M09 M05", "M30"}));
}

TEST_F(quick_code, MetricFieldRefusesAFourthDecimal) {
  set_metric(true);
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LINE)");
  quick_code_dispatch(KWRITE);
  EXPECT_EQ(quick_code_mark.kind, FIELD_MM);
  // Three decimals are accepted without a warning; the 5 that would be the fourth leaves the line
  // unchanged and starts the warning.
  type("1.234");
  EXPECT_EQ(input(), "1.234");
  EXPECT_EQ(invalid_key_until, 0);
  type("5");
  EXPECT_EQ(input(), "1.234");
  EXPECT_GT(invalid_key_until, 0);  // "INVALID KEY" blinks
}

TEST_F(quick_code, KeysTheFieldKindsRefuse) {
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LINE)");
  quick_code_dispatch(KWRITE);
  type("-");
  EXPECT_EQ(input(), "-");
  type("-");  // a second sign
  EXPECT_EQ(input(), "-");
  // The digits 838 are taken and the 9 is refused, because -8389 would pass the limit. A refused
  // key leaves what was typed before it in place.
  type("8389");  // above 838 inches
  EXPECT_EQ(input(), "-838");
  type(".");
  type(".");
  EXPECT_EQ(input(), "-838.");
  type("X");
  EXPECT_EQ(input(), "-838.");
}

TEST_F(quick_code, UndoDuringTheFillInLeavesMemoryAsBeforeWrite) {
  struct undo_case {
    const char* name;
    int16_t word;  // -1: the ';' of the block
  };
  // The two cursor places differ in where WRITE puts its blocks, and UNDO must restore identical
  // bytes from both.
  for (undo_case c : {undo_case{"on the end of block", -1}, undo_case{"inside the block", 0}}) {
    SCOPED_TRACE(c.name);
    fresh_program_store();
    start({"G00 X1. Y2.", "M30"}, 1, c.word);
    open_item("(*MOVES)", "(**SAFE LINE)");
    // The copy is taken just before WRITE. By the time of UNDO, a complete block is already in the
    // program and another is half filled in, so both have to be dropped.
    bytes before = memory();
    quick_code_dispatch(KWRITE);
    ASSERT_EQ(quick_code_fill.active, -1);  // G00 Z1. went in, the field block waits
    EXPECT_NE(memory(), before);
    type("3");
    quick_code_dispatch(KWRITE);  // the second field comes next
    EXPECT_STREQ(quick_code_fill.prompt, "Y END");
    quick_code_dispatch(KUNDO);
    EXPECT_EQ(quick_code_fill.active, 0);
    EXPECT_EQ(current_cursor_mark, nullptr);
    EXPECT_EQ(memory(), before);
    expect_sound();
    close_quick_code();
  }
}

TEST_F(quick_code, WindowBesideTheEditPanePicture) {
  start({"G00 G90 G54 X1. Y2.", "(FACE THE TOP)", "G01 G02 X1.", "M30"}, 3, 0);
  reset_viewport();
  set_viewport(pane_x, pane_y, 1016, pane_h);
  program_line_width = 38;
  handle_edit_key(0, -1, 0);
  open_item("(*DRILLING)", "(**SPOT DRILL)");
  draw_quick_code_window();
  code_help_request = 1;
  refresh_code_help();
  code_help_request = -1;
  tick_count.store(0x20);
  refresh_code_help();
  EXPECT_NE(pages_test::text_row(2 + 5).find("SPOT DRILL"), std::string::npos);
  // Gives each palette index its own colour for the picture: the low three bits set red, the next
  // three green and the top two blue. Index 79 gives red 255, green 36 and blue 85.
  for (int i = 0; i < 256; ++i)
    screen_palette_argb[i] = 0xFF000000u | uint32_t((i & 7) * 255 / 7) << 16 | uint32_t(((i >> 3) & 7) * 255 / 7) << 8 |
                             uint32_t(((i >> 6) & 3) * 255 / 3);
  // The configuration name is part of the file name, so builds of different configurations do not
  // overwrite each other's picture.
  std::string path = std::string(ZELK_BINARY_DIR) + "/tests/quick_code_window_" + config_name + ".bmp";
  ASSERT_TRUE(write_screen_bmp(path.c_str()));
}

// The code is the letter plus 0, 32, 64 or 96, and the same letter can differ by block: P gets 32
// after G04 and 96 after M98. The order of G codes counts too, since G150 on its own gives P 96
// but G01 before it gives 32.
TEST_F(quick_code, LetterFormOfAFieldByUnitsAndBlock) {
  struct form_case {
    const char* block;
    bool metric;
    char letter;
    int16_t code;
  };
  const form_case cases[] = {
      {"G01 X1.", false, 'X', 'X'},           {"G01 X1.", true, 'X', 'X' + 32},
      {"G01 U1.", true, 'U', 'U'},            {"G01 A1.", false, 'A', 'A' + 32},
      {"G01 F1.", true, 'F', 'F' + 32},       {"G01 F1.", false, 'F', 'F'},
      {"T1 M06", false, 'T', 'T' + 64},       {"G04 P1.", false, 'P', 'P' + 32},
      {"N10 G00", true, 'N', 'N' + 96},       {"M98 P100", false, 'P', 'P' + 96},
      {"G150 P100 Z-1.", true, 'P', 'P' + 96}, {"G01 G150 P100", true, 'P', 'P' + 32},
      {"G65 P9000 A1. D1", false, 'D', 'D'},  {"G65 P9000 A1.", false, 'L', 'L' + 96},
      {"G65 P9000 A1.", true, 'A', 'A'},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.letter + (c.metric ? " metric" : " inch"));
    fresh_program_store(c.metric);
    reset_modal_codes();
    bytes items = tokenize(c.block);
    ASSERT_FALSE(items.empty());
    // The block is built by hand 200 bytes past the used end, so it overlaps no stored program.
    int32_t block = memory_used_end + 200;
    uint8_t* at = program_memory + block;
    at[0] = '@';
    // The length covers the items plus '@', ';' and the two length bytes. Six bytes of items give
    // 10, with ';' at byte 8 and the length repeated at byte 9.
    at[1] = uint8_t(items.size() + 4);
    std::memcpy(at + 2, items.data(), items.size());
    at[items.size() + 2] = ';';
    at[items.size() + 3] = at[1];
    EXPECT_EQ(field_letter_code(int16_t(c.letter), block), c.code);
  }
}

// Through main-loop passes: the input line's filter hands the typed keys to
// the field kinds, which take what fits the field and refuse the rest.
struct quick_code_passes : quick_code {
  pass_harness harness;  // fresh control RAM before the store is laid out
};

TEST_F(quick_code_passes, TypedKeysReachTheFieldThroughTheInputLine) {
  start({"G00 X1.", "M30"});
  open_item("(*MOVES)", "(**LINE)");
  quick_code_dispatch(KWRITE);
  ASSERT_EQ(quick_code_fill.active, -1);
  harness.keys({'1', '.', '5'});
  harness.run(4);
  EXPECT_EQ(input(), "1.5");
  EXPECT_EQ(invalid_key_until, 0);
  // A letter does not fit a numeric field, so the line keeps 1.5 and the warning time, still 0
  // after the digits, is set.
  harness.keys({'X'});
  harness.run(2);
  EXPECT_EQ(input(), "1.5");
  EXPECT_GT(invalid_key_until, 0);
  quick_code_dispatch(KWRITE);
  EXPECT_EQ(quick_code_question_active(), 1);
  harness.keys({'y'});
  harness.run(2);
  // The key was typed in lower case, yet the mark holds a capital. The dispatch that follows still
  // gets the raw 'y' and must accept it as yes.
  EXPECT_EQ(quick_code_mark.state, 'Y');  // the input line stored the answer upper case
  quick_code_dispatch('y');
  EXPECT_EQ(quick_code_fill.active, 0);
  EXPECT_EQ(program_text(), text_of({"O1000", "G00 X1.", "G01 X1.5 F10.", "M30"}));
}

}  // namespace
