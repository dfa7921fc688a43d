// G10 at interpretation time (CNC thread, inside the block dispatch or a
// macro assignment). The request is checked here; a work offset changes in
// the interpreter's copy at once and in the stored table when the executor
// reaches the queued G record, and the read-ahead waits until it has.
#include "interpreter/data_setting.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "offsets/offset_tables.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#endif

namespace {

constexpr int16_t G10_CODE = 10;
constexpr int16_t slot_r = 5;        // X Y Z A B come first in the counts and values
constexpr int32_t last_g52_g59_p = 6;   // L2 P0 (G52) .. P6 (G59)
constexpr int32_t last_g154_p = 99;     // L20 P1 .. P99
constexpr int32_t g154_first_row = 7;   // the row of G154 P1

bool tool_offset_l(int32_t l) { return l == 1 || (l >= 10 && l <= 13); }

int16_t refuse(int16_t alarm) {
  pending_stop_code = alarm;
  return alarm;
}

}  // namespace

void update_offset_copy(int16_t row, int16_t axis, int16_t mode, int16_t signed_flag, int32_t value) {
  if (value != 0 && signed_flag == 0 && (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET)) value = -value;
  int32_t& entry = work_offset_copy[row][axis];
  entry = mode == 91 ? entry + value : value;
}

int16_t queue_offset_setting(int32_t l, int32_t p, int16_t mode, const int16_t* counts, const int32_t* values,
                             int16_t flag) {
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    // The LATHE's G10 record: X, Y and Z go over in tenths, the values of a
    // variable already a radius and signed; no R and no Q on this path.
    constexpr int32_t bits[5] = {WORD_X, WORD_Y, WORD_Z, WORD_A, WORD_B};
    int32_t present = 0, incremental = 0;
    int32_t lathe_values[6] = {};
    for (int16_t a = 0; a < 5; ++a) {
      if (counts[a] <= 0) continue;
      present |= bits[a];
      if (mode == 91) incremental |= bits[a];
      lathe_values[a] = a <= 2 ? values[a] * 10 : values[a];
    }
    return write_g10_block(l, p, present, incremental, 0, 0, 0, 0, lathe_values, flag);
  }
#endif
  const int16_t comp = modal_codes[GROUP_CUTTER_COMP];
  if (comp == 41 || comp == 42) return refuse(ALARM_COMP_WITH_G10);
  const bool tool = tool_offset_l(l);
  int16_t row = 0;
  if (tool) {
    if (p < 1 || p > offset_tool_count || counts[slot_r] <= 0) return refuse(ALARM_INVALID_G10_CODE);
  } else {
    bool axis_given = false;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) axis_given = axis_given || counts[a] > 0;
    const bool g52_g59 = l == 2 && p >= 0 && p <= last_g52_g59_p;
    const bool g154 = l == 20 && p >= 1 && p <= last_g154_p;
    if (!(g52_g59 || g154) || !axis_given) return refuse(ALARM_INVALID_G10_CODE);
    row = int16_t(g154 ? p - 1 + g154_first_row : p);
  }

  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = G10_CODE;
  r.letter = 'G';
  r.centre_i = l;
  r.length_2 = mode;
  if (tool) {
    r.centre_j = p - 1;
    r.radius = -1;
    r.kind[0] = -1;
    r.target[0] = values[slot_r];
  } else {
    r.centre_j = row;
    r.radius = 0;
    r.feed = flag;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) {
      const bool given = counts[a] > 0;
      if (given) update_offset_copy(row, a, mode, flag, values[a]);
      r.kind[a] = int16_t(given ? -1 : 0);
      r.target[a] = values[a];
    }
  }
  // The read-ahead goes on once the executor has stored the offsets.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
  commit_motion_block();
  return 0;
}
