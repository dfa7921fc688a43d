// The POCKET TOOL TABLE page and the pocket edits: the cursor over 84-pocket
// screens with the positions beyond the last pocket skipped, the pocket
// codes with the neighbours a large tool reserves and the clean-up, tool
// numbers with their refusals, ORIGIN's clearing, emptying and sequencing by
// changer type, the same edits from the pocket columns of the PROGRAM TOOL
// OFFSETS page, the stored tables' survival of a RAM reset, and a golden
// snapshot.
#include <gtest/gtest.h>

#include <string>

#include "executive/control_ram.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "offsets/pocket_table.h"
#include "offsets_fixture.h"
#include "toolchanger/tool_changer.h"

namespace {

// Fixture for the pocket page, shown in MEM with 24 pockets and changer type 0. The tests write
// the tables directly, drive the page by typed text and keys, then read the tables back. Entry 0
// of both tables stands for the spindle, entries 1 to N for the pockets.
struct PocketPage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 24);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_COMMANDS;
    show_page(PAGE_POCKET_TOOL_TABLE, draw_pocket_tool_table_page);
  }
  void TearDown() override {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    // Takes back the CS4_EXTRA_LARGE_TOOLS bit that one test sets in this parameter; left on, it
    // would change which L codes the page accepts.
    set_parameter_by_number(315, 0);
    tool_in_spindle.store(0);
    tc_current_pocket = 0;
    staging_tool = 0;
    shuttle_tool = 0;
  }
  // Codes of entries 0..n as a string ('_' for blank) and the tools.
  static std::string codes(int n) {
    std::string s;
    // The bound is inclusive, so n pockets give n + 1 characters: the spindle's code first, then
    // pocket 1 at index 1.
    for (int p = 0; p <= n; ++p) s += pocket_flags[p] == ' ' ? '_' : pocket_flags[p];
    return s;
  }
  // Writes as many entries as the string has characters. Later entries keep their old codes, so
  // the string must cover entries 0 to N, 25 characters for 24 pockets.
  static void set_codes(const char* s) {
    for (int p = 0; s[p]; ++p) pocket_flags[p] = s[p] == '_' ? ' ' : s[p];
  }
  // Gives pocket p the tool p, reserved pockets included. A pocket that an edit empties then shows
  // as 0, and a moved tool is told by its number.
  static void tools_by_pocket(int n) {
    for (int p = 0; p <= n; ++p) pocket_tool_table[p] = int16_t(p);
  }
  // Puts the cursor on the pocket directly instead of walking there. The old message is wiped
  // first, so a check of message() afterwards sees just what this key produced.
  void enter(const char* text, int16_t pocket, int16_t key = KWRITE) {
    pocket_page_cursor = pocket;
    show_message("", 0);
    type(text);
    press(key);
  }
};

TEST_F(PocketPage, CursorSkipsPositionsBeyondTheLastPocket) {
  struct move_case {
    const char* name;
    int16_t before, key, after;
  };
  // The sideways step is 14 pockets, wrapping after three steps (42). RIGHT from 20 tries 34,
  // which is beyond 24, then 48, which is 6 again. RIGHT from 12 tries 26 and 40 and comes round
  // to 12. UP and DOWN do not wrap at the ends.
  const move_case cases[] = {
      {"RIGHT from 20 wraps to 6", 20, KRIGHT, 6},
      {"RIGHT from 12 passes 26 and 40 and stays", 12, KRIGHT, 12},
      {"LEFT from 3 tries 31, lands on 17", 3, KLEFT, 17},
      {"RIGHT from 3 to 17", 3, KRIGHT, 17},
      {"END", 5, KEND, 24},
      {"HOME", 17, KHOME, 0},
      {"UP at 0", 0, KUP, 0},
      {"DOWN at the last pocket", 24, KDOWN, 24},
  };
  for (const move_case& c : cases) {
    pocket_page_cursor = c.before;
    press(c.key);
    EXPECT_EQ(pocket_page_cursor, c.after) << c.name;
  }
  // Pockets beyond N are empty cells; the screen page follows the cursor.
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 150);
  press(KEND);
  EXPECT_EQ(pocket_page_cursor, 150);
  // Screens count from 0 and hold 84 positions, so 150 lies on the second one.
  EXPECT_EQ(pocket_page_screen, 1);
}

// One row is one typed code: the codes before, the edit, and what both tables must hold
// afterwards. The before and after strings need n + 1 characters.
struct code_case {
  const char* name;
  int16_t n;
  const char* before;   // codes of entries 0..n
  const char* typed;
  int16_t pocket;
  const char* after;
  const char* message;
  // The order of the two does not matter. 0 can mean none because the check below starts at pocket
  // 1.
  int16_t emptied[2];   // pockets whose tools are gone (0: none)
};

TEST_F(PocketPage, PocketCodesReserveAndReleaseTheirNeighbours) {
  // The pockets form a ring without the spindle, so pocket 1 reserves 24 and 2. Lower-case l and h
  // both reserve neighbours and set the spindle code to L, and the earlier lower-case code turns
  // into its capital. Typing h on 8 while 3 holds h gives H on 3, and since H reserves nothing, 2
  // and 4 become blank while 7 and 9 become reserved.
  const code_case cases[] = {
      {"L on pocket 5", 10, "___________", "L", 5, "____-L-____", "", {4, 6}},
      {"L on pocket 1 of 24 reserves 24 and 2", 24, "_________________________", "L", 1, "_L-_____________________-", "", {24, 2}},
      {"L back to blank releases 4 and 6", 10, "____-L-____", " ", 5, "___________", "", {0, 0}},
      {"l marks the spindle large and the other l becomes L", 10, "__-l-______", "l", 8, "L_-L-__-l-_", "", {7, 9}},
      {"h turns the other h into H, whose pockets are released", 10, "__-h-______", "h", 8, "L__H___-h-_", "", {7, 9}},
      {"l back to blank clears the spindle code", 10, "L___-l-____", " ", 5, "___________", "", {0, 0}},
      {"l to h keeps the spindle code", 10, "L___-l-____", "h", 5, "L___-h-____", "", {4, 6}},
      {"H needs no empty neighbours", 10, "___________", "H", 3, "___H_______", "", {0, 0}},
      {"a reserved pocket takes no code", 10, "____-L-____", "H", 4, "____-L-____", "INVALID NUMBER", {0, 0}},
      {"the spindle takes H", 10, "___________", "H", 0, "H__________", "", {0, 0}},
      {"the spindle takes no L", 10, "___________", "L", 0, "___________", "INVALID NUMBER", {0, 0}},
      {"L beside a reserved pocket without EXTRA-LARGE TOOLS", 10, "____-L-____", "L", 7, "____-L-L-__", "", {6, 8}},
  };
  for (const code_case& c : cases) {
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, c.n);
    set_codes(c.before);
    // Reserved pockets get tools here too. That is how the l to h row can show 4 and 6 being
    // emptied again, and the row that goes back to blank can show that releasing a pocket leaves
    // its tool number alone.
    tools_by_pocket(c.n);
    enter(c.typed, c.pocket);
    EXPECT_EQ(codes(c.n), c.after) << c.name;
    EXPECT_EQ(message(), c.message) << c.name;
    for (int16_t p = 1; p <= c.n; ++p) {
      const bool emptied = p == c.emptied[0] || p == c.emptied[1];
      EXPECT_EQ(pocket_tool_table[p], emptied ? 0 : p) << c.name << " pocket " << p;
    }
    // Holds for the refused rows as well: a refused code is used up and does not stay in the input
    // line.
    EXPECT_EQ(input_line_length, 0) << c.name;
    EXPECT_TRUE(check_word_valid()) << c.name;
  }
}

// With the switch bit on, L on pocket 7 is refused because its neighbour 6 is already reserved by
// the L on 5. The last row of the table above makes the same edit without the bit and is accepted.
TEST_F(PocketPage, ExtraLargeToolsRefusesALargeCodeBesideAReservedPocket) {
  set_parameter_by_number(315, CS4_EXTRA_LARGE_TOOLS);
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 10);
  set_codes("____-L-____");
  tools_by_pocket(10);
  enter("L", 7);
  EXPECT_EQ(message(), "BAD XL TOOL PKT");
  EXPECT_EQ(codes(10), "____-L-____");
  // A refusal must leave no half-done edit. An accepted L on 7 would have emptied pocket 8, so
  // tool 8 still being there shows that nothing was touched.
  EXPECT_EQ(pocket_tool_table[8], 8);
  enter("H", 7);  // a heavy small tool needs no room
  EXPECT_EQ(codes(10), "____-L-H___");
}

// One row is one typed tool number. The refused field is compared for equality with the message
// test, so an unexpected refusal fails just like a missing one.
struct number_case {
  const char* name;
  int16_t changer;
  const char* typed;
  int16_t pocket;
  int16_t key;
  bool refused;
  int16_t pocket_tool;  // the cursor pocket's tool afterwards
};

TEST_F(PocketPage, ToolNumbersRefuseDuplicatesReservedPocketsAndRange) {
  // With 24 pockets a carousel takes tools up to 25, one more than the pockets, as one tool sits
  // in the spindle. The reserved-pocket row types 25 because that number is in range and in no
  // pocket, so the reservation alone can refuse it. Retyping the tool a pocket already holds
  // counts as a duplicate.
  const number_case cases[] = {
      {"a tool already in another pocket", 0, "3", 7, KWRITE, true, 7},
      {"the tool the pocket already holds", 0, "7", 7, KWRITE, true, 7},
      {"a reserved pocket", 0, "25", 4, KWRITE, true, 0},
      {"beyond N + 1 for a carousel", 0, "26", 7, KWRITE, true, 7},
      {"N + 1 for a carousel", 0, "25", 7, KWRITE, false, 25},
      {"up to 200 for a side-mount changer", 5, "200", 7, KWRITE, false, 200},
      {"beyond 200", 5, "201", 7, KWRITE, true, 7},
      {"letters", 0, "1A", 7, KWRITE, true, 7},
      {"0 empties the pocket", 0, "0", 7, KWRITE, false, 0},
  };
  for (const number_case& c : cases) {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.changer);
    tools_by_pocket(24);
    set_codes("____-L-__________________");
    // set_codes writes codes without touching tools, so the two reserved pockets are emptied by
    // hand to match what an L on pocket 5 leaves behind.
    pocket_tool_table[4] = pocket_tool_table[6] = 0;
    enter(c.typed, c.pocket, c.key);
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.name;
    EXPECT_EQ(pocket_tool_table[c.pocket], c.pocket_tool) << c.name;
    // Whatever a refused number left in the input line must not run into the next row's digits.
    clear_input_line();
  }
}

TEST_F(PocketPage, SpindleEntryTakesTheSpindleTool) {
  tools_by_pocket(24);
  pocket_tool_table[0] = 0;
  // Tool 9 has to leave its pocket first, since a tool already in another pocket is refused.
  pocket_tool_table[9] = 0;
  enter("9", 0);
  EXPECT_EQ(pocket_tool_table[0], 9);
  // Writing entry 0 has to reach three places together: the table entry, the tool in the spindle
  // and the commanded tool.
  EXPECT_EQ(tool_in_spindle.load(), 9);
  EXPECT_EQ(commanded_tool, 9);
}

// The typed digit picks what ORIGIN does: 3 blanks the codes, the spindle's included, and keeps
// the tools; 0 empties the tools after a Y.
TEST_F(PocketPage, OriginClearsCodesEmptiesOrSequences) {
  tools_by_pocket(24);
  set_codes("L___-l-__________________");
  tool_in_spindle.store(5);
  enter("3", 0, KZORIG);  // no question
  EXPECT_EQ(codes(24), "_________________________");
  EXPECT_EQ(pocket_tool_table[5], 5);
  // The answer is posted before the page is driven, so it is already waiting when ORIGIN asks.
  post_key('N', 0);
  enter("0", 0, KZORIG);
  EXPECT_EQ(pocket_tool_table[5], 5);
  post_key('Y', 0);
  enter("0", 0, KZORIG);
  for (int p = 0; p <= 24; ++p) EXPECT_EQ(pocket_tool_table[p], 0) << p;
  // tools_by_pocket had left entry 0 at 0 anyway; this word held 5, so it is the one that proves
  // the spindle was emptied.
  EXPECT_EQ(tool_in_spindle.load(), 0);
  EXPECT_TRUE(check_word_valid());
}

TEST_F(PocketPage, OriginRefusedWhileRunningAndForAType10ChangerHoldingATool) {
  tools_by_pocket(24);
  cycle_running = -1;
  // A Y is waiting, so a missing answer cannot be what stops the emptying; the running cycle is.
  post_key('Y', 0);
  enter("0", 0, KZORIG);
  EXPECT_EQ(message(), "WAIT OR RESET");
  cycle_running = 0;
  // Drops the Y if the refusal left it unread, so it cannot answer a later question.
  clear_key_queue();
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 10);
  staging_tool = 4;
  enter("3", 0, KZORIG);
  EXPECT_EQ(message(), "INVALID TOOL");
  EXPECT_EQ(pocket_tool_table[3], 3);
}

struct sequence_case {
  const char* name;
  int16_t changer;
  int16_t current_pocket;
  int16_t spindle_entry, spindle_tool;
  int16_t pockets[21];  // tools of pockets 1..20 (index 0 unused)
};

TEST_F(PocketPage, SequencingByChangerTypeSkipsReservedPockets) {
  // Pockets 3 and 5 are reserved and get 0. A carousel numbers on across the gap: spindle 1,
  // pockets 1 and 2 get 2 and 3, pocket 4 gets 4, pocket 6 gets 5. Types 7 and 8 do the same from
  // 1. Type 10 does not close the gap: pocket 4 holds 4 and pocket 6 holds 6.
  const sequence_case cases[] = {
      {"a carousel: the spindle holds 1", 0, 0, 1, 1, {0, 2, 3, 0, 4, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"types 7 and 8: pockets from 1, the spindle entry kept", 7, 0, 99, 1, {0, 1, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"type 8", 8, 0, 99, 1, {0, 1, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"type 10: pocket i holds i, the spindle the current pocket", 10, 6, 6, 6, {0, 1, 2, 0, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"type 10 at no pocket: the spindle holds 1", 10, 0, 1, 1, {0, 1, 2, 0, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
  };
  for (const sequence_case& c : cases) {
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.changer);
    set_codes("___-L-_______________");
    // 99 is a marker that no sequence produces, so a spindle entry left alone can be told from one
    // written anew.
    pocket_tool_table[0] = 99;
    tc_current_pocket = c.current_pocket;
    post_key('Y', 0);
    enter("", 0, KZORIG);
    EXPECT_EQ(pocket_tool_table[0], c.spindle_entry) << c.name;
    EXPECT_EQ(tool_in_spindle.load(), c.spindle_tool) << c.name;
    for (int p = 1; p <= 20; ++p) EXPECT_EQ(pocket_tool_table[p], c.pockets[p]) << c.name << " pocket " << p;
  }
  // Without reserved pockets a carousel of 20 gives pockets 1..20 the tools 2..21.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
  set_codes("_____________________");
  post_key('Y', 0);
  enter("1", 0, KZORIG);
  for (int p = 1; p <= 20; ++p) EXPECT_EQ(pocket_tool_table[p], p + 1) << p;
}

TEST_F(PocketPage, TheToolOffsetsPagePocketColumnsEditTheSameTables) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5);
  set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, 24);
  tools_by_pocket(24);
  // Empties pocket 9 so that it can receive tool 3; an occupied pocket is refused, as the entry of
  // 4 below shows.
  pocket_tool_table[9] = 0;
  show_page(PAGE_JOG_OFFSETS, draw_tool_offsets_page);
  tool_page_cursor_row = 2;  // tool 3, in pocket 3
  tool_page_cursor_column = 9;
  tool_page_column_set = 1;
  type("9");
  press(KWRITE);
  EXPECT_EQ(pocket_tool_table[9], 3);
  // Writing a pocket number moves the tool: its former pocket becomes empty, so the tool is never
  // in two pockets.
  EXPECT_EQ(pocket_tool_table[3], 0);
  type("4");  // pocket 4 holds tool 4
  press(KWRITE);
  EXPECT_EQ(message(), "INVALID NUMBER");
  clear_input_line();
  tool_page_cursor_column = 10;
  // The code goes to the pocket that now holds the row's tool, 9 and no longer 3. Its neighbours
  // are reserved and tool 8 loses its place, as on the pocket page.
  type("L");
  press(KWRITE);
  EXPECT_EQ(pocket_flags[9], 'L');
  EXPECT_EQ(pocket_flags[8], '-');
  EXPECT_EQ(pocket_flags[10], '-');
  EXPECT_EQ(pocket_tool_table[8], 0);
  type("8");  // a reserved pocket
  tool_page_cursor_column = 9;
  press(KWRITE);
  EXPECT_EQ(message(), "INVALID NUMBER");
  // Pocket 8 is empty by now, so it is the reservation that refuses the move, and tool 3 stays in
  // 9.
  EXPECT_EQ(pocket_tool_table[9], 3);
  clear_input_line();
}

TEST_F(PocketPage, TablesSurviveARamResetAndTheCursorGoesHome) {
  pocket_tool_table[5] = 17;
  pocket_flags[5] = 'L';
  pocket_page_cursor = 12;
  // Clears working words such as the page cursor but must leave the stored pocket tables as they
  // are.
  reset_control_ram();
  EXPECT_EQ(pocket_tool_table[5], 17);
  EXPECT_EQ(pocket_flags[5], 'L');
  EXPECT_EQ(pocket_page_cursor, 0);
}

// Pockets 1..24 with a large tool in 5 and the carousel at pocket 3. The PPM file is written for viewing.
TEST_F(PocketPage, GoldenSnapshot) {
  tools_by_pocket(24);
  set_codes("____-L-____H_____________");
  pocket_tool_table[4] = pocket_tool_table[6] = 0;
  tc_current_pocket = 3;
  tc_target_pocket = 7;
  pocket_page_cursor = 17;
  // The tables were changed behind the page's back; the key moves the cursor from 17 to 18 and
  // gets the page drawn with them.
  press(KDOWN);
  const int w = desc_width(rec->desc), h = desc_height(rec->desc);
  pages_test::save_region("pocket_table_mill", rec->x, rec->y, w, h);
  // Rows are 14 pixels high and entry 0 is at y 33, so pocket 5 is read at 33 + 70 = 103.
  EXPECT_NE(text_at(2, 33 + 5 * 14, 13).find("  5 L"), std::string::npos) << text_at(2, 33 + 5 * 14, 13);
  const uint64_t hash = pages_test::region_hash(rec->x, rec->y, w, h);
  // The hash covers the page's whole rectangle, so an intended change of layout needs a new number
  // here. It is printed on failure, and the picture has been saved before the comparison.
  EXPECT_EQ(hash, 13639745121599759748ull) << hash;
  // TearDown does not reset this word, so it is put back here.
  tc_target_pocket = 0;
}

}  // namespace
