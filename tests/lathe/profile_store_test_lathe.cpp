// The lathe's profile store: a cleared profile (rapid row 0, start row 1),
// the links, O80000 written and read back with its gaps packed out, written
// anew while it is the current program, the units converted once, typed
// O80000 texts read without storing outside the table, and the corner
// records worked out on radii.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/setting_numbers.h"

namespace {

// Fixture whose tests each start with every profile cleared, no names, inch units and an empty
// message line. The helpers put rows straight into shape_table; write_shape_program turns them
// into O80000 and read_shape_program brings them back, so a test can compare table and text on
// either side of that trip.
struct profile_store : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_shape_table_words();
    reset_shape_store_words();
    // Zeroed rows would not be enough: clear_shape also gives row 0 the type -2 and row 1 the type
    // -1, which several tests expect without setting them.
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    set_setting(SETTING_DIMENSIONING, 0);
    message_line_text[0] = 0;
  }
  // Runs even after a failed ASSERT, so metric units or a memory lock set by one test do not carry
  // over to the next.
  void TearDown() override {
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  }
  // The rows of a profile lie one after another in a flat array, and writes through this pointer
  // change the table itself. The row number is not checked.
  static int32_t* row(int16_t p, int16_t r) { return &shape_table[p][r * shape_row_size]; }
  // A copy of the seven values of a row, in the order type, X, Z, angle, chamfer, corner radius,
  // corner index.
  static std::vector<int32_t> fields(int16_t p, int16_t r) { return {row(p, r), row(p, r) + 7}; }
  // Writes only as many fields as the list holds. A three-value list sets type, X and Z and leaves
  // the rest of the row as it was.
  static void set_row(int16_t p, int16_t r, std::vector<int32_t> f) {
    for (size_t i = 0; i < f.size(); ++i) row(p, r)[i] = f[i];
  }
  // The index counts from 0 and the name from 1: name(3) stores "   4  ", matching the section
  // (S4). Tests that expect a section call this before write_shape_program.
  static void name(int16_t p) { std::snprintf(shape_names[p], shape_name_size, "   %d  ", p + 1); }
  static std::string o80000() {
    const int16_t index = find_program(SHAPE_PROGRAM_NUMBER);
    return index < 0 ? "(none)" : blocks_text(program_offsets[index]);
  }
  // Stands in for switching the control off and on: table and names are lost while program memory
  // and settings stay, so whatever the table holds afterwards was read from O80000.
  static void restart_and_read() {
    reset_shape_table_words();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    read_shape_program();
  }
};

TEST_F(profile_store, AClearedProfileHasItsRapidAndStartRows) {
  // Every field is non-zero, so each 0 found later is the work of clear_shape. The 12 also differs
  // from 2 x 5 = 10, which shows the index is kept and not worked out again from the row.
  set_row(2, 5, {1, 7, 8, 9, 10, 11, 12});
  clear_shape(2);
  EXPECT_EQ(fields(2, 0), (std::vector<int32_t>{-2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fields(2, 1), (std::vector<int32_t>{-1, 0, 0, 0, 0, 0, 0}));
  for (int16_t r = 2; r < shape_row_count; ++r) EXPECT_EQ(row(2, r)[SHAPE_TYPE], SHAPE_NONE) << r;
  EXPECT_EQ(row(2, 5)[SHAPE_CORNER_SLOT], 12);  // the corner index is kept
  for (int f = SHAPE_X; f <= SHAPE_CORNER_RADIUS; ++f) EXPECT_EQ(row(2, 5)[f], 0);
}

TEST_F(profile_store, TheLinksOfRowsZeroToThree) {
  set_row(0, 2, {1, 10000, -5000});
  set_row(0, 3, {1, 20000, -5000});
  recompute_shape_links(0);
  const int32_t* block = shape_table[0];
  // Links are row numbers. Rows 0 and 1 are each other's previous row, then row 2 points back to 1
  // and row 3 to 2. Forwards, the last used row 3 leads to the start row 1, not to the rapid row
  // 0.
  EXPECT_EQ(std::vector<int32_t>(block + shape_previous_links, block + shape_previous_links + 4),
            (std::vector<int32_t>{1, 0, 1, 2}));
  EXPECT_EQ(block[shape_next_links + 3], 1);
  EXPECT_EQ(block[shape_next_links + 0], 1);
  EXPECT_EQ(block[shape_next_links + 2], 3);
}

TEST_F(profile_store, OnlyProfileFourWritesItsSectionAndReadsBackNamed) {
  open(1234, {"G00 X1."});
  name(3);
  set_row(3, 0, {-2, 30000, 1000, 0, 0, 0, 0});
  set_row(3, 1, {-1, 20000, 0, 0, 0, 0, 0});
  set_row(3, 2, {1, 20000, -10000, 1800000, 0, 500, 4});
  write_shape_program();
  // The whole text is compared, so a line for an unused row or a section for another profile would
  // fail here. The 4 that ends the last element line is the corner index, 2 x row 2.
  EXPECT_EQ(o80000(), shown("O80000") + "\n;\n(KWZ SHAPE PROGRAM) ;\n;\n(S4) ;\n(-2 30000 1000 0 0 0 0) ;\n" +
                          "(-1 20000 0 0 0 0 0) ;\n(1 20000 -10000 1800000 0 500 4) ;\n;\n" +
                          "(END OF KWZ SHAPE PROGRAM) ;\n");
  EXPECT_EQ(program_numbers[current_program], 1234);
  // Profile 2 holds something that O80000 has no section for: it stays.
  reset_shape_names();
  set_row(1, 2, {1, 555, 666, 0, 0, 0, 0});
  // Spoils the three rows first, so that the values found after reading can only have come from
  // the program text.
  for (int16_t r = 0; r < 3; ++r) set_row(3, r, {4, 0, 0, 0, 0, 0, 0});
  read_shape_program();
  EXPECT_EQ(std::string(shape_names[3]), "   4  ");
  EXPECT_EQ(fields(3, 2), (std::vector<int32_t>{1, 20000, -10000, 1800000, 0, 500, 4}));
  EXPECT_EQ(fields(1, 2), (std::vector<int32_t>{1, 555, 666, 0, 0, 0, 0}));
  EXPECT_EQ(std::string(shape_names[1]), "Empty ");
}

TEST_F(profile_store, AGapIsPackedOutAndTheGivenElementLineReadsBack) {
  open(1234, {"G00 X1."});
  name(0);
  set_row(0, 2, {1, 10000, -1000, 0, 0, 0, 0});
  set_row(0, 3, {1, 12000, -1000, 0, 0, 0, 0});
  // Row 4 stays empty, so this is the fifth element line written and comes back in row 4. Its
  // corner index returns as the 6 it was written with, not as 2 x 4 = 8.
  set_row(0, 5, {1, 25000, -12500, 0, 0, 500, 6});
  write_shape_program();
  restart_and_read();
  EXPECT_EQ(fields(0, 4), (std::vector<int32_t>{1, 25000, -12500, 0, 0, 500, 6}));
  EXPECT_EQ(row(0, 5)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(row(0, 1)[SHAPE_TYPE], SHAPE_START);
}

TEST_F(profile_store, O80000CurrentIsWrittenAnewAndSelectedAgain) {
  open(1234, {"G00 X1."});
  // No profile is named yet, so this first call only creates an O80000 without sections, which
  // edit can then make the current program.
  write_shape_program();
  edit(SHAPE_PROGRAM_NUMBER);
  operating_mode = MODE_MEM;
  name(1);
  set_row(1, 2, {1, 4000, -3000, 0, 0, 0, 0});
  write_shape_program();
  EXPECT_EQ(message(), "");
  EXPECT_NE(o80000().find("(S2)"), std::string::npos) << o80000();
  EXPECT_NE(o80000().find("(1 4000 -3000 0 0 0 0)"), std::string::npos) << o80000();
  EXPECT_EQ(program_numbers[current_program], SHAPE_PROGRAM_NUMBER);
  EXPECT_EQ(operating_mode, MODE_MEM);
  expect_sound();
}

TEST_F(profile_store, LockedOrFullMemoryAppendsToNoOtherProgram) {
  open(1234, {"G00 X1.", "G01 Z2."});
  // Taken before the failed writes; an element line that ended up in the current program instead
  // of O80000 would change this text.
  const std::string text = program_text();
  name(0);
  set_setting(SETTING_PROG_MEMORY_LOCK, 1);
  write_shape_program();
  EXPECT_EQ(message(), "MEMORY LOCKED");
  EXPECT_LT(find_program(SHAPE_PROGRAM_NUMBER), 0);
  set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  // Leaves room for only 4 more, too little for the O80000 text, so the write has to fail for lack
  // of space and not because of the lock.
  program_memory_size = memory_used_end + 4;
  write_shape_program();
  EXPECT_LT(find_program(SHAPE_PROGRAM_NUMBER), 0);
  EXPECT_EQ(program_numbers[current_program], 1234);
  // The program is looked up again by its number, because its offset may have moved since it was
  // opened.
  EXPECT_EQ(blocks_text(program_offsets[find_program(1234)]), text);
  expect_sound();
}

TEST_F(profile_store, UnitsConvertOnceAndARestartAloneNothing) {
  set_setting(SETTING_DIMENSIONING, 1);
  open(1234, {"G00 X1."});
  name(0);
  // Each length is a multiple of 254, so dividing by 2.54 is exact: 25400 gives 10000, -12700
  // gives -5000, 254 gives 100 and 2540 gives 1000. Type, angle and corner index are not lengths
  // and must stay.
  set_row(0, 2, {1, 25400, -12700, 1350000, 254, 2540, 4});
  write_shape_program();
  EXPECT_EQ(shape_units_seen, 1);
  const std::string saved = o80000();
  // Saved on a metric machine: restarts change nothing, byte for byte.
  restart_and_read();
  restart_and_read();
  EXPECT_EQ(fields(0, 2), (std::vector<int32_t>{1, 25400, -12700, 1350000, 254, 2540, 4}));
  EXPECT_EQ(o80000(), saved);
  // Inch: converted once (the angle kept), O80000 rewritten.
  set_setting(SETTING_DIMENSIONING, 0);
  restart_and_read();
  EXPECT_EQ(fields(0, 2), (std::vector<int32_t>{1, 10000, -5000, 1350000, 100, 1000, 4}));
  EXPECT_EQ(shape_units_seen, 0);
  const std::string converted = o80000();
  // The text must hold the inch values too. If only the table were converted, a later restart
  // would read the metric numbers again.
  EXPECT_NE(converted.find("(1 10000 -5000 1350000 100 1000 4)"), std::string::npos) << converted;
  // Entering again converts nothing.
  restart_and_read();
  EXPECT_EQ(row(0, 2)[SHAPE_X], 10000);
  EXPECT_EQ(o80000(), converted);
  // And X 10000 to metric is 25400.
  set_setting(SETTING_DIMENSIONING, 1);
  restart_and_read();
  EXPECT_EQ(row(0, 2)[SHAPE_X], 25400);
  EXPECT_EQ(row(0, 2)[SHAPE_ANGLE], 1350000);
}

// One typed O80000 text and what the table must hold after reading it. The check runs after
// read_shape_program, while its case is still the one named in the trace.
struct typed_case {
  const char* what;
  std::vector<std::string> lines;
  bool next_program;  // O80001 with a profile section after O80000
  std::function<void()> check;
};

TEST_F(profile_store, HostileTextsStoreNothingOutsideTheTable) {
  // Exactly 60 characters, with values such as 2222222222 that are beyond the int32_t limit of
  // 2147483647. The line after it must land in row 0, so the refused line may not use up a row.
  const std::string sixty = "(1 1111111111 2222222222 3333333333 4444444444 5555555555 6)";
  std::vector<std::string> thirty_one = {"(KWZ SHAPE PROGRAM)", "(S4)"};
  // The first thirty lines fill rows 0 to 29. The last one carries 99 so that it can be told apart
  // if it is stored anywhere.
  for (int i = 0; i < 31; ++i) thirty_one.push_back(i == 30 ? "(1 99 99 0 0 0 0)" : "(1 5 5 0 0 0 0)");
  const std::vector<typed_case> cases = {
      {"(S0) and (S11) name no profile",
       {"(KWZ SHAPE PROGRAM)", "(S0)", "(1 9 9 0 0 0 0)", "(S11)", "(1 9 9 0 0 0 0)", "(END OF KWZ SHAPE PROGRAM)"},
       false,
       [&] {
         for (int16_t s = 0; s < shape_count; ++s) EXPECT_EQ(std::string(shape_names[s]), "Empty ") << s;
         for (int16_t s = 0; s < shape_count; ++s) EXPECT_EQ(row(s, 2)[SHAPE_TYPE], SHAPE_NONE) << s;
       }},
      {"a 31st element line has no row",
       thirty_one,
       false,
       [&] {
         EXPECT_EQ(fields(3, 29), (std::vector<int32_t>{1, 5, 5, 0, 0, 0, 0}));
         // The links share the array with the rows, so a 31st row stored past the end could show
         // up here.
         EXPECT_EQ(shape_table[3][shape_next_links], 0);
       }},
      {"an eighth value has no field",
       {"(KWZ SHAPE PROGRAM)", "(S2)", "(-2 1 2 3 4 5 6 7)", "(END OF KWZ SHAPE PROGRAM)"},
       false,
       [&] {
         EXPECT_EQ(fields(1, 0), (std::vector<int32_t>{-2, 1, 2, 3, 4, 5, 6}));
         // Row 1 lies behind row 0 in the table, so it is checked for a trace of the surplus 7.
         EXPECT_EQ(row(1, 1)[SHAPE_TYPE], SHAPE_START);
       }},
      {"a 60-character comment fills nothing",
       {"(KWZ SHAPE PROGRAM)", "(S1)", sixty, "(-2 5 6 0 0 0 0)", "(END OF KWZ SHAPE PROGRAM)"},
       false,
       [&] {
         EXPECT_EQ(fields(0, 0), (std::vector<int32_t>{-2, 5, 6, 0, 0, 0, 0}));
         EXPECT_EQ(row(0, 1)[SHAPE_TYPE], SHAPE_START);
       }},
      {"a corner index of 99 becomes 2 x its row",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-2 0 0 0 0 0 0)", "(-1 0 0 0 0 0 0)", "(1 1 0 0 0 100 99)",
        "(END OF KWZ SHAPE PROGRAM)"},
       false,
       [&] { EXPECT_EQ(row(0, 2)[SHAPE_CORNER_SLOT], 4); }},
      {"no end marker: reading stops at the program's end",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-2 5 6 0 0 0 0)"},
       true,
       [&] {
         EXPECT_EQ(row(0, 0)[SHAPE_X], 5);
         EXPECT_EQ(std::string(shape_names[1]), "Empty ");
         EXPECT_EQ(row(1, 0)[SHAPE_X], 0);
       }},
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty store, or the O80000 of the case before would still be there.
    fresh_program_store();
    reset_shape_table_words();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    ASSERT_EQ(add_program(SHAPE_PROGRAM_NUMBER, std::initializer_list<const char*>{}), 0);
    for (const std::string& line : c.lines) ASSERT_EQ(add_program_line(line), 0) << line;
    if (c.next_program) {
      // Added after the lines of O80000, because add_program_line puts its text into the program
      // added last. Reading past the end of O80000 would bring X 7 into profile 2.
      ASSERT_EQ(add_program(80001, {}), 0);
      ASSERT_EQ(add_program_line("(S2)"), 0);
      ASSERT_EQ(add_program_line("(-2 7 8 0 0 0 0)"), 0);
    }
    read_shape_program();
    c.check();
  }
}

// The corner records of a row between two feed moves, on radii in the
// drawing's frame: down Z then out in X turns clockwise (type 2).
TEST_F(profile_store, CornerRecordsAreWorkedOutOnRadii) {
  struct corner_case {
    const char* what;
    int32_t chamfer, radius;
    shape_corner_rec first, second;
  };
  // The path runs down Z at X 20000 to Z -10000, then out to X 30000. A size of 1000 is cut off
  // each leg: the first point lies at Z -10000 + 1000 = -9000, the second at X 20000 + 2 x 1000 =
  // 22000, since X is a diameter. The second record is an arc of type 2 for a radius and a line of
  // type 1 for a chamfer.
  const corner_case cases[] = {
      {"radius", 0, 1000, {1, 20000, -9000, 77}, {2, 22000, -10000, 1000}},
      {"chamfer", 1000, 0, {1, 20000, -9000, 77}, {1, 22000, -10000, 0}},
  };
  for (const corner_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_shape(0);
    // Row 2 has corner index 4, so its two records are entries 4 and 5.
    shape_corner_table[4] = {0, 0, 0, 77};  // the first record's radius word is kept
    set_row(0, 1, {-1, 20000, 0, 0, 0, 0, 0});
    set_row(0, 2, {1, 20000, -10000, 0, c.chamfer, c.radius, 4});
    set_row(0, 3, {1, 30000, -10000, 0, 0, 0, 0});
    uint8_t cornered[shape_row_count];
    EXPECT_EQ(compute_shape_corners(0, cornered), 0);
    const shape_corner_rec& a = shape_corner_table[4];
    const shape_corner_rec& b = shape_corner_table[5];
    EXPECT_EQ((std::vector<int32_t>{a.kind, a.x, a.y, a.radius}),
              (std::vector<int32_t>{c.first.kind, c.first.x, c.first.y, c.first.radius}));
    EXPECT_EQ((std::vector<int32_t>{b.kind, b.x, b.y, b.radius}),
              (std::vector<int32_t>{c.second.kind, c.second.x, c.second.y, c.second.radius}));
  }
  // A row followed by an arc leaves the records unchanged.
  shape_corner_table[4] = {9, 9, 9, 9};
  row(0, 3)[SHAPE_TYPE] = SHAPE_CW;
  uint8_t cornered[shape_row_count];
  compute_shape_corners(0, cornered);
  EXPECT_EQ(shape_corner_table[4].kind, 9);
  // This 1 is left from the chamfer case, the last one run above; with the cases in the other
  // order it would be 2.
  EXPECT_EQ(shape_corner_table[5].kind, 1);
}

}  // namespace
