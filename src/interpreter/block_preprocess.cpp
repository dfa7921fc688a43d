// Block preprocessing and the look-ahead feed plan (CNC thread). All products
// of counts, directions and speeds are formed in 64 bits: a 32-bit product
// of a direction fraction (65536) and a distance overflows beyond 32767
// counts, and the squares of feed words overflow at 46341.
#include "interpreter/block_preprocess.h"

#include <cmath>

#include "config.h"

#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/devices/smoothness.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/modal_state.h"
#include "interpreter/move_feed.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"

// Turns the queued record at the prep index into a form the executor can take, then publishes it
// by advancing that index. A motion record passes the travel check first, then has its targets
// converted from units to counts, and is last fed to the look-ahead planner when high-speed
// machining is on. The planner keeps a ring of squared junction speeds, folds short lines into the
// line before, and walks backward through the ring so that each junction can brake to the next.
// Directions, last targets and the merge state carry over from block to block, so records must
// arrive in queue order.
feed_plan_rec feed_plan[feed_plan_size];
// 0 means the table is empty; the ring itself runs from 1 to feed_plan_size - 1, so entry 0 is
// never a junction.
int16_t feed_plan_index;
// Direction per axis at the end of the last planned move, as a fraction of 65536.
int32_t plan_directions[5];
int32_t plan_last_targets[5];
int32_t plan_saved_targets[5];
// 0: the next line may not merge; 1: a line has been planned that can take one; 2: one merge has
// been made.
int16_t merge_state;
int32_t controller_corner_word;
// Where the newest planned line began (per X..B): a merge measures the
// merged line's direction from there, over its whole new length.
static int32_t line_start_targets[5];

namespace {

constexpr int16_t CODE_RAPID_AS_FEED = 218;
// Added to the base value 1, so an exact-stop move has ready 5 before the plan index is put in the
// high byte.
constexpr int16_t READY_EXACT_STOP = 4;
constexpr int16_t READY_NOTHING = -1;
constexpr int16_t READY_WORD = -2;
constexpr int16_t KIND_STRAIGHT = 3;
constexpr int16_t KIND_ARC_FIRST = 4;
constexpr int16_t KIND_ARC_SECOND = 5;
constexpr int16_t merge_short_length = 25;  // counts: a line this short merges whatever its speed
constexpr int32_t acceleration_divisor = 15625;

// Negative codes also satisfy c < 10, so an alarm record counts as motion here and callers test
// the sign of the code themselves. Codes 17 and 18 count whatever their letter.
bool is_motion_record(const motion_block_rec& r) {
  const int16_t c = r.code;
  if (c == 17 || c == 18) return true;
  return r.letter != 'E' && (c < 10 || c == 85 || c == 86 || c == CODE_RAPID_AS_FEED);
}

bool prepared_code(int16_t c) {
  return (c >= 0 && c < 10) || c == 17 || c == 18 || c == 85 || c == 86 || c == CODE_RAPID_AS_FEED;
}

#ifdef ZELK_MILL
bool high_speed_machining() { return (common_switch_4() & CS4_HIGH_SPEED_MACHINING) != 0; }
#endif

// The override percentage in 65536ths: 100 gives 65536, 50 gives 32768.
int64_t feed_scale_word() { return int64_t(feed_override) * 65536 / 100; }

int64_t max_path_feed() { return int64_t(controller_max_feed) >> 16; }

// Steps back round the ring without touching entry 0: from 1 it goes to feed_plan_size - 1.
int16_t previous_plan_entry(int16_t i) { return i <= 1 ? int16_t(feed_plan_size - 1) : int16_t(i - 1); }
int16_t next_plan_entry(int16_t i) { return i >= feed_plan_size - 1 ? int16_t(1) : int16_t(i + 1); }

#ifdef ZELK_MILL
int64_t isqrt_round(int64_t v) { return v <= 0 ? 0 : int64_t(std::llround(std::sqrt(double(v)))); }
#endif

// R becomes an empty 'E' record that the executor passes over.
void make_empty_record(motion_block_rec& r) {
  // Axis kinds, targets, flags and marks stay as they were; the letter alone makes later searches
  // and tests skip the record.
  r.value = 0;
  r.radius = 0;
  r.feed = 0;
  r.length_2 = 0;
  r.code = 0;
  r.ready = 0;
  r.letter = 'E';
}

// The previous line among the records not yet handed to the controller
// (from the slot before the prep index back to the read index), or -1.
// Sound form: a record already sent is never changed.
int16_t find_previous_line() {
  const int16_t read = motion_queue_read_index.load(std::memory_order_acquire);
  // The search steps back before it looks, so the record being prepared is not examined but the
  // one at the read index is. With both indexes equal the result is -1.
  int16_t slot = motion_queue_prep_index.load();
  while (slot != read) {
    slot = previous_queue_slot(slot);
    const motion_block_rec& p = motion_queue[slot];
    if (p.letter != 'E' && p.code == 1) return slot;
    if (p.letter != 'E' && prepared_code(p.code)) return -1;  // another move lies between
  }
  return -1;
}

// Arc axes of a record: the in-plane axes of kinds 4 and 5.
void find_arc_axes(const motion_block_rec& r, int16_t* first, int16_t* second) {
  *first = -1;
  *second = -1;
  for (int16_t a = 0; a < 5; ++a) {
    if (r.kind[a] == KIND_ARC_FIRST) *first = a;
    if (r.kind[a] == KIND_ARC_SECOND) *second = a;
  }
}

}  // namespace

// --- steps ---

#ifdef ZELK_MILL
// The MILL's preparation (the LATHE's is src/lathe/interpreter/block_prepare.cpp).
int16_t check_block_travel_limits() {
  const motion_block_rec& r = motion_queue[motion_queue_prep_index.load()];
  for (int16_t a = 0; a < 10; ++a) {
    if (r.kind[a] == 0 || r.kind[a] == -1) continue;
    if (a == AXIS_C && is_mill) continue;  // the C slot is not the queue's in MILL
    if (axis_disabled(a)) return int16_t(-axis_disabled_alarm(a));
    // From A upward the limits apply only to an axis whose travel-limit switch is set; a disabled
    // axis has already raised its alarm by then.
    if (a >= AXIS_A && !(axis_switches(a) & SW_CK_TRAVL_LIM)) continue;
    const int32_t counts = units_to_counts(r.target[a], a);
    int16_t direction = 0;
    if (counts > shifted_plus_limit[a]) direction = 1;
    if (counts < shifted_minus_limit[a]) direction = -1;
    if (direction != 0 && allow_tool_change_overtravel(direction, a) != 0) return int16_t(-axis_overtravel_alarm(a));
  }
  return 0;
}

// Converts the record in place, so it may run only once per record. It also sets length_2, on
// which the planner depends.
void prepare_block_for_controller() {
  motion_block_rec& r = motion_queue[motion_queue_prep_index.load()];
  // 1.
  r.ready = int16_t(1 + ((r.flags & BLOCK_EXACT_STOP) ? READY_EXACT_STOP : 0));
  r.marks = int16_t(r.marks | MARK_PREPROCESSED);
  // In graphics the record keeps its targets in units and gets no feed limits.
  if (current_display == DISPLAY_GRAPHICS) return;
  // 2. Arc geometry and feed words.
  const int16_t c = r.code;
  if (c == 1 || c == 2 || c == 85 || c == 86 || c == CODE_RAPID_AS_FEED) {
    // Centre and radius are scaled by a single axis: the second arc axis when sin exceeds cos,
    // else the first.
    if (c == 2 && r.value != 0) {
      int16_t axis = 0;
      const int16_t wanted = r.sin > r.cos ? KIND_ARC_SECOND : KIND_ARC_FIRST;
      for (int16_t a = 0; a < 5; ++a)
        if (r.kind[a] == wanted) {
          axis = a;
          break;
        }
      r.centre_i = map_units_to_counts(MAP_PREPROCESSING, r.centre_i, axis);
      r.centre_j = map_units_to_counts(MAP_PREPROCESSING, r.centre_j, axis);
      r.radius = map_units_to_counts(MAP_PREPROCESSING, r.radius, axis);
    }
    send_motion_word_hw(r.feed, feed_word_count, 0);
    if (c == 2) {
      const int64_t a = feed_acceleration;
      const int64_t feed = r.feed;
      // Keeps feed squared over radius within feed_acceleration / 1000000. With acceleration
      // 100000000, radius 50 and feed 100, 5000000000 is below 10000000000, so the feed drops to
      // the root of 5000, 71.
      if (a > 0 && int64_t(r.radius) * a < feed * feed * 1000000) r.feed = int32_t(isqrt_round(a * r.radius / 1000000));
      if (r.feed > arc_feed_cap) r.feed = arc_feed_cap;
    }
    prepare_block_feed_limits(r);
    r.length_2 = r.value;
  }
  // 3. Targets in counts (a mapped linear axis first moves to its rotary axis).
  cylindrical_map_rec& map = cylindrical_maps[MAP_PREPROCESSING];
  // A rotary axis of 0 means no map is active. This works in units, so it has to precede the
  // conversion to counts below.
  if (map.rotary_axis != 0) {
    const int16_t lin = map.linear_axis, rot = map.rotary_axis;
    // A move of the rotary axis alone sets the origin that later mapped moves are added to.
    if (r.kind[rot] != 0 && r.kind[lin] == 0) map.rotary_start = r.target[rot];
    if (r.kind[lin] != 0) {
      if (r.flags & BLOCK_MACHINE) {
        map.linear_start = r.target[lin];
      } else {
        r.kind[rot] = r.kind[lin];
        r.kind[lin] = 0;
        // With linear start 1000, target 3000, ratio 2 and rotary start 500, the rotary target is
        // 4500. A rotary target given in the same block is overwritten.
        r.target[rot] = int32_t(std::llround(double(r.target[lin] - map.linear_start) * map.ratio)) + map.rotary_start;
      }
    }
  }
  for (int16_t a = 0; a < 5; ++a)
    if (r.kind[a] != 0) r.target[a] = units_to_counts(r.target[a], a);
  if (second_board_present.load(std::memory_order_relaxed))
    for (int16_t a = AXIS_U; a <= AXIS_T; ++a)
      if (r.kind[a] != 0 && !axis_disabled(a)) r.target[a] = units_to_counts(r.target[a], a);
}

#endif

// Expects targets in counts and a prepared move already counted, because dropping or merging the
// record takes that count back.
void plan_look_ahead_feed(motion_block_rec* rp) {
  motion_block_rec& r = *rp;
  const int16_t c = r.code;
  const bool motion = is_motion_record(r) && c >= 0;
  // 1. A line or arc of no length is dropped.
  if (motion && (c == 1 || c == 2) && r.length_2 == 0) {
    merge_state = 0;
    if (r.ready > 0) decrement_prepared_moves();
    make_empty_record(r);
    return;
  }
  // 2. Rapids and everything that is not a line or an arc break the path.
  if (!motion || (c != 1 && c != 2)) {
    // Zero directions make the next line's change equal to its full direction, so it is planned as
    // a corner. The last targets still follow the motion, to keep the next direction measured from
    // the right point.
    for (int16_t a = 0; a < 5; ++a) {
      plan_directions[a] = 0;
      if (!motion) continue;
      if (c == 0 ? r.kind[a] == 2 : r.kind[a] != 0) plan_last_targets[a] = r.target[a];
    }
    merge_state = 0;
    return;
  }
  // 3. Direction changes.
  for (int16_t a = 0; a < 5; ++a) plan_saved_targets[a] = plan_last_targets[a];
  int16_t first, second;
  find_arc_axes(r, &first, &second);
  const int64_t length = r.length_2;
  const int64_t radius = r.radius != 0 ? r.radius : 1;
  bool arc_seen = false;
  int64_t h = 1;
  int32_t end_directions[5] = {};
  bool has_end[5] = {};
  for (int16_t a = 0; a < 5; ++a) {
    int64_t change;
    const int16_t k = r.kind[a];
    if (k == KIND_STRAIGHT) {
      // A line that moves this axis 3 counts over a length of 5 gives 39321, that is 0.6 of 65536.
      const int64_t d = int64_t(r.target[a] - plan_last_targets[a]) * 65536 / length;
      change = d - plan_directions[a];
      plan_directions[a] = int32_t(d);
    } else if ((k == KIND_ARC_FIRST || k == KIND_ARC_SECOND) && first >= 0 && second >= 0) {
      // The tangents come from the centre offsets. For centre (10, 0), radius 10 and an end at
      // (10, 10), the arc starts along the second axis (0, 65536) and ends along the first (65536,
      // 0).
      arc_seen = true;
      const int64_t dx = int64_t(r.target[first]) - plan_last_targets[first];
      const int64_t dy = int64_t(r.target[second]) - plan_last_targets[second];
      int64_t start, end;
      if (k == KIND_ARC_FIRST) {
        start = -int64_t(r.centre_j) * 65536 / radius;
        end = (dy - r.centre_j) * 65536 / radius;
      } else {
        start = int64_t(r.centre_i) * 65536 / radius;
        end = -(dx - r.centre_i) * 65536 / radius;
      }
      change = start - plan_directions[a];
      end_directions[a] = int32_t(end);
      has_end[a] = true;
    } else {
      plan_directions[a] = 0;
      change = 0;
    }
    if (change < 0) change = -change;
    // The largest change of a single axis decides the corner; h starts at 1, so the division for
    // the corner speed cannot be by zero.
    if (change > h) h = change;
  }
  // Done only after the loop above, since both arc axes need the old start point of both axes.
  for (int16_t a = 0; a < 5; ++a)
    if (r.kind[a] != 0) plan_last_targets[a] = r.target[a];
  // 4. The table starts.
  const int64_t k_factor = feed_delta_v;
  if (feed_plan_index == 0) {
    // The last ring entry stands in as predecessor of entry 1, and its zero speeds make the path
    // begin from standstill.
    feed_plan[feed_plan_size - 1] = {0, 0, int64_t(r.length_2) & ~int64_t(1), int64_t(r.feed) * r.feed};
    feed_plan_index = 1;
    controller_corner_word = int32_t(k_factor);
  }
  // 5. Corner limit and feed.
  if (h > corner_h_threshold) h = h + (h - corner_h_threshold) * k_factor * k_factor;
  int64_t v_c = k_factor * 65536 / h;
  const int64_t scale = feed_scale_word();
  int64_t f = int64_t(r.feed) * scale / 65536;
  const int64_t w = arc_seen ? arc_feed_cap : max_path_feed();
  if (f > w) f = w;
  if (v_c > w) v_c = w;
  // 6. A short line merges into the line before it.
  if (c == 1 && merge_state != 0 && ((length < merge_short_length && v_c != 0) || (length / 2 < f && v_c >= f))) {
    const int16_t slot = find_previous_line();
    if (slot >= 0) {
      motion_block_rec& p = motion_queue[slot];
      // A second merge in a row returns the state to 0: a third short line stays a move of its own.
      if (++merge_state > 2) merge_state = 0;
      // The merged length is the sum of both lengths, and the earlier line keeps its own feed. No
      // ring entry is added.
      p.length_2 += r.length_2;
      p.value = p.length_2;
      feed_plan_rec& e = feed_plan[previous_plan_entry(feed_plan_index)];
      // Bit 0 of a length marks a line whose junction speed was held down by its shortness;
      // lengths are kept even to leave that bit free.
      if (!(e.length & 1)) {
        e.length = int64_t(p.length_2) & ~int64_t(1);
      } else if (w < e.length / 2) {
        e.corner_v2 = w * w;
        e.length &= ~int64_t(1);
      } else {
        e.corner_v2 = (e.length / 2) * (e.length / 2);
        e.length |= 1;
      }
      for (int16_t a = 0; a < 5; ++a) {
        if (r.kind[a] != KIND_STRAIGHT) continue;
        p.target[a] = r.target[a];
        p.kind[a] = KIND_STRAIGHT;
        plan_directions[a] = int32_t(int64_t(r.target[a] - line_start_targets[a]) * 65536 / p.length_2);
      }
      if (r.ready > 0) decrement_prepared_moves();
      make_empty_record(r);
      return;
    }
  }
  // 7. The start junction of R.
  if (merge_state == 0 && !arc_seen) merge_state = 1;
  const int64_t a_term = feed_acceleration / acceleration_divisor;
  int64_t v_j;
  bool is_short = false;
  // With an a_term of 160, a line under 40 counts starts from speed 0; a line of 100 with corner
  // speed 70 is held to 50. Both are marked short.
  if (length < a_term / 4) {
    v_j = 0;
    is_short = true;
  } else if (v_c > length / 2) {
    v_j = length / 2;
    is_short = true;
  } else {
    v_j = v_c;
  }
  // 8. The new entry; the junction at R's start takes R's length and speeds.
  const int16_t previous = feed_plan_index;
  const int16_t index = next_plan_entry(previous);
  // The high byte tells which ring entry belongs to the end of this move: index 7 with ready 1
  // gives 0x0701.
  r.ready = int16_t(r.ready | (index << 8));
  // The end of the newest move is planned as a standstill until a following line fills this entry,
  // so the path can stop if nothing more arrives.
  feed_plan[index] = {0, 0, 0, 0};
  feed_plan_rec& start = feed_plan[previous];
  start.length = (length & ~int64_t(1)) | (is_short ? 1 : 0);
  start.feed_v2 = int64_t(r.feed) * r.feed;
  start.corner_v2 = v_j * v_j;
  feed_plan_index = index;
  for (int16_t a = 0; a < 5; ++a) {
    line_start_targets[a] = plan_saved_targets[a];
    if (has_end[a]) plan_directions[a] = end_directions[a];
  }
  // 9. Backward pass.
  const int64_t s256 = scale / 256;
  int16_t e = index;
  // Runs from the newest entry towards older ones and covers at most feed_plan_size - 2 junctions.
  // A negative junction speed at either end stops it.
  for (int16_t n = 0; n < feed_plan_size - 2; ++n) {
    const int16_t fi = previous_plan_entry(e);
    feed_plan_rec& F = feed_plan[fi];
    feed_plan_rec& E = feed_plan[e];
    if (F.junction_v2 < 0 || E.junction_v2 < 0) break;
    int64_t g = F.feed_v2 * s256 * s256 / 65536;
    if (F.corner_v2 < g) g = F.corner_v2;
    // The squared speed from which this length can still brake to the next junction. From
    // standstill, a_term 160 and length 100 allow 500; a corner limit of 2500 is then cut to 500.
    const int64_t reach = E.junction_v2 + a_term * F.length / 32;
    if (reach < g) {
      F.junction_v2 = (reach & ~int64_t(1)) | (F.junction_v2 & 1);
      // Bit 0 of the later junction records that braking towards it, not corner or feed, limits
      // the speed before it.
      E.junction_v2 |= 1;
    } else {
      F.junction_v2 = (g & ~int64_t(1)) | (F.junction_v2 & 1);
      E.junction_v2 &= ~int64_t(1);
      // A junction held at zero by its own limit cuts the path, so nothing older can depend on
      // what follows.
      if ((F.junction_v2 & ~int64_t(1)) == 0) break;
    }
    e = fi;
  }
}

#ifdef ZELK_MILL
// Handles at most one record per call. The early returns leave the prep index in place, so the
// same record is looked at again next time.
void preprocess_next_block() {
  const int16_t slot = motion_queue_prep_index.load();
  motion_block_rec& r = motion_queue[slot];
  // 1. The record that ends a multi-step code.
  if (r.flags < 0) {
    read_ahead_running = 0;
    execution_state.store(EXEC_QUEUE_END);
    return;
  }
  // 2.
  idle_time = 0;
  if (executor_marker_reached()) return;
  const bool graphics = current_display == DISPLAY_GRAPHICS;
  const bool plan = !graphics && high_speed_machining() && restart_mode == 0;
  if (is_motion_record(r) || r.code < 0) {
    // 3. Motion records (and alarm records, which stop the executor).
    if (r.code >= 0 && is_motion_record(r)) {
      const int16_t limit = check_block_travel_limits();
      if (limit != 0) {
        // The negative code turns the move into an alarm record, so the branch below marks it done
        // without preparing it.
        r.code = limit;
        execution_state.store(EXEC_TRAVEL_ERROR);
      } else {
        // Taken before the preparation, while the record's targets are still in units.
        take_motion_trace_copy(slot);
      }
    }
    if (r.code < 0) {
      r.ready = READY_NOTHING;
      r.marks = int16_t(r.marks | MARK_PREPROCESSED);
    } else if (prepared_code(r.code)) {
      prepare_block_for_controller();
      // Must come before the planner, which decrements the count again when it drops or merges the
      // move.
      increment_prepared_moves();
      const motion_block_rec& at_read = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
      if (plan && !(at_read.flags & BLOCK_EXACT_STOP)) plan_look_ahead_feed(&r);
    } else {
      r.ready = READY_NOTHING;
      r.marks = int16_t(r.marks | MARK_PREPROCESSED);
    }
  } else {
    // 4. Other records.
    if (r.letter == 0) {
      read_ahead_running = 0;
      execution_state.store(EXEC_QUEUE_END);
      return;
    }
    // Copied when its turn in the queue comes, so moves queued before it are still prepared with
    // the earlier map.
    if (r.code == 107 && r.letter == 'G') copy_cylindrical_map_block(MAP_PREPROCESSING, &r);
    if (plan && r.letter != 'E') plan_look_ahead_feed(&r);
    r.ready = r.letter == 'E' ? READY_NOTHING : READY_WORD;
    r.marks = int16_t(r.marks | MARK_PREPROCESSED);
  }
  // 5. The record is ready for the executor.
  motion_queue_prep_index.store(next_queue_slot(slot), std::memory_order_release);
  increment_rdyq();
}

#endif

// Queues a record that carries only the feed-per-revolution mark. In other feed modes the write
// slot is cleared but not committed, so nothing enters the queue.
void queue_feed_per_rev_marker() {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  if (modal_codes[GROUP_FEED_MODE] != 95) return;
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'G';
  r.code = 0;
  r.marks = int16_t(r.marks | MARK_FEED_PER_REV);
  commit_motion_block();
}

// A zero f without per_rev, or a negative result, gives 0; a zero ratio_den leaves the ratio out.
int32_t compute_synced_spindle_accel(int32_t s, int32_t f, int16_t per_rev, int32_t parameter, int32_t ratio_num,
                                     int32_t ratio_den, int32_t accel_limit) {
  int64_t accel;
  if (per_rev)
    accel = int64_t(f) * s;
  else
    accel = f != 0 ? int64_t(parameter) * s / f : 0;
  if (ratio_den != 0) accel = accel * ratio_num / ratio_den;
  // The cap is the smaller of parameter and accel_limit / 5000. With parameter 40 and limit 150000
  // it is 30, so s 600 and f 400, which give 60, return 30.
  int64_t cap = int64_t(parameter) * 5000;
  if (accel_limit < cap) cap = accel_limit;
  cap /= 5000;
  if (accel > cap) accel = cap;
  if (accel < 0) accel = 0;
  return int32_t(accel);
}

void reset_feed_plan() {
  for (auto& e : feed_plan) e = {0, 0, 0, 0};
  // The zero index makes the next planned line or arc set up the table afresh and reload
  // controller_corner_word.
  feed_plan_index = 0;
  for (int16_t a = 0; a < 5; ++a) {
    plan_directions[a] = 0;
    plan_last_targets[a] = 0;
    plan_saved_targets[a] = 0;
    line_start_targets[a] = 0;
  }
  merge_state = 0;
}

void reset_block_preprocess_words() {
  // reset_feed_plan empties feed_plan, feed_plan_index, plan_directions,
  // plan_last_targets, plan_saved_targets, line_start_targets and merge_state.
  reset_feed_plan();
  controller_corner_word = 0;
}
