// The I/O name rules: every row of the DIAGNOSTICS page's tables, with the
// machine that selects it, and the made names of the second bank.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "diagnostics/io_names.h"
#include "diagnostics_support.h"
#include "screen/widget_support.h"

namespace {

// Each check puts the machine into a known state through parameters and controller words, then
// asks the rule tables what an I/O number is called or reads as there. These values stand for the
// five rule tables, so that a case can hold its table as plain data and table() turns it into the
// span to search. The rules read the machine's current state at look-up, so parameters must be set
// before the search, and a rule found earlier must be looked up again after a change.
enum table_kind { IN1, OUT1, IN2, OUT2, BOARD2_OUT };

// The default branch serves BOARD2_OUT, so a new table_kind without its own case would silently be
// searched in the second board's table.
std::span<const io_name_rule> table(table_kind k) {
  switch (k) {
    case IN1: return first_bank_input_rules;
    case OUT1: return first_bank_output_rules;
    case IN2: return second_bank_input_rules;
    case OUT2: return second_bank_output_rules;
    default: return board2_output_rules;
  }
}

// Writes the whole parameter word: option bits set by an earlier call are replaced, not added to.
void par(int16_t number, int32_t value) { set_parameter_by_number(number, value); }
void tc(int16_t type) { par(PAR_TOOL_CHANGER_TYPE, type); }
void pallet(int16_t type) { par(PAR_PALLET_CHANGER_TYPE, type); }
// Does nothing on a LATHE build, which is why the rows that use it are marked mill_only.
void layout_1() {
  if constexpr (is_mill) tc_class = 1;
}

// One row: fit changes a plain machine into the one wanted, then I/O n of the chosen table must
// have exactly this name, padding blanks included. The machine text only labels a failure.
struct name_case {
  const char* machine;
  std::function<void()> fit;
  table_kind kind;
  int16_t n;
  const char* name;
  bool mill_only;
};

// A number without a matching rule gives "(none)", so the row fails with a readable text instead
// of dereferencing a null rule.
std::string name_of(table_kind k, int16_t n) {
  const io_name_rule* rule = find_io_name_rule(table(k), n);
  return rule ? io_rule_name(*rule, n) : "(none)";
}

TEST(IoNames, EveryRuleGivesItsName) {
  if constexpr (!is_mill) GTEST_SKIP() << "MILL names; the LATHE table names the lathe's I/O (diagnostics_page_test_lathe.cpp)";
  // Rows for the plain machine still need a callable, because the loop calls fit for every row it
  // runs.
  const auto none = [] {};
  const auto vector = [] { par(278, CS3_DIGITAL_SPINDLE_DRIVE); };
  // Several rows use one number under different options to pin down which rule wins. Output 26
  // with the relay board on and bank select 1 is "M23 Relay", but with the air shuttle bit set as
  // well it is "Move Shuttle Out". Output 24 falls back to "Probe Power" when the bank select is
  // 0.
  const name_case cases[] = {
      // first bank inputs
      {"plain", none, IN1, 8, "Emergency Stop  ", false},
      {"tc layout 1", layout_1, IN1, 1, "Carousel Home  *", true},
      {"tc layout 1", layout_1, IN1, 24, "Rot. Pal. Count*", true},
      {"changer 5", [] { tc(5); }, IN1, 1, "Pocket Down    *", false},
      {"changer 6", [] { tc(6); }, IN1, 2, "Pocket Up      *", false},
      {"changer 10", [] { tc(10); }, IN1, 3, "Tool One In Pos*", false},
      {"changer 10", [] { tc(10); }, IN1, 5, "Tool In Pos    *", false},
      {"changer 5", [] { tc(5); }, IN1, 4, "Low TSC Pressure", false},
      {"pallet 2", [] { pallet(2); }, IN1, 10, "APC Pal. Clamp *", false},
      {"pallet 2 hardcode", [] { pallet(2); par(315, CS4_PALLET_HARDCODE); }, IN1, 10, "M-Code Finish  *", false},
      {"vector drive", vector, IN1, 17, "SPARE           ", false},
      {"vector and layout 1", [&] { vector(); layout_1(); }, IN1, 20, "SPARE           ", true},
      {"pallet 4", [] { pallet(4); }, IN1, 22, "TC Door Open   *", false},
      {"pallet 4, no pool", [] { pallet(4); }, IN1, 23, "Spare           ", false},
      {"pallet 5, no pool", [] { pallet(5); }, IN1, 24, "Spare           ", false},
      {"pallet 4, pool", [] { pallet(4); par(PAR_PAL_POOL_PALLETS, 6); }, IN1, 23, "PPool Lifter Up ", false},
      {"pallet 5, pool", [] { pallet(5); par(PAR_PAL_POOL_PALLETS, 6); }, IN1, 24, "PPool Lift Down ", false},
      {"pallet 3", [] { pallet(3); }, IN1, 22, "APC Door        ", false},
      {"pallet 4", [] { pallet(4); }, IN1, 25, "Op Stat Locked *", false},
      {"pallet 5", [] { pallet(5); }, IN1, 27, "Pallet Up       ", false},
      {"pallet 4", [] { pallet(4); }, IN1, 28, "Pallet Down    *", false},
      // first bank outputs 0-15
      {"plain", none, OUT1, 0, "Power Servos    ", false},
      {"vector, DEL:Y", [&] { vector(); par(278, CS3_DIGITAL_SPINDLE_DRIVE | CS3_DEL_Y_SWITCH_ENABLE); }, OUT1, 15,
       "SP D:Y          ", false},
      {"vector, pallet 2", [&] { vector(); pallet(2); }, OUT1, 1, "APC Pallet Clmp*", false},
      {"vector, pallet 3", [&] { vector(); pallet(3); }, OUT1, 1, "APC Pallet Clmp*", false},
      {"vector, pallet 4", [&] { vector(); pallet(4); }, OUT1, 1, "Open TC Door    ", false},
      {"vector", vector, OUT1, 3, "SPARE           ", false},
      {"vector", vector, OUT1, 15, "SPARE           ", false},
      {"changer 5", [] { tc(5); }, OUT1, 8, "Disk ATC FWD    ", false},
      {"changer 6", [] { tc(6); }, OUT1, 9, "Disk ATC REV    ", false},
      {"changer 10", [] { tc(10); }, OUT1, 10, "Disk Carsl CW   ", false},
      {"changer 10", [] { tc(10); }, OUT1, 11, "Disk Carsl CCW  ", false},
      {"tc layout 1", layout_1, OUT1, 8, "Carousel CW     ", true},
      {"pallet 2", [] { pallet(2); }, OUT1, 8, "APC Chain Dr Fwd", false},
      {"pallet 2", [] { pallet(2); }, OUT1, 9, "APC Chain Dr Rev", false},
      // outputs 16-23
      {"tc layout 1", layout_1, OUT1, 18, "Pallet Clamp    ", true},
      {"air shuttle", [] { par(278, CS3_AIR_DRIVE_SHUTTLE); }, OUT1, 21, "Move Shuttle In ", false},
      {"air shuttle", [] { par(278, CS3_AIR_DRIVE_SHUTTLE); }, OUT1, 16, "Spigot Forward  ", false},
      {"pallet 2", [] { pallet(2); }, OUT1, 21, "APC Door        ", false},
      {"plain", none, OUT1, 23, "CE Door Lock    ", false},
      // outputs 24-31
      {"tc layout 1", layout_1, OUT1, 24, "Pallet Rot. CW  ", true},
      {"relay board set", [] { par(209, CS2_MCODE_RELAY_BOARD); par(PAR_RELAY_BANK_SELECT, 1); }, OUT1, 24,
       "M21 Relay       ", false},
      {"relay board, shuttle",
       [] { par(209, CS2_MCODE_RELAY_BOARD); par(PAR_RELAY_BANK_SELECT, 1); par(278, CS3_AIR_DRIVE_SHUTTLE); }, OUT1,
       26, "Move Shuttle Out", false},
      {"relay board set", [] { par(209, CS2_MCODE_RELAY_BOARD); par(PAR_RELAY_BANK_SELECT, 1); }, OUT1, 26,
       "M23 Relay       ", false},
      {"relay board at 0", [] { par(209, CS2_MCODE_RELAY_BOARD); }, OUT1, 24, "Probe Power     ", false},
      {"plain", none, OUT1, 28, "Green Beacon On ", false},
      // second bank
      {"plain", none, IN2, 33, "Pallet Clamp Sw.", false},
      {"pallet 4", [] { pallet(4); }, IN2, 33, "Pallet Clamped* ", false},
      {"pallet 5", [] { pallet(5); }, IN2, 34, "Pallet Unclampd*", false},
      {"pallet 4", [] { pallet(4); }, IN2, 48, "Spare           ", false},
      {"tc layout 1", layout_1, OUT2, 33, "Rot. Pal. Clamp ", true},
      {"pallet 2", [] { pallet(2); }, OUT2, 37, "APC Door Open   ", false},
      {"pallet 2", [] { pallet(2); }, OUT2, 39, "APC Door Close  ", false},
      {"plain", none, OUT2, 32, "Washdown Coolant", false},
      {"plain", none, OUT2, 37, "?", false},
      {"plain", none, OUT2, 45, "?", false},
      // the second board's outputs
      {"vector", vector, BOARD2_OUT, 2, "SPARE           ", false},
      {"plain", none, BOARD2_OUT, 26, "Spare           ", false},
  };
  for (const name_case& c : cases) {
    if (c.mill_only && !is_mill) continue;
    // Reset before every row, otherwise the options of the row before would still select rules in
    // this one.
    diag_test::plain_machine();
    c.fit();
    EXPECT_EQ(name_of(c.kind, c.n), c.name) << c.machine << ", I/O " << c.n;
  }
}

TEST(IoNames, RowsNameTheirOwnValues) {
  diag_test::plain_machine();
  par(278, CS3_DIGITAL_SPINDLE_DRIVE | CS3_DEL_Y_SWITCH_ENABLE);
  // plain_machine left the output words at 0, so a 1 read below can come only from this byte.
  output15_state_byte.store(1);
  const io_name_rule* rule = find_io_name_rule(first_bank_output_rules, 15);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(io_rule_value(*rule, 15, read_output), 1);  // the controller's state byte, not output 15
  pallet(2);
  // Clears the spindle drive bits, leaving pallet changer 2 as the only option that names output
  // 21.
  par(278, 0);
  // Outputs 16 to 23 are counted from 16 here: 21 - 16 = 5.
  relay_state_bytes[5].store(1);
  rule = find_io_name_rule(first_bank_output_rules, 21);
  EXPECT_EQ(io_rule_value(*rule, 21, read_output), 1);  // relay state byte 5
}

// Bank b covers the eight outputs from k = 8 * (b - 1), named M21 to M28. With bank 2, k = 15 is
// the eighth, so 21 + 7 gives M28. Outside the bank the name is "Spare Output" and 32 + k: k = 16
// gives 48, and k = 7 gives 39. Bank 0 covers none, so k = 8 is spare output 40.
TEST(IoNames, MadeNamesOfTheSecondBank) {
  const struct {
    int16_t k;
    int32_t bank;
    const char* name;
  } cases[] = {
      {5, 1, "M26             "},  {0, 1, "M21             "}, {8, 2, "M21             "},
      {15, 2, "M28             "}, {16, 2, "Spare Output 48 "}, {8, 0, "Spare Output 40 "},
      {23, 3, "M28             "}, {7, 2, "Spare Output 39 "},
  };
  for (const auto& c : cases) {
    // Sixteen characters of padded name and the terminating zero.
    char out[17];
    make_bank2_output_name(c.k, c.bank, out);
    EXPECT_STREQ(out, c.name) << c.k << " bank " << c.bank;
  }
}

// The answer is -1 for an unnamed text and 0 otherwise. Only a leading question mark counts: "?ab"
// is unnamed, "a?b" is not, and "Spare" is a name like any other.
TEST(IoNames, QuestionMarkNamesInBothTextWidths) {
  char wide[16];
  make_wide_text(wide, u"?ab", 3);
  EXPECT_EQ(is_unnamed_text(wide), -1);
  make_wide_text(wide, u"a?b", 3);
  EXPECT_EQ(is_unnamed_text(wide), 0);
  EXPECT_EQ(is_unnamed_text("?"), -1);
  EXPECT_EQ(is_unnamed_text("Spare           "), 0);
}

}  // namespace
