// The lathe's block preparation: each committed block, in queue order at the
// prep index, has its travel checked and its targets turned into motor
// counts before the executor hands it to the motion controller; a block
// whose word the executor carries out is marked so. Runs where the block
// interpreter service runs (the CNC thread's main loop); it touches only the
// block at the prep index, which the builders have already committed.
#include "lathe/interpreter/block_prepare.h"

#include <cmath>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/motion_queue.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"

namespace {

constexpr int16_t READY_MOVE = 1;         // handed to the controller
constexpr int16_t READY_EXACT_STOP = 4;   // added with EXT: the controller stops exactly at the end
constexpr int16_t READY_NOTHING = -1;     // an alarm or end record
constexpr int16_t READY_WORD = -2;        // the executor carries out the block's word
constexpr int16_t KIND_OFFSET = -1;
constexpr int16_t KIND_C_BY_SPINDLE = 14;
constexpr int16_t KIND_ARC_FIRST = 4, KIND_ARC_SECOND = 5;

// The axes the travel check takes, in its order, with their alarms.
struct travel_alarm_row {
  int16_t axis;
  int16_t disabled;
  int16_t over_travel;
};
constexpr travel_alarm_row travel_alarms[8] = {
    {AXIS_X, ALARM_X_AXIS_DISABLED, ALARM_X_OVER_TRAVEL_RANGE},
    {AXIS_Y, ALARM_Y_AXIS_DISABLED, ALARM_Y_OVER_TRAVEL_RANGE},
    {AXIS_Z, ALARM_Z_AXIS_DISABLED, ALARM_Z_OVER_TRAVEL_RANGE},
    {AXIS_B, ALARM_B_AXIS_DISABLED, ALARM_B_OVER_TRAVEL_RANGE},
    {AXIS_C, ALARM_C_AXIS_DISABLED, ALARM_C_OVER_TRAVEL_RANGE},
    {AXIS_U, ALARM_U_AXIS_DISABLED, LALARM_U_OVER_TRAVEL_RANGE},
    {AXIS_V, ALARM_V_AXIS_DISABLED, LALARM_V_OVER_TRAVEL_RANGE},
    {AXIS_W, ALARM_W_AXIS_DISABLED, LALARM_W_OVER_TRAVEL_RANGE},
};

// Motion blocks (codes below 10 with a motion letter: 0, or 2 and 3 for
// arcs), the tap blocks, and alarm blocks (negative codes), which keep their code.
bool is_prepared_move(const motion_block_rec& r) {
  const int16_t c = r.code;
  if (c < 0) return true;
  const bool motion_letter = r.letter == 0 || r.letter == 2 || r.letter == 3;
  if (!motion_letter) return false;
  return c < 10 || c == 17 || c == 18 || c == 87 || c == 88 || c == 89;
}

bool simple_tailstock() { return (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0; }

// The plane axis of an arc with kind k, -1 none.
int16_t arc_axis(const motion_block_rec& r, int16_t k) {
  for (int16_t a = 0; a < 10; ++a)
    if (r.kind[a] == k) return a;
  return -1;
}

}  // namespace

int32_t arc_feed_limit(const motion_block_rec& r) {
  if (r.code != 2 || (r.marks & MARK_FEED_PER_REV) || r.feed_scale <= 0) return 0;
  const int16_t first = arc_axis(r, KIND_ARC_FIRST);
  if (first < 0) return 0;
  const int64_t e = get_setting(SETTING_MAX_CORNER_ROUNDING);
  const int64_t diameter = 2 * int64_t(r.radius < 0 ? -r.radius : r.radius);
  if (e <= 0 || e >= diameter) return 0;
  // Half the chord whose height above the arc is e, travelled per 1/1600 minute.
  const double units = std::round(std::sqrt(double(e * (diameter - e))) * 1600.0);
  if (units > 2147483647.0) return 0;
  const int64_t limit = int64_t(units_to_counts(int32_t(units), first)) * (r.feed_scale / 60000);
  return limit > 2147483647 ? 0 : int32_t(limit);
}

void limit_arc_feed(motion_block_rec& r) {
  const int32_t limit = arc_feed_limit(r);
  if (limit > 0 && r.feed > limit) r.feed = limit;
}

int16_t check_block_travel(const motion_block_rec& r) {
  int16_t alarm = 0;
  for (const travel_alarm_row& row : travel_alarms) {
    const int16_t a = row.axis;
    const int16_t k = r.kind[a];
    if (k == 0 || k == KIND_OFFSET) continue;
    if (a == AXIS_C && k == KIND_C_BY_SPINDLE) continue;  // C turned by the spindle has no travel
    if (axis_disabled(a)) {
      alarm = row.disabled;
      continue;
    }
    // Rotary and auxiliary axes are checked only with their CK TRAVL LIM switch.
    if (a >= AXIS_A && !(axis_switches(a) & SW_CK_TRAVL_LIM)) continue;
    const int32_t counts = units_to_counts(r.target[a], a);
    if (counts > shifted_plus_limit[a] || counts < shifted_minus_limit[a]) alarm = row.over_travel;
  }
  return alarm;
}

void convert_block_to_counts(motion_block_rec& r) {
  r.ready = int16_t(READY_MOVE + ((r.flags & BLOCK_EXACT_STOP) ? READY_EXACT_STOP : 0));
  r.marks = int16_t(r.marks | MARK_PREPROCESSED);
  if (current_display == DISPLAY_GRAPHICS) return;
  // Arcs: the centre and the radius in counts of the plane's axes.
  if (r.code == 2) {
    const int16_t first = arc_axis(r, KIND_ARC_FIRST), second = arc_axis(r, KIND_ARC_SECOND);
    if (first >= 0 && second >= 0) {
      r.centre_i = units_to_counts(r.centre_i, first);
      r.centre_j = units_to_counts(r.centre_j, second);
      r.radius = units_to_counts(r.radius, first);
    }
  }
  for (int16_t a = AXIS_X; a <= AXIS_V; ++a) {
    if (r.kind[a] == 0 || r.kind[a] == KIND_OFFSET) continue;
    if (a == AXIS_B && simple_tailstock()) continue;
    if (a == AXIS_C && r.kind[a] == KIND_C_BY_SPINDLE) continue;
    r.target[a] = units_to_counts(r.target[a], a);
  }
  // The feed of a feed block goes to the controller's feed word (nothing on
  // this host reads it). A lathe block carries no path time (the lathe has no
  // inverse-time feed), so the feed is sent as it is.
  if (r.code == 1 || r.code == 2) send_motion_word_hw(r.feed, feed_word_count, 0);
}

// A turret has no tool-change position beyond the travel: no move passes a limit.
int16_t allow_tool_change_overtravel(int16_t, int16_t) { return -1; }

void prepare_block_for_controller() {
  const int16_t slot = motion_queue_prep_index.load();
  motion_block_rec& r = motion_queue[slot];
  // 1. The stop record (and a block the optional stop marked) is left to the executor.
  if (r.flags < 0 || r.ready < 0) {
    read_ahead_running = 0;
    execution_state.store(EXEC_QUEUE_END);
    return;
  }
  // 2. Preparation keeps more than 4 blocks waiting, and not the one compensation holds.
  idle_time = 0;
  if (executor_marker_reached()) return;
  if (is_prepared_move(r)) {
    // 3. Arc and travel checks; an alarm becomes the block's code.
    if (r.code >= 0) {
      int16_t alarm = 0;
      if (r.code == 2 && r.radius == 0) alarm = ALARM_INVALID_XYZ_IN_ARC;
      else alarm = check_block_travel(r);
      if (alarm != 0) {
        r.code = int16_t(-alarm);
        execution_state.store(EXEC_TRAVEL_ERROR);
      } else {
        // The arc feed limit belongs to the conversion; it is applied before the
        // trace copy so that the trace shows the feed the controller is sent.
        limit_arc_feed(r);
        take_motion_trace_copy(slot);
      }
    }
    if (r.code < 0) {
      r.ready = READY_NOTHING;
      r.marks = int16_t(r.marks | MARK_PREPROCESSED);
    } else {
      convert_block_to_counts(r);
      increment_prepared_moves();
    }
  } else {
    // 4. Other blocks: an empty record ends the queue; the end record is passed over.
    if (r.letter == 0) {
      read_ahead_running = 0;
      execution_state.store(EXEC_QUEUE_END);
      return;
    }
    r.ready = r.letter == 'E' ? READY_NOTHING : READY_WORD;
    r.marks = int16_t(r.marks | MARK_PREPROCESSED);
  }
  // 5. The block is ready for the executor.
  motion_queue_prep_index.store(next_queue_slot(slot), std::memory_order_release);
  increment_rdyq();
}

void preprocess_next_block() { prepare_block_for_controller(); }
