// Tool-management data: the group and per-tool tables in battery-backed
// memory and their check word, the life left of each member against its
// group's limits, the choice of a member for a group call, finding, deleting
// and clearing groups, the per-hole counting and the macro-variable view.
// Runs on the CNC thread; count_tool_hole alone runs on the block executor,
// which only records the hole, so the CNC thread stays the one writer of the
// tables and their check word.
#include "offsets/tool_management.h"

#include <cstring>

#include "diagnostics/tool_load.h"
#include "executive/alarm_numbers.h"
#include "executive/axis_loads.h"
#include "executive/block_builders.h"
#include "executive/check_words.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "interpreter/motion_queue.h"
#include "offsets/tool_life.h"

// Turns a group code into a tool and keeps the tables behind that choice consistent. A code is
// looked up to a place in the group table, the life of that group's members is worked out afresh
// into this RAM table, and the group's rule picks a member from it. The limits, members and
// per-tool words lie in battery-backed memory under one checksum, so code that changes them must
// renew the check word afterwards. Drilled holes arrive from another thread through atomic
// counters and are added to the tables later. The macro variables show a snapshot taken when a
// group code is written to #8500.
int16_t tool_group_life_left[tool_group_limit][group_member_count];
// The code as called, within first_group_id..last_group_id while a group is active; 0 means none.
int16_t active_tool_group_code;
// The place in the group tables, counted from 1. The load and vibration checks need both this and
// the code to be valid.
int16_t active_tool_group;
// Holes not yet added to group_tool_use_counts, tool t at t - 1.
std::atomic<int16_t> pending_tool_holes[group_tool_limit];
// Raised after a hole is counted, so that a pass without new holes need not walk the table.
std::atomic<int16_t> tool_holes_recorded;
int16_t tool_management_page_redraw;

namespace {

// The macro-variable view of the group last written to #8500.
struct group_macro_rec {
  // Filled in one go by load_group_macro_data. Later changes to the counters do not show until
  // #8500 is written again.
  int32_t id;                    // #8500
  // Percentages added over the unexpired members: lives of 50, 80 and 100 give 230.
  int32_t life_sum;              // #8501
  // A member adds 32767 to this and the sums below where the group has no such limit.
  int32_t uses_left_sum;         // #8502
  int32_t holes_left_sum;        // #8503
  int32_t feed_seconds_left_sum;   // #8504
  int32_t total_seconds_left_sum;  // #8505
  int32_t tool;                  // #8510, -1 none
  int32_t life;                  // #8511
  int32_t uses_left;             // #8512
  int32_t holes_left;            // #8513
  int32_t feed_seconds_left;     // #8514
  int32_t total_seconds_left;    // #8515
};
group_macro_rec group_macro;

constexpr int16_t SPINDLE_LOAD_AXIS = 5;  // the spindle's entry of the load readings

// Tests a place in the tables, counted from 1, not a group code; group_code below tests the code.
bool valid_group(int16_t g) { return g >= 1 && g <= tool_group_limit; }
bool group_code(int32_t id) { return id >= first_group_id && id <= last_group_id; }

// Falls back to 50 ticks, matching the 20 ms tick, and so never returns a zero divisor.
int32_t seconds_per_tick_divisor() { return ticks_per_second > 0 ? ticks_per_second : 50; }
// Cuts off twice: at 50 ticks per second, 5999 ticks are 119 seconds and count as 1 minute.
int32_t whole_minutes(int32_t ticks) { return ticks / seconds_per_tick_divisor() / 60; }
int32_t whole_seconds(int32_t ticks) { return ticks / seconds_per_tick_divisor(); }
int32_t not_negative(int32_t v) { return v < 0 ? 0 : v; }

// Percent of life left when used of limit is spent; 100 without a limit.
int16_t life_percent(int32_t used, uint16_t limit) {
  if (limit == 0) return 100;
  // Rounds the spent share down: 45 of 60 gives 750, then 75, so 25 is left, and 299 of 300 still
  // leaves 1. Life therefore reaches 0 exactly when used reaches the limit. The product is formed
  // in 64 bits because used may be a large 32-bit number.
  const int32_t spent = int32_t(int64_t(not_negative(used)) * 1000 / limit / 10);
  return int16_t(spent >= 100 ? 0 : 100 - spent);
}

int16_t smallest(int16_t a, int16_t b, int16_t c, int16_t d) {
  int16_t m = a;
  if (b < m) m = b;
  if (c < m) m = c;
  if (d < m) m = d;
  return m;
}

int16_t member_life(int16_t g, int16_t t) {
  // The expired flag overrides the counters, so a flagged tool is passed over even with uses left.
  if (tool_expired_flags[t - 1]) return 0;
  const int16_t usage = life_percent(tool_usage_counts[t - 1], group_allowed_usage[g - 1]);
  const int16_t total = life_percent(whole_minutes(tool_total_times[t - 1]), group_allowed_total_time[g - 1]);
  const int16_t feed = life_percent(whole_minutes(tool_feed_times[t - 1]), group_allowed_feed_time[g - 1]);
  const int16_t holes = life_percent(group_tool_use_counts[t - 1], group_allowed_holes[g - 1]);
  // The tightest limit governs: 40 by uses, 70 by feed time and 100 for the two without a limit
  // give 40.
  return smallest(usage, total, feed, holes);
}

// Guards each per-tool index; 0 marks an empty member place and fails here.
bool member_tool(int16_t t) { return t >= 1 && t <= group_tool_limit; }

}  // namespace

// --- the tables ---

uint16_t tool_management_checksum() {
  struct area {
    uint32_t offset;
    int32_t bytes;
  };
  static constexpr area areas[] = {
      {bbu::group_allowed_usage, 240},     {bbu::group_allowed_feed_time, 240}, {bbu::group_allowed_total_time, 240},
      {bbu::group_allowed_holes, 240},     {bbu::group_allowed_tool_wear, 240}, {bbu::group_allowed_load, 240},
      {bbu::tool_group_ids, 240},          {bbu::tool_group_rules, 240},        {bbu::group_load_action, 240},
      {bbu::group_vib_action, 240},        {bbu::group_tool_h_codes, 400},      {bbu::group_tool_d_codes, 400},
      {bbu::tool_group_map, 400},          {bbu::group_tool_life, 400},         {bbu::group_tool_use_counts, 400},
      {bbu::tool_expired_flags, 400},      {bbu::tool_group_members, 1440},     {bbu::tool_group_count, 2},
      {bbu::group_descriptions, 2400},
  };
  uint16_t crc = 0;
  // The checksum runs on from one area into the next, so the order and sizes in the list are part
  // of the result. Changing either makes a word stored earlier disagree with the tables.
  for (const area& a : areas) crc = crc16_words(bbu_image + a.offset, a.bytes, crc);
  return crc;
}

// Stored inverted: a checksum of 0x1234 is kept as 0xEDCB, so a comparison must invert the fresh
// one too. Call it after the last change to a table, not before.
void renew_tool_management_check_word() { table_check_words[CHECK_TOOL_MGMT] = int16_t(~tool_management_checksum()); }

void raise_tool_management_fault() { queue_special_block(ALARM_WQF_FAULT); }

// Operation 0 reads, 1 writes one place, and any other value fills from that place to the end, so
// member 3 with value 0 empties place 3 and all after it. A bad index raises the fault and returns
// 0, the same as an empty place. The check word is not renewed here; that is left to the caller.
int16_t access_group_member(int16_t group, int16_t member, int16_t value, int16_t op) {
  if (!valid_group(group) || member < 1 || member > group_member_count) {
    raise_tool_management_fault();
    return 0;
  }
  int16_t* members = tool_group_members[group - 1];
  if (op == 0) return members[member - 1];
  if (op == 1) {
    members[member - 1] = value;
  } else {
    for (int16_t m = member; m <= group_member_count; ++m) members[m - 1] = value;
  }
  return 0;
}

int16_t find_tool_group(int16_t id) {
  if (!group_code(id)) return -1;  // a free place (id 0) is no group
  for (int16_t g = 1; g <= tool_group_limit; ++g) {
    if (tool_group_ids[g - 1] != id) continue;
    // The first match decides. A match beyond the count is a leftover, such as the one
    // delete_tool_group leaves in the last place, and is not a group.
    return g <= tool_group_count ? g : int16_t(-1);
  }
  return -1;
}

int16_t find_group_tool(int16_t tool_or_code) {
  // An unknown code becomes -1, which select_group_tool refuses in turn, so the caller sees one
  // kind of failure.
  if (group_code(tool_or_code)) return select_group_tool(find_tool_group(tool_or_code));
  return tool_or_code >= 1 && tool_or_code <= number_of_tools() ? tool_or_code : int16_t(-1);
}

void update_group_life(int16_t group) {
  if (!valid_group(group)) {
    raise_tool_management_fault();
    return;
  }
  // The life left is RAM only; no checksummed table changes here.
  for (int16_t m = 1; m <= group_member_count; ++m) {
    const int16_t t = tool_group_members[group - 1][m - 1];
    // Empty places get life 0, which makes the selection skip them.
    tool_group_life_left[group - 1][m - 1] = member_tool(t) ? member_life(group, t) : int16_t(0);
  }
}

void update_all_group_life() {
  for (int16_t g = 1; g <= tool_group_limit; ++g) update_group_life(g);
}

int16_t get_group_life_left(int16_t group_index, int16_t member_index) {
  // Both indexes count from 0 here, unlike the group and member numbers taken by the other
  // functions.
  if (group_index < 0 || group_index >= tool_group_limit || member_index < 0 || member_index >= group_member_count)
    return 0;
  return tool_group_life_left[group_index][member_index];
}

int16_t select_group_tool(int16_t group) {
  // Set before the group is checked, so even a failed selection asks for a redraw.
  tool_management_page_redraw = -1;
  if (!valid_group(group)) return -1;
  // The counters may have moved since the last call, so the lives are refreshed before they are
  // compared.
  update_group_life(group);
  const int16_t rule = tool_group_rules[group - 1];
  // The starting values suit the comparisons below: rule 2 starts at 100 and accepts equal, so a
  // group of unused tools still yields one; rule 1 starts at 0 and needs more.
  int16_t best = rule == 2 ? 100 : 0;
  int16_t chosen = -1;
  for (int16_t m = 1; m <= group_member_count; ++m) {
    const int16_t t = tool_group_members[group - 1][m - 1];
    // The simulation takes the first member present, whatever its life.
    if (current_display == DISPLAY_GRAPHICS && t > 0) return t;
    const int16_t life = tool_group_life_left[group - 1][m - 1];
    if (t == 0 || life < 1) continue;
    // Rule 0 takes the first usable member in table order. With lives 40, 0, 70 and 40 it gives
    // the first member, rule 1 the third with the most life, and rule 2 the fourth, since on a tie
    // the later member wins.
    if (rule == 0) return t;
    if (rule == 1 && best < life) {
      best = life;
      chosen = t;
    } else if (rule == 2 && best >= life) {
      best = life;
      chosen = t;
    }
  }
  // Stays -1 when each member is empty or used up, or when the rule is none of 0, 1 and 2.
  return chosen;
}

int16_t resolve_tool_word(int32_t t_value) {
  // One number above the tool count is accepted here, which find_group_tool does not allow.
  const int32_t highest = int32_t(number_of_tools()) + 1;
  if (t_value < first_group_id) return t_value >= 1 && t_value <= highest ? int16_t(t_value) : int16_t(-1);
  if (t_value > last_group_id) return -1;
  // The value is known to lie within the group codes by now, so narrowing it to 16 bits loses
  // nothing.
  const int16_t tool = select_group_tool(find_tool_group(int16_t(t_value)));
  return tool >= 1 && tool <= highest ? tool : int16_t(-1);
}

void blank_group_description(int16_t group) {
  if (!valid_group(group)) return;
  // Fills with spaces up to the last byte, which holds the terminating zero.
  std::memset(group_descriptions[group - 1], ' ', group_description_size - 1);
  group_descriptions[group - 1][group_description_size - 1] = 0;
}

void delete_tool_group(int16_t group) {
  if (!valid_group(group)) return;
  // Matters for the last place, where the loop below does not run; elsewhere the move overwrites
  // it.
  tool_group_ids[group - 1] = 0;
  // Later groups move down a place; the last place keeps what it held, beyond the new count.
  for (int16_t p = group; p < tool_group_limit; ++p) {
    // Deleting group 3 of 5 moves 4 to 3 and 5 to 4. Each per-group table has to be moved in this
    // loop, or its values would end up with the wrong group.
    std::memcpy(tool_group_members[p - 1], tool_group_members[p], sizeof tool_group_members[0]);
    tool_group_ids[p - 1] = tool_group_ids[p];
    tool_group_rules[p - 1] = tool_group_rules[p];
    group_allowed_usage[p - 1] = group_allowed_usage[p];
    group_allowed_feed_time[p - 1] = group_allowed_feed_time[p];
    group_allowed_total_time[p - 1] = group_allowed_total_time[p];
    group_allowed_holes[p - 1] = group_allowed_holes[p];
    group_allowed_tool_wear[p - 1] = group_allowed_tool_wear[p];
    group_allowed_load[p - 1] = group_allowed_load[p];
    group_allowed_vibration[p - 1] = group_allowed_vibration[p];
    group_load_action[p - 1] = group_load_action[p];
    group_vib_action[p - 1] = group_vib_action[p];
    std::memcpy(group_descriptions[p - 1], group_descriptions[p], group_description_size);
  }
  // The test keeps the count from going negative when an unused place is deleted.
  if (tool_group_count > 0) --tool_group_count;
  // tool_group_map is left as it is: it only tells where a tool was entered last.
  renew_tool_management_check_word();
}

void clear_tool_management_data() {
  const uint32_t group_tables = bbu::tool_group_ids;
  // Clears one unbroken stretch from the group codes up to the H codes. It relies on the memory
  // layout: a table placed between the two is cleared with them.
  std::memset(bbu_image + group_tables, 0, bbu::group_tool_h_codes - group_tables);  // groups, members, descriptions
  for (int16_t t = 0; t < group_tool_limit; ++t) {
    group_tool_h_codes[t] = group_tool_d_codes[t] = tool_group_map[t] = 0;
    group_tool_use_counts[t] = tool_expired_flags[t] = 0;
  }
  tool_group_count = 0;  // group_tool_life keeps its values
  renew_tool_management_check_word();
}

void clear_tool_management_run_words() {
  active_tool_group_code = 0;
  active_tool_group = 0;
}

int16_t tool_in_called_group(int16_t tool) {
  if (!group_code(active_tool_group_code) || !member_tool(tool)) return 0;
  // Answers -1 for yes and 0 for no, the flag form used elsewhere here.
  return tool_group_map[tool - 1] > 0 ? int16_t(-1) : int16_t(0);
}

int16_t check_group_tool_vibration() {
  if (!group_code(active_tool_group_code) || !valid_group(active_tool_group)) return -1;
  const int16_t g = active_tool_group, t = tool_in_spindle.load();
  const uint16_t limit = group_allowed_vibration[g - 1];
  // A limit of 0 switches the check off. Reaching the limit is enough: with limit 50, a recorded
  // 50 triggers and 49 does not.
  if (limit == 0 || !member_tool(t) || tool_vibration_max[t - 1] < limit) return -1;
  const int16_t action = group_vib_action[g - 1];
  // An action outside 0..3 is treated as no action.
  return action >= 0 && action <= 3 ? action : int16_t(-1);
}

int16_t check_group_tool_load() {
  if (!group_code(active_tool_group_code) || !valid_group(active_tool_group)) return -1;
  const int16_t g = active_tool_group;
  if (group_allowed_load[g - 1] == 0) return -1;
  // -2 means a limit is set but the load is below it, which callers can tell from -1, where there
  // is nothing to check or no valid action.
  if (get_load_percent(SPINDLE_LOAD_AXIS) < group_allowed_load[g - 1]) return -2;
  const int16_t action = group_load_action[g - 1];
  return action >= 0 && action <= 3 ? action : int16_t(-1);
}

// --- hole counting ---

void queue_tool_usage_block() {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  // The slot is cleared and filled first and committed last, so a block is not handed over half
  // written.
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 100;    // an internal block
  r.letter = 'T';  // run by the device blocks' executor ...
  r.value = 173;   // ... as its hole-count code
  commit_motion_block();
}

void count_tool_hole() {
  const int16_t t = tool_in_spindle.load();
  if (!member_tool(t)) return;
  // The count goes up before the flag is raised with release order, so a reader that sees the flag
  // through its acquire also sees the count.
  pending_tool_holes[t - 1].fetch_add(1, std::memory_order_relaxed);
  tool_holes_recorded.store(1, std::memory_order_release);
}

void apply_pending_tool_holes() {
  // Every pass asks; the table is walked only after the executor recorded a hole.
  if (tool_holes_recorded.load(std::memory_order_relaxed) == 0) return;
  // The flag is taken down before the walk. A hole recorded during the walk raises it again and is
  // found now or on the next pass; clearing it afterwards could lose that hole.
  if (tool_holes_recorded.exchange(0, std::memory_order_acq_rel) == 0) return;
  bool counted = false;
  const int16_t tools = number_of_tools();
  for (int16_t t = 1; t <= group_tool_limit; ++t) {
    if (pending_tool_holes[t - 1].load(std::memory_order_relaxed) == 0) continue;
    // Reads and empties the counter in one step, so a hole added at the same moment is not
    // overwritten.
    const int32_t holes = pending_tool_holes[t - 1].exchange(0, std::memory_order_relaxed);
    // Holes for a number above the machine's tools are dropped, as their counter has already been
    // emptied.
    if (t > tools) continue;
    const int32_t sum = int32_t(group_tool_use_counts[t - 1]) + holes;
    group_tool_use_counts[t - 1] = int16_t(sum > 32767 ? 32767 : sum);  // a count never turns negative
    counted = true;
  }
  // The checksum covers all the tables, so it is worked out once after the walk rather than for
  // each tool.
  if (counted) renew_tool_management_check_word();
}

// --- macro variables ---

void compute_group_macro_data(int16_t group, int16_t tool) {
  // Adds to the sums without clearing them, so the caller has to start from a zeroed record.
  if (!valid_group(group)) return;
  const int16_t g = group;
  for (int16_t m = 1; m <= group_member_count; ++m) {
    const int16_t t = tool_group_members[g - 1][m - 1];
    if (!member_tool(t) || tool_expired_flags[t - 1]) continue;
    const int32_t uses = not_negative(tool_usage_counts[t - 1]), holes = not_negative(group_tool_use_counts[t - 1]);
    const int32_t feed_s = whole_seconds(tool_feed_times[t - 1]), total_s = whole_seconds(tool_total_times[t - 1]);
    const uint16_t use_limit = group_allowed_usage[g - 1], hole_limit = group_allowed_holes[g - 1];
    const uint16_t feed_limit = group_allowed_feed_time[g - 1], total_limit = group_allowed_total_time[g - 1];
    // Without a limit the remainder is 32767; with one it stops at 0 and does not turn negative.
    const int32_t uses_left = use_limit ? not_negative(use_limit - uses) : 32767;
    const int32_t holes_left = hole_limit ? not_negative(hole_limit - holes) : 32767;
    // Limits are in minutes and are turned into seconds: 10 minutes with 450 seconds used leaves
    // 150.
    const int32_t feed_left = feed_limit ? not_negative(int32_t(feed_limit) * 60 - feed_s) : 32767;
    const int32_t total_left = total_limit ? not_negative(int32_t(total_limit) * 60 - total_s) : 32767;
    // A time's share is taken in seconds: seconds x 1000 / 60 / limit / 10.
    auto time_percent = [](int32_t seconds, uint16_t limit) -> int16_t {
      if (limit == 0) return 100;
      // 450 seconds of a 10-minute limit give 7500, 750, then 75, so 25 is left. member_life
      // counts whole minutes, here 7, and gets 30, so #8511 can differ slightly from the life used
      // to choose a tool.
      const int32_t spent = int32_t(int64_t(seconds) * 1000 / 60 / limit / 10);
      return int16_t(spent >= 100 ? 0 : 100 - spent);
    };
    const int16_t life = smallest(life_percent(uses, use_limit), time_percent(total_s, total_limit),
                                  time_percent(feed_s, feed_limit), life_percent(holes, hole_limit));
    group_macro.life_sum += life;
    group_macro.uses_left_sum += uses_left;
    group_macro.holes_left_sum += holes_left;
    group_macro.feed_seconds_left_sum += feed_left;
    group_macro.total_seconds_left_sum += total_left;
    // The single-tool values are filled for the chosen member. They stay 0 if it is expired, which
    // can happen in GRAPHICS, where the first member is taken whatever its life.
    if (t == tool) {
      group_macro.life = life;
      group_macro.uses_left = uses_left;
      group_macro.holes_left = holes_left;
      group_macro.feed_seconds_left = feed_left;
      group_macro.total_seconds_left = total_left;
    }
  }
}

int16_t load_group_macro_data(int16_t group_id) {
  // Clearing first starts the sums at zero. For a missing group the code written can still be read
  // back and #8510 reads 0, whereas a group with no usable tool gives -1 there.
  group_macro = {};
  group_macro.id = group_id;
  const int16_t g = find_tool_group(group_id);
  if (g < 1) return 0;  // a missing group reads as zeros; the write still succeeds
  const int16_t tool = select_group_tool(g);
  group_macro.tool = tool;
  compute_group_macro_data(g, tool);
  return 0;
}

int16_t read_tool_management_variable(int32_t n, float* value) {
  // #8001 to #8200 are the expired flags of tools 1 to 200, read live and not from the snapshot.
  if (n >= 8001 && n <= 8200) {
    *value = float(tool_expired_flags[n - 8001]);
    return 0;
  }
  int32_t v;
  switch (n) {
    case 8500: v = group_macro.id; break;
    case 8501: v = group_macro.life_sum; break;
    case 8502: v = group_macro.uses_left_sum; break;
    case 8503: v = group_macro.holes_left_sum; break;
    case 8504: v = group_macro.feed_seconds_left_sum; break;
    case 8505: v = group_macro.total_seconds_left_sum; break;
    case 8510: v = group_macro.tool; break;
    case 8511: v = group_macro.life; break;
    case 8512: v = group_macro.uses_left; break;
    case 8513: v = group_macro.holes_left; break;
    case 8514: v = group_macro.feed_seconds_left; break;
    case 8515: v = group_macro.total_seconds_left; break;
    // An unknown number returns -1 and leaves the caller's value untouched.
    default: return -1;
  }
  *value = float(v);
  return 0;
}

namespace {

// A macro value held to a 16-bit word; beyond it the word's limit, and a value
// that is not a number 0.
int16_t macro_value_to_word(float value) {
  // NaN is the one value unequal to itself.
  if (!(value == value)) return 0;
  // The limits are applied before the conversion, because turning an out-of-range float into an
  // integer is undefined. Fractions are cut off, so 12.9 becomes 12.
  return int16_t(value > 32767.0f ? 32767 : value < -32768.0f ? -32768 : value);
}

}  // namespace

int16_t write_tool_management_variable(int32_t n, float value) {
  if (n >= 8001 && n <= 8200) {
    // Any nonzero word marks the tool as expired, but 0.5 is cut to 0 and does not.
    tool_expired_flags[n - 8001] = macro_value_to_word(value);
    renew_tool_management_check_word();
    return 0;
  }
  if (n == 8500) return load_group_macro_data(macro_value_to_word(value));
  return -1;
}

// Resets RAM words alone; the battery-backed tables and their check word are untouched.
void reset_tool_management_words() {
  std::memset(tool_group_life_left, 0, sizeof tool_group_life_left);
  active_tool_group_code = 0;
  active_tool_group = 0;
  for (auto& w : pending_tool_holes) w.store(0);
  tool_holes_recorded.store(0);
  tool_management_page_redraw = 0;
  group_macro = {};
}
