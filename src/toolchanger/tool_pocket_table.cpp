// The pocket side of a change for the changers that keep tools in numbered
// pockets: the consistency check of the large and heavy tool codes, the
// searches every changer uses, the choice of the pocket for the next change
// and the staging of a large tool through a reserved pocket. The tables are
// the battery-backed pocket tool table and pocket codes (pocket_table.h);
// every walk stays inside them through pocket_count(), and a pocket number
// outside 1..pocket_count() reads as an ordinary empty pocket. Runs on the
// CNC thread.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

namespace {
constexpr int16_t LABEL_INVALID_TOOL = 88;  // "INVALID TOOL"

bool large_code(char c) { return c == 'L' || c == 'l'; }
// The code of pocket p (0 the spindle); outside the table an ordinary pocket.
char flag_of(int16_t p) { return p >= 0 && p <= pocket_count() ? pocket_flags[p] : ' '; }
// The neighbour of pocket p (1..n) by offset, round the carousel.
int16_t around(int16_t p, int16_t offset, int16_t n) { return int16_t(((p - 1 + offset) % n + n) % n + 1); }

void refuse(int16_t number) {
  invalid_tool_number = number;
  show_message(get_label_text(LABEL_INVALID_TOOL), 0);
}

// A large tool in the spindle goes into the reserved 'l' (else 'h') pocket
// first; r is the real pocket of the requested tool.
int16_t stage_large_tool(int16_t r, int16_t refused) {
  int16_t s = find_pocket_by_flag('l');
  if (s == 0) s = find_pocket_by_flag('h');
  if (s == 0) {
    refuse(refused);
    return 0;
  }
  tc_target_pocket = s;
  tc_staging_pocket = r;
  invalid_tool_number = 0;
  return -1;
}

// Whether the change to a tool in pocket code c needs the large tool in the spindle staged.
bool needs_staging(char c) { return pocket_flags[0] == 'L' && (c == ' ' || c == 'H'); }
}  // namespace

int16_t tc_staging_pocket;

void reset_tool_pocket_table_words() {
  tc_staging_pocket = 0;
}

int16_t check_pocket_table() {
  const int16_t n = pocket_count();
  const bool extra_large = (common_switch_4() & CS4_EXTRA_LARGE_TOOLS) != 0;
  for (int16_t p = 1; p <= n; ++p) {
    const char c = pocket_flags[p];
    bool fault = c == '-' && pocket_tool_table[p] != 0;
    if (large_code(c)) {
      if (pocket_flags[around(p, -1, n)] != '-' || pocket_flags[around(p, 1, n)] != '-') fault = true;
      if (extra_large && (large_code(pocket_flags[around(p, -2, n)]) || large_code(pocket_flags[around(p, 2, n)])))
        fault = true;
    }
    if (fault) {
      post_alarm(ALARM_POCKET_TABLE_ERROR);
      return -1;
    }
  }
  return 1;
}

int16_t find_pocket_by_flag(char code) {
  const int16_t n = pocket_count();
  for (int16_t p = 0; p <= n; ++p)
    if (pocket_flags[p] == code) return p;
  return 0;
}

int16_t get_carousel_pocket() {
  if (tool_changer_type() == 7) return get_chain_pocket_at_change_position();
  return tc_current_pocket;
}

int16_t find_tool_pocket(int16_t tool) {
  if (tool < 1 || tool > 200) return 0;
  const int16_t n = pocket_count();
  for (int16_t p = 1; p <= n; ++p)
    if (pocket_tool_table[p] == tool) return p;
  return 0;
}

int16_t select_tool_pocket(int16_t tool, int16_t pocket) {
  // A fault parked by the side-mount changer blocks every selection.
  if (tc_target_pocket < 0) return -1;
  if ((tool == 0) == (pocket == 0)) return -1;
  const int16_t n = pocket_count();
  if (pocket == 0) {
    if (tool_in_spindle.load() == tool || current_display == DISPLAY_GRAPHICS) return -1;
    for (int16_t i = 0; i <= n; ++i) {
      if (pocket_tool_table[i] != tool) continue;
      tc_staging_pocket = 0;
      if (tool_changer_type() != 10 && needs_staging(pocket_flags[i])) return stage_large_tool(i, tool);
      tc_target_pocket = i;
      invalid_tool_number = 0;
      return -1;
    }
    refuse(tool);
    return 0;
  }
  if (tc_current_pocket < 1 || tc_current_pocket > n) {
    refuse(pocket);
    return 0;
  }
  tc_staging_pocket = 0;
  if (needs_staging(flag_of(pocket))) return stage_large_tool(pocket, pocket);
  tc_target_pocket = pocket;
  invalid_tool_number = 0;
  return -1;
}

void finish_tool_staging() {
  if (tool_changer_type() == 10) return;
  if (tc_staging_pocket == 0) {
    set_tc_phase(0);
    return;
  }
  // First change of the pair: the large tool into the reserved pocket, the
  // small tool held there into the spindle. The caller's change follows.
  set_tc_phase(1);
  int16_t s = find_pocket_by_flag('l');
  if (s == 0) s = find_pocket_by_flag('h');
  change_tool(pocket_tool_table[s]);
  sequence_block_marks |= 1;
}
