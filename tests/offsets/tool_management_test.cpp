// Tool-management data: the life left of the members and the choice of a
// tool by rule, the GRAPHICS rule, deleting and finding groups, hole
// counting from the block executor's thread, the macro-variable view, and
// the check word over the nineteen tables with its power-up alarm.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "../support/ticker.h"
#include "../executive/exec_core_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "interpreter/motion_queue.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "diagnostics/tool_load.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"

namespace {

// Fixture for the group data without a page: 40 tools, empty groups and unused tools. Tests fill
// the tables directly, call the functions and compare results, tables and the check word.
struct ToolGroups : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 40);
    // Fixes the length of a tick, so times can be written as seconds * 50; ticks_per_minute has to
    // agree with it.
    ticks_per_second = 50;
    clear_tool_management_data();
    // The usage counts, their limits and the times are not among the nineteen management tables,
    // so they are zeroed separately.
    for (int16_t t = 0; t < 200; ++t) tool_usage_counts[t] = tool_usage_limits[t] = 0, tool_feed_times[t] = tool_total_times[t] = 0;
    tool_in_spindle.store(0);
  }
  // Group index g with id and up to six members.
  static void make_group(int16_t g, int16_t id, std::initializer_list<int16_t> members, int16_t rule = 0) {
    tool_group_ids[g - 1] = id;
    tool_group_rules[g - 1] = rule;
    int16_t m = 0;
    for (int16_t t : members) tool_group_members[g - 1][m++] = t;
    // The count only grows. Making group 4 alone gives a count of 4 with three empty places before
    // it, which the search test uses. No check word is renewed here.
    if (tool_group_count < g) tool_group_count = g;
  }
  // Takes group and member counted from 1 like the tests; get_group_life_left counts both from 0.
  static int16_t life(int16_t g, int16_t member) { return get_group_life_left(int16_t(g - 1), int16_t(member - 1)); }
};

constexpr int32_t ticks_per_minute = 50 * 60;

// The edge cases of the life left and the choice, one row each.
TEST_F(ToolGroups, LifeLeftAndChoiceByRule) {
  struct choice_case {
    const char* name;
    int16_t rule;
    int16_t members[3];
    int16_t usage_limit, holes_limit, feed_limit;
    int16_t uses[3], holes[3];
    int32_t feed_minutes[3];
    int16_t expired;  // member tool marked expired, 0 none
    int16_t life[3];
    int16_t chosen;
  };
  // Life is the smallest share left over the limits that are set: 6 of 10 uses leave 40 %, 630 of
  // 1000 minutes 37 %, and a limit of 0 does not count. More uses than allowed give 0, not a
  // negative share. In the rule 2 rows the least life above 0 wins, the later place on a tie (40,
  // 10, 10 gives the third). With nothing usable the answer is -1.
  const choice_case cases[] = {
      {"all limits 0", 0, {5, 6, 0}, 0, 0, 0, {9, 9, 0}, {9, 9, 0}, {0, 0, 0}, 0, {100, 100, 0}, 5},
      {"expired member at 0 % never chosen", 0, {5, 6, 0}, 0, 0, 0, {}, {}, {}, 5, {0, 100, 0}, 6},
      {"expired member never chosen under rule 2", 2, {5, 6, 0}, 10, 0, 0, {0, 9, 0}, {}, {}, 5, {0, 10, 0}, 6},
      {"rule 2 with 40, 10, 10 takes the third", 2, {5, 6, 7}, 10, 0, 0, {6, 9, 9}, {}, {}, 0, {40, 10, 10}, 7},
      {"rule 1 with 70, 70 takes the first", 1, {5, 6, 0}, 10, 0, 0, {3, 3, 0}, {}, {}, 0, {70, 70, 0}, 5},
      {"tied limits give that percentage", 0, {5, 0, 0}, 10, 20, 0, {5, 0, 0}, {10, 0, 0}, {}, 0, {50, 0, 0}, 5},
      {"usage above its limit gives 0 %", 0, {5, 6, 0}, 10, 0, 0, {15, 0, 0}, {}, {}, 0, {0, 100, 0}, 6},
      {"10 h 30 min against 1000 minutes", 0, {5, 0, 0}, 0, 0, 1000, {}, {}, {630, 0, 0}, 0, {37, 0, 0}, 5},
      {"nothing usable", 0, {5, 0, 0}, 10, 0, 0, {10, 0, 0}, {}, {}, 0, {0, 0, 0}, -1},
  };
  for (const choice_case& c : cases) {
    // gtest runs SetUp once per test, not per row, so it is called by hand to wipe the previous
    // row's groups, counts and marks.
    SetUp();
    make_group(1, 1000, {c.members[0], c.members[1], c.members[2]}, c.rule);
    group_allowed_usage[0] = uint16_t(c.usage_limit);
    group_allowed_holes[0] = uint16_t(c.holes_limit);
    group_allowed_feed_time[0] = uint16_t(c.feed_limit);
    for (int m = 0; m < 3; ++m) {
      const int16_t t = c.members[m];
      // 0 is an empty place, and t - 1 would then index before the tables.
      if (t == 0) continue;
      tool_usage_counts[t - 1] = c.uses[m];
      group_tool_use_counts[t - 1] = c.holes[m];
      tool_feed_times[t - 1] = c.feed_minutes[m] * ticks_per_minute;
    }
    if (c.expired) tool_expired_flags[c.expired - 1] = 1;
    EXPECT_EQ(select_group_tool(1), c.chosen) << c.name;
    for (int16_t m = 1; m <= 3; ++m) EXPECT_EQ(life(1, m), c.life[m - 1]) << c.name << " member " << m;
  }
}

TEST_F(ToolGroups, GraphicsTakesTheFirstMemberPresentWhateverItsLife) {
  // The empty first place must be passed over in both displays. GRAPHICS then takes 5 although it
  // is expired; otherwise the choice moves on to 6.
  make_group(1, 1000, {0, 5, 6});
  tool_expired_flags[4] = 1;
  current_display = DISPLAY_GRAPHICS;
  EXPECT_EQ(select_group_tool(1), 5);
  current_display = DISPLAY_PROGRAM;
  EXPECT_EQ(select_group_tool(1), 6);
}

TEST_F(ToolGroups, TWordsResolveToToolsOrGroupChoices) {
  make_group(1, 1500, {7});
  // With 40 tools the numbers 1 to 41 stand for themselves. 1500 is a group's id and gives the
  // tool chosen from it, 7. Numbers that are neither give -1, among them 0, 42 and the unused id
  // 1501.
  const struct {
    int32_t t;
    int16_t tool;
  } cases[] = {{0, -1}, {1, 1}, {41, 41}, {42, -1}, {999, -1}, {1500, 7}, {1501, -1}, {2999, -1}, {3000, -1}};
  for (const auto& c : cases) EXPECT_EQ(resolve_tool_word(c.t), c.tool) << c.t;
}

TEST_F(ToolGroups, DeletingGroupOneOf120MovesTheOthersDown) {
  // Every group gets its own id, member, limit and letter, so a table left out of the move or
  // shifted differently shows up.
  for (int16_t g = 1; g <= 120; ++g) {
    make_group(g, int16_t(1000 + g), {int16_t(g % 200 + 1)});
    group_allowed_usage[g - 1] = uint16_t(g);
    group_descriptions[g - 1][0] = char('A' + g % 26);
  }
  delete_tool_group(1);
  EXPECT_EQ(tool_group_count, 119);
  for (int16_t g = 1; g <= 119; ++g) {
    // Place g now holds what was group g + 1, hence the id 1000 + g + 1.
    EXPECT_EQ(tool_group_ids[g - 1], 1001 + g) << g;
    EXPECT_EQ(group_allowed_usage[g - 1], g + 1) << g;
    EXPECT_EQ(tool_group_members[g - 1][0], (g + 1) % 200 + 1) << g;
    EXPECT_EQ(group_descriptions[g - 1][0], char('A' + (g + 1) % 26)) << g;
  }
  EXPECT_EQ(find_tool_group(1120), 119);
  EXPECT_EQ(find_tool_group(1001), -1);
  // make_group renews no word, so the match shows that the deletion did it.
  EXPECT_EQ(uint16_t(table_check_words[CHECK_TOOL_MGMT]), uint16_t(~tool_management_checksum()));
}

TEST_F(ToolGroups, NoFindBeyondTheCount) {
  make_group(4, 1004, {1});
  tool_group_ids[4] = 1005;  // place 5 still holds an id, beyond the count
  EXPECT_EQ(find_tool_group(1004), 4);
  EXPECT_EQ(find_tool_group(1005), -1);
  // Places 1 to 3 are within the count and have the id 0, yet an empty place must not be found as
  // a group.
  EXPECT_EQ(find_tool_group(0), -1);
}

TEST_F(ToolGroups, MemberAccessorRefusesBadPlacesWithAlarmBlock472) {
  make_group(2, 1002, {3, 4, 5});
  // The last argument selects the access: 0 reads the member, and 2 writes the value from that
  // place to the end of the group.
  EXPECT_EQ(access_group_member(2, 2, 0, 0), 4);
  access_group_member(2, 4, 9, 2);  // member 4 and every later one
  EXPECT_EQ(tool_group_members[1][3], 9);
  EXPECT_EQ(tool_group_members[1][5], 9);
  EXPECT_EQ(tool_group_members[1][2], 5);
  // Remembers where the next block will go, because the refused call puts its alarm block into the
  // motion queue at that place.
  const int16_t slot = motion_queue_write_index.load();
  EXPECT_EQ(access_group_member(121, 1, 0, 0), 0);
  // Group 121 is past the 120 places. The call returns 0 and reports through a queued block whose
  // code is the negative alarm number.
  EXPECT_EQ(motion_queue[slot].code, -ALARM_WQF_FAULT);
}

TEST_F(ToolGroups, HoleWithNoSpindleToolChangesNothing) {
  renew_tool_management_check_word();
  const uint16_t before = tool_management_checksum();
  tool_in_spindle.store(0);
  count_tool_hole();
  // The pending holes are applied as well, so one wrongly recorded for tool 0 would show in the
  // checksum.
  apply_pending_tool_holes();
  EXPECT_EQ(tool_management_checksum(), before);
  tool_in_spindle.store(6);
  count_tool_hole();
  count_tool_hole();
  EXPECT_EQ(group_tool_use_counts[5], 0);  // recorded only, until the CNC thread's pass
  apply_pending_tool_holes();
  EXPECT_EQ(group_tool_use_counts[5], 2);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_TOOL_MGMT]), uint16_t(~tool_management_checksum()));
}

TEST_F(ToolGroups, MacroVariablesShowThePreparedGroup) {
  make_group(1, 1200, {5, 6});
  group_allowed_usage[0] = 10;
  group_allowed_feed_time[0] = 2;  // minutes
  tool_usage_counts[4] = 4;        // 60 %, 6 uses left
  tool_usage_counts[5] = 8;        // 20 %, 2 uses left
  tool_feed_times[4] = 30 * 50;    // 30 s of 120: 75 % by time, 90 s left
  EXPECT_EQ(write_tool_management_variable(8500, 1200.0f), 0);
  // From #8501 on come sums over the members: 60 + 20 = 80 %, 6 + 2 = 8 uses, 90 + 120 = 210 s.
  // Without a limit a member counts as 32767, so two give 65534. From #8510 on come the chosen
  // tool and its own values; its 60 % is the smaller of 60 by use and 75 by time.
  const struct {
    int32_t n;
    float value;
  } cases[] = {{8500, 1200}, {8501, 80},    {8502, 8},     {8503, 65534}, {8504, 210},  {8505, 65534},
               {8510, 5},    {8511, 60},    {8512, 6},     {8513, 32767}, {8514, 90},   {8515, 32767}};
  for (const auto& c : cases) {
    float v = -1;
    EXPECT_EQ(read_tool_management_variable(c.n, &v), 0) << c.n;
    EXPECT_EQ(v, c.value) << c.n;
  }
  float v;
  EXPECT_EQ(read_tool_management_variable(8506, &v), -1);
  EXPECT_EQ(read_tool_management_variable(8509, &v), -1);
  // A missing group reads as zeros; the write still succeeds.
  EXPECT_EQ(write_tool_management_variable(8500, 1999.0f), 0);
  read_tool_management_variable(8501, &v);
  EXPECT_EQ(v, 0);
  // So does a group number beyond the 16-bit word (held at its limit), or not a number.
  for (const float group : {1.0e8f, -1.0e8f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(write_tool_management_variable(8500, group), 0) << group;
    read_tool_management_variable(8501, &v);
    EXPECT_EQ(v, 0) << group;
  }
  // #8001-#8200 are the expired marks.
  EXPECT_EQ(write_tool_management_variable(8006, 1.0f), 0);
  EXPECT_EQ(tool_expired_flags[5], 1);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_TOOL_MGMT]), uint16_t(~tool_management_checksum()));
}

// CRC-16, polynomial 0x8005, seed given, over little-endian words, most significant bit first.
uint16_t reference_crc(const uint8_t* p, int32_t bytes, uint16_t crc) {
  // Works in steps of two bytes, so an area needs an even length.
  for (int32_t i = 0; i + 1 < bytes; i += 2) {
    const uint16_t word = uint16_t(p[i] | p[i + 1] << 8);
    for (int b = 15; b >= 0; --b) {
      const bool top = (crc & 0x8000) != 0;
      const bool bit = (word >> b & 1) != 0;
      crc = uint16_t(crc << 1);
      // The polynomial is applied when the bit shifted out differs from the data bit. From 0, the
      // word 0x0001 changes nothing for 15 bits, and its last bit gives 0x8005.
      if (top != bit) crc ^= 0x8005;
    }
  }
  return crc;
}

TEST_F(ToolGroups, ChecksumCoversTheNineteenAreasInOrder) {
  // Fills the whole span, gaps included, with bytes that differ from their neighbours, so a wrong
  // offset, length or order of areas changes the result.
  for (uint32_t i = bbu::tool_group_ids; i < bbu::tool_usage_counts; ++i) bbu_image[i] = uint8_t(i * 7 + 3);
  const struct {
    uint32_t offset;
    int32_t bytes;
  } areas[] = {{bbu::group_allowed_usage, 240},   {bbu::group_allowed_feed_time, 240}, {bbu::group_allowed_total_time, 240},
               {bbu::group_allowed_holes, 240},   {bbu::group_allowed_tool_wear, 240}, {bbu::group_allowed_load, 240},
               {bbu::tool_group_ids, 240},        {bbu::tool_group_rules, 240},        {bbu::group_load_action, 240},
               {bbu::group_vib_action, 240},      {bbu::group_tool_h_codes, 400},      {bbu::group_tool_d_codes, 400},
               {bbu::tool_group_map, 400},        {bbu::group_tool_life, 400},         {bbu::group_tool_use_counts, 400},
               {bbu::tool_expired_flags, 400},    {bbu::tool_group_members, 1440},     {bbu::tool_group_count, 2},
               {bbu::group_descriptions, 2400}};
  uint16_t crc = 0;
  // Each area starts from the result of the one before, which makes the order of the list part of
  // the checksum.
  for (const auto& a : areas) crc = reference_crc(bbu_image + a.offset, a.bytes, crc);
  EXPECT_EQ(tool_management_checksum(), crc);
  // Outside it: the vibration limits and the life left.
  bbu_image[bbu::group_allowed_vibration] ^= 0xFF;
  tool_group_life_left[0][0] = 77;
  EXPECT_EQ(tool_management_checksum(), crc);
}

TEST_F(ToolGroups, ClearKeepsTheToolLifeTableAndRenewsTheWord) {
  make_group(1, 1000, {5});
  // This table is kept by the clearing although the checksum covers it, so the renewed word has to
  // be worked out with the 12 still in place.
  group_tool_life[4] = 12;
  group_tool_h_codes[4] = 5;
  clear_tool_management_data();
  EXPECT_EQ(tool_group_count, 0);
  EXPECT_EQ(tool_group_ids[0], 0);
  EXPECT_EQ(tool_group_members[0][0], 0);
  EXPECT_EQ(group_tool_h_codes[4], 0);
  EXPECT_EQ(group_tool_life[4], 12);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_TOOL_MGMT]), uint16_t(~tool_management_checksum()));
}

TEST_F(ToolGroups, GroupVibrationAndLoadActions) {
  make_group(1, 1000, {5});
  group_allowed_vibration[0] = 5000;
  group_vib_action[0] = 2;
  tool_in_spindle.store(5);
  tool_vibration_max[4] = 6000;
  // The 6000 is already above the limit of 5000, but limits of a group apply only while a group is
  // called.
  EXPECT_EQ(check_group_tool_vibration(), -1);  // no group called
  active_tool_group_code = 1000;
  active_tool_group = 1;
  // The answer is the group's own action number, not a plain yes or no.
  EXPECT_EQ(check_group_tool_vibration(), 2);
  tool_vibration_max[4] = 4999;
  EXPECT_EQ(check_group_tool_vibration(), -1);
  tool_vibration_max[4] = 5000;
  group_vib_action[0] = 4;
  EXPECT_EQ(check_group_tool_vibration(), -1);
  tool_vibration_max[4] = 0;
  EXPECT_EQ(check_group_tool_load(), -1);  // no load limit
  group_allowed_load[0] = 150;
  // Two different answers for no action: -1 without a limit, -2 when a limit is set and the load
  // is below it.
  EXPECT_EQ(check_group_tool_load(), -2);  // the load is below it
}

// Holes counted by a second thread while the CNC thread writes limits: every
// hole arrives and the check word matches the tables.
TEST_F(ToolGroups, HolesFromTheExecutorThreadAreAllCounted) {
  make_group(1, 1000, {3});
  tool_in_spindle.store(3);
  // Has to stay within 32767, the top of the 16-bit count it is compared with.
  constexpr int holes = 20000;
  std::atomic<bool> done{false};
  // This thread just records holes. The tables and their word are written by the loop below, on
  // the one thread that owns them.
  std::thread executor([&] {
    for (int i = 0; i < holes; ++i) count_tool_hole();
    done = true;
  });
  uint16_t limit = 0;
  while (!done) {
    group_allowed_holes[0] = ++limit;  // what WRITE on the page does
    renew_tool_management_check_word();
    apply_pending_tool_holes();
  }
  executor.join();
  // Holes recorded after the loop's last pass are still pending. The join comes first, so none can
  // arrive after this one.
  apply_pending_tool_holes();
  EXPECT_EQ(group_tool_use_counts[2], holes);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_TOOL_MGMT]), uint16_t(~tool_management_checksum()));
}

// --- the stored word at power-up ---

bool listed(int16_t n) {
  // Looks at the first alarm_count entries alone, so setting the count to 0 is enough to forget
  // earlier alarms.
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

TEST_F(ToolGroups, ChangedByteRaises323AtTheNextStartOnlyWithTheSwitchBit) {
  if (is_lathe) GTEST_SKIP() << "the LATHE's power-up checks no tool management (lathe_power_up_tables)";
  ticker clock;  // the waits for a tick end
  input_word.fetch_or(input_bit_mcode_finish);
  for (int16_t a = 0; a < config_axis_count; ++a) set_axis_parameter(KIND_RATIO, a, 1000);
  make_group(1, 1000, {5});
  renew_all_check_words();
  renew_tool_management_check_word();
  for (const bool with_bit : {false, true}) {
    set_parameter_by_number(315, with_bit ? CS4_ADVANCED_TOOL_MGMT : 0);
    // The parameter has just been changed, so the words are renewed; a mismatch found below then
    // comes from the flipped byte.
    renew_all_check_words();
    alarm_count = 0;
    verify_stored_tables();
    // The untouched tables must pass with and without the bit; otherwise the alarm after the
    // change would prove nothing.
    EXPECT_FALSE(listed(ALARM_WQF_CRC)) << with_bit;
    // Changes one bit of the first group's description without renewing the word. Flipping it
    // again at the end of the pass makes tables and word match for the next one.
    bbu_image[bbu::group_descriptions + 7] ^= 0x20;
    alarm_count = 0;
    verify_stored_tables();
    EXPECT_EQ(listed(ALARM_WQF_CRC), with_bit);
    bbu_image[bbu::group_descriptions + 7] ^= 0x20;
  }
  set_parameter_by_number(315, 0);
}

}  // namespace
