// The lathe block's remaining words after its motion or cycle code, and the Z
// moves of the drilling cycles (CNC thread, in the read-ahead).
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/lathe_parser.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"

namespace {

// Letters that leave words for finish_block_words: B C G M S T U V W.
constexpr int32_t FINISH_WORD_LETTERS = 0x2 | 0x4 | 0x40 | 0x1000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000;
constexpr int16_t KIND_FEED = 3;
constexpr int16_t CODE_FEED = 1;
constexpr int16_t FEED_PER_REVOLUTION = 99;
constexpr int16_t finish_room = 32;  // slots the T, S, M and macro words may need together

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

// Step 1: the first auxiliary axis of the block (a V word).
void queue_aux_axis_words() {
  int16_t count = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  if (count > 2) count = 2;
  for (int16_t i = 0; i < count; ++i) {
    const char letter = aux_axis_letters[i];
    if (!has(letter)) continue;
    const int16_t motion = modal_codes[GROUP_MOTION];
    if (motion == 2 || motion == 3) queue_special_block(ALARM_NO_CIRC_INTERP_AUX_AXIS);
    else interpret_address_word(letter, word(letter));
    return;
  }
}

// The feed fields of the Z move at the write index over distance (axis units);
// false when an alarm block took its place.
bool fill_z_feed(int32_t distance) {
  motion_block_rec& r = motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)];
  const int32_t units = std::abs(distance);
  const int32_t counts = std::abs(units_to_counts(distance, AXIS_Z));
  r.length_2 = units;
  r.radius = counts;
  r.value = counts;
  const int32_t f = word('F');
  const int16_t code = check_feed_rate(CODE_FEED, f, block_speed());
  if (code < 0) {
    queue_special_block(int16_t(-code));
    return false;
  }
  r.code = code;
  const int32_t feed = units == 0 ? units_to_counts(f, AXIS_Z) : int32_t(int64_t(f) * counts / units);
  const int16_t mode = modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : int16_t(98);
  if (set_block_feed(r, feed, mode, 0) != 0) return false;
  css_move_marker = 1;
  return true;
}

// The Z move to target (axis unit, already the axis target) of kind.
void commit_z_move(int32_t previous, int16_t kind) {
  set_block_axis_word(AXIS_Z, kind, axis_targets[AXIS_Z]);
  if (kind == KIND_FEED) {
    if (!fill_z_feed(axis_targets[AXIS_Z] - previous)) return;
  } else {
    css_move_marker = 0;
  }
  commit_motion_block();
}

// A feed under G96 (or with the spindle mode to renew) queues its spindle block first.
void queue_css_before_z_feed(int16_t kind) {
  if (kind != KIND_FEED) return;
  if (spindle_mode_resync_pending || (css_move_marker == 0 && modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96))
    queue_spindle_css_block();
}

}  // namespace

int16_t finish_block_words(int16_t s) {
  if (!(block_axis_mask & FINISH_WORD_LETTERS)) {
    multistep_code_state = 0;
    return 0;
  }
  // 1. Auxiliary axes.
  if (multistep_code_state == s && check_queue_space(6) == 0) {
    if (has('V')) queue_aux_axis_words();
    multistep_code_state = int16_t(s + 1);
  }
  // 2. Room for everything else, or the block waits with nothing lost.
  if (multistep_code_state != s + 1) return int16_t(s + 1);
  if (const int16_t room = check_queue_space(finish_room)) return room;
  // 3. T, then the gear and the speed, the other M code, the macro G code.
  if (has('T')) interpret_address_word('T', word('T'));
  const bool m_given = has('M');
  const int32_t m = word('M');
  if (modal_codes[GROUP_CANNED_CYCLE] == 80 || is_canned_cycle_due() == 0) {
    // A gear change precedes the speed it is chosen for.
    if (m_given && (m == 41 || m == 42)) interpret_address_word('M', m);
    if (has('S')) interpret_address_word('S', word('S'));
  }
  if (m_given && m != 41 && m != 42) interpret_address_word('M', m);
  if (modal_codes[GROUP_MACRO_CALL] != -1 && block_group_counts[GROUP_MACRO_CALL])
    interpret_address_word('G', modal_codes[GROUP_MACRO_CALL]);
  if (block_group_counts[GROUP_CUTTER_COMP] && modal_codes[GROUP_CUTTER_COMP] != 40 && lookahead_limit != 0)
    post_alarm(ALARM_COMP_WITH_G103);
  // 4.
  multistep_code_state = 0;
  return 0;
}

void queue_z_move(int32_t value, int16_t kind, int16_t mode, int16_t flags) {
  queue_css_before_z_feed(kind);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const int32_t previous = axis_targets[AXIS_Z];
  set_axis_target((flags & 0x8000) ? -value : value, AXIS_Z, mode == 91 ? int16_t(91) : int16_t(90));
  commit_z_move(previous, kind);
}

void queue_z_move_to(int32_t target, int16_t kind) {
  queue_css_before_z_feed(kind);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const int32_t previous = axis_targets[AXIS_Z];
  axis_targets_previous[AXIS_Z] = previous;
  axis_targets[AXIS_Z] = target;
  commit_z_move(previous, kind);
}
