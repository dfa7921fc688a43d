// Threading: G32 (one threaded move, a chain of them synchronised with the
// spindle at its first move), G92 (one pass per block of the modal run) and
// G76 (the multi-pass cycle, one pass per read-ahead step). G76 and G92
// queue their passes through queue_thread_pass: a rapid to the pass start,
// the threaded feed with a spindle-synchronised start, the pull-out chamfer
// under M23, and the rapids back to the start point. The lead (F) is taken
// to the scale 100 and corrected by the pitch factor of parameter 575 while
// the threaded moves are built, then put back. Positions in tenths of the
// axis unit, X on the diameter where its axis has DIAMETER PRG.
#include "lathe/interpreter/threading.h"

#include <cmath>
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/profile_geometry.h"
#include "screen/format.h"

thread_rec g76_thread;
thread_rec modal_thread;
g76_rec g76_pass;
int16_t thread_chain_active;

namespace {

constexpr int16_t G76_SETUP = 1, G76_PASS = 2, G76_END = 3;
constexpr int16_t setup_room = 2, pass_room = 7;
constexpr int16_t FEED_PER_REVOLUTION = 99;
constexpr int32_t full_turn = 360000;           // Q in 0.001 degree
constexpr int32_t pitch_factor_limit = 1000;    // ppm either way
constexpr double radians_per_unit = 1.7453292519943296e-05;  // 0.001 degree
constexpr int16_t SYNC_START_MARKS = MARK_SPINDLE_SYNC_START | MARK_NO_FEED_HOLD | 0x4;  // 0x16

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }
motion_block_rec& last_block() { return motion_queue[previous_queue_slot(write_slot())]; }

// An end word in tenths: the block's own words come in tenths when the
// parser handed them over so; a letter the block lacks went back to the axis unit.
int32_t tenths_word(char letter) {
  const int32_t v = word(letter);
  return has(letter) && block_words_in_tenths ? v : v * 10;
}
int32_t program_x() { return scale_for_diameter(get_program_position(AXIS_X) * 10, AXIS_X, 0); }
int32_t program_z() { return get_program_position(AXIS_Z) * 10; }
int32_t diameter(int32_t v) { return scale_for_diameter(v, AXIS_X, 0); }

// --- the feed of the threaded moves ---

// The F word and its scale as the block gave them, kept while the threaded moves are built.
struct kept_feed {
  int32_t f;
  int16_t scale;
};

// F to the scale 100, corrected by parameter 575 (ppm, limited to +-1000).
kept_feed rescale_thread_feed() {
  const kept_feed kept{word('F'), feed_word_scale};
  const int16_t scale = kept.scale > 0 ? kept.scale : int16_t(1);
  int32_t t = get_parameter_by_number(LPAR_THRD_PTCH_FACT_PPM);
  if (t > pitch_factor_limit) t = pitch_factor_limit;
  if (t < -pitch_factor_limit) t = -pitch_factor_limit;
  int64_t f = int64_t(kept.f) * 100 / scale;
  f = f * (1000000 + t) / 1000000;
  if (f > INT32_MAX) f = INT32_MAX;
  block_word_values[letter_slot('F')] = int32_t(f);
  feed_word_scale = 100;
  return kept;
}
void restore_thread_feed(const kept_feed& kept) {
  block_word_values[letter_slot('F')] = kept.f;
  feed_word_scale = kept.scale;
}

// A threaded feed move (per revolution) of X and/or Z: 0, or the alarm the builder queued.
int16_t thread_feed(int32_t mask, int32_t x, int32_t z) {
  return build_feed_move(mask, x, 0, z, 0, 0, 0, 0, FEED_PER_REVOLUTION);
}
void rapid_to(int32_t mask, int32_t x, int32_t z) { queue_point_move(mask, x, 0, z, 0, 0, 0, 0); }

// The spindle angle a thread starts at, from Q (0.001 degree, taken mod one
// turn, the word table keeps the reduced value), in spindle steps; 0 without Q.
int32_t spindle_start_from_q() {
  if (!has('Q')) return 0;
  int32_t q = word('Q') % full_turn;
  if (q < 0) q += full_turn;
  block_word_values[letter_slot('Q')] = q;
  return mul_div(q, par<PAR_SPINDLE_STEPS_PER_REV>(), full_turn);
}

// --- G76 depths ---

bool odd_pass(double n) { return std::fmod(n, 2.0) != 0.0; }

// The X offset of the pass from the thread line, by the side of the thread.
double x_depth_of(double remaining) {
  return g76_pass.x_direction < 0 ? double(int32_t(remaining)) : double(int32_t(-remaining));
}

void set_pass_shifts(double d, bool last_passes) {
  g76_rec& p = g76_pass;
  thread_rec& t = g76_thread;
  if (p.infeed_mode == 2 || p.infeed_mode == 4) {
    t.pass_shift_x = 0;
    t.pass_shift_z = !last_passes && odd_pass(p.pass_number) ? int32_t(std::tan(p.tool_angle / 2.0) * d) : 0;
  } else {
    compute_flank_infeed_shift(p.tool_angle, p.thread_height, int32_t(p.x_depth), p.signed_height);
  }
}

// The depth of the next pass by the infeed mode.
void compute_next_depth() {
  g76_rec& p = g76_pass;
  const double n = p.pass_number;
  const double j = p.alternate_count;
  double d;
  switch (p.infeed_mode) {
    case 2:
      if (odd_pass(n)) {
        d = (std::sqrt(2.0 * j) + std::sqrt(2.0 * j + 2.0)) * p.first_cut / 2.0 - p.total_depth;
        ++p.alternate_count;
      } else {
        d = std::sqrt(2.0 * j) * p.first_cut - p.total_depth;
      }
      break;
    case 3: d = p.first_cut; break;
    case 4:
      d = p.first_cut;
      if (odd_pass(n)) ++p.alternate_count;
      break;
    default: d = std::sqrt(n) * p.first_cut - p.total_depth; break;
  }
  const double minimum = double(get_setting(LSETTING_THREAD_MINIMUM_CUT)) * 10.0;
  if (minimum > d) d = minimum;
  p.total_depth += d;
  p.remaining = 2.0 * (p.thread_height - p.total_depth);
  p.x_depth = x_depth_of(p.remaining);
  g76_thread.pass_start_z = g76_thread.start_point_z;
  set_pass_shifts(d, false);
}

// The finishing allowance (setting 86) reached: the last passes are due.
void begin_last_passes() {
  g76_rec& p = g76_pass;
  p.threading_done = -1;
  p.remaining = 2.0 * get_setting(LSETTING_THREAD_FINISH_ALLOWANCE) * 10.0;
  p.x_depth = x_depth_of(p.remaining);
  g76_thread.pass_start_z = g76_thread.start_point_z;
  set_pass_shifts(0.0, true);
}

// The code ends; the block's remaining words follow.
int16_t end_g76() {
  queued_sequence_kind = 0;
  multistep_code_state = NONMODAL_DONE;
  cycle_expansion_active = 0;
  return 0;
}

// A refusal or a pass that queued an alarm: the code ends with nothing more
// queued, and the run stops where the executor reaches the alarm.
int16_t stop_g76(int16_t alarm) {
  if (alarm != 0) queue_special_block(alarm);
  end_g76();
  multistep_code_state = 0;
  return 0;
}

int16_t set_up_g76() {
  g76_rec& p = g76_pass;
  thread_rec& t = g76_thread;
  // 1. L0 cuts nothing.
  if (word('L') == 0) return end_g76();
  // 2.
  if (check_queue_space(setup_room) != 0) return -1;
  // 3.
  if ((has('X') && has('U')) || (has('Z') && has('W'))) return stop_g76(LALARM_ARC_AXIS_CONFLICT);
  // Without any end word there is no thread: the code ends (left in step 1 the run would never go on).
  if (!has('X') && !has('U') && !has('Z') && !has('W')) return end_g76();
  if (modal_codes[GROUP_CUTTER_COMP] != 40) return stop_g76(ALARM_COMMAND_IN_CUTTER_COMP);
  // 4.
  cycle_expansion_active = -1;
  apply_pending_tool_offset();
  // 5.
  t.taper = has('I') ? word('I') * 10 : 0;
  t.spindle_start = spindle_start_from_q();
  // 6-7. Heights in the block's units first.
  if (!has('K') || word('K') <= 0) return stop_g76(ALARM_INVALID_IJKQ_IN_CANNED_CYCLE);
  const int32_t finish = get_setting(LSETTING_THREAD_FINISH_ALLOWANCE);
  if (!has('D') || word('D') <= 0 || word('K') - finish <= word('D')) return stop_g76(LALARM_INVALID_D_CODE);
  p.first_cut = double(word('D')) * 10.0;
  p.thread_height = double(word('K')) * 10.0;
  // 8. The tool angle.
  p.tool_angle = 0.0;
  if (has('A')) {
    // A written with a point (A60.) holds 0.001 degree; without one (A60) whole degrees.
    const bool point = block_word_codes[letter_slot('A')] < 128;
    const double degrees = point ? double(word('A')) / 1000.0 : double(word('A'));
    if (degrees < 0 || degrees > 120) return stop_g76(LALARM_INVALID_TOOL_NOSE_ANGLE);
    p.tool_angle = degrees * 1000.0 * radians_per_unit;
  }
  // 9.
  p.infeed_mode = has('P') && word('P') >= 1 && word('P') <= 4 ? int16_t(word('P')) : int16_t(1);
  // 10. Start point and ends. The start end of the thread line is the end X
  // plus the taper (the end X itself for a straight thread).
  t.start_point_x = program_x();
  t.start_point_z = program_z();
  // An end whose words are absent keeps the value of the thread before.
  if (has('U')) t.x_at_end = t.start_point_x + tenths_word('U');
  else if (has('X')) t.x_at_end = tenths_word('X');
  if (has('W')) t.z_end = t.start_point_z + tenths_word('W');
  else if (has('Z')) t.z_end = tenths_word('Z');
  t.x_at_start = t.x_at_end + (t.taper != 0 ? diameter(t.taper) : 0);
  t.x_start_taper = t.x_at_start;
  // 11.
  queued_sequence_kind = -1;
  p.pass_number = 1.0;
  p.alternate_count = 0;
  p.threading_done = 0;
  p.total_depth = 0.0;
  p.x_direction = int16_t(t.start_point_x - t.x_at_start <= 0 ? 1 : -1);
  p.signed_height = p.x_direction < 0 ? double(int32_t(p.thread_height)) : -double(int32_t(p.thread_height));
  // 12.
  compute_next_depth();
  multistep_code_state = G76_PASS;
  return -1;
}

int16_t cut_g76_pass() {
  g76_rec& p = g76_pass;
  // A pass is at most 7 records; the finishing pass that follows the last
  // one in the same step fits in the slots the room check keeps spare.
  if (check_queue_space(pass_room) != 0) return -1;
  // 1.
  // A pass that queued an alarm (473, or a refused feed) ends the code.
  if (queue_thread_pass(g76_thread, int32_t(p.x_depth)) != 0) return stop_g76(0);
  // 2.
  if (p.threading_done != 0) {
    if (get_setting(LSETTING_THREAD_FINISH_ALLOWANCE) != 0 && queue_thread_pass(g76_thread, 0) != 0) return stop_g76(0);
    multistep_code_state = G76_END;
    return end_g76();
  }
  // 3.
  p.pass_number += 1.0;
  compute_next_depth();
  const int32_t allowance = held_word(2 * int64_t(get_setting(LSETTING_THREAD_FINISH_ALLOWANCE)) * 10);
  if (int32_t(p.remaining) <= allowance) begin_last_passes();
  return -1;
}

}  // namespace

// --- building blocks ---

int32_t taper_thread_feed(int32_t dx, int32_t dz) {
  const int32_t f = word('F');
  const int32_t dxr = scale_for_diameter(dx, AXIS_X, 1);
  if (dxr == 0 || dz == 0) return f;
  const double m = std::abs(dxr) > std::abs(dz) ? double(dxr) : double(dz);
  const double length = std::sqrt(double(dxr) * dxr + double(dz) * dz);
  return std::abs(round_to_int(double(f) * length / m));
}

void compute_flank_infeed_shift(double angle, double height, int32_t x_depth, double signed_height) {
  thread_rec& t = g76_thread;
  if (angle == 0.0) {
    t.pass_shift_x = t.pass_shift_z = 0;
    return;
  }
  // Line 1: the flank of the thread form through the root at the start;
  // line 2: the pass line. A flank parallel to the pass line shifts nothing.
  const double pass_x = double(t.x_at_start) + x_depth;
  double xi = pass_x, zi = t.pass_start_z;
  intersect_lines(double(t.x_at_start) + 2.0 * signed_height, double(t.start_point_z) + std::tan(angle / 2.0) * height,
                  double(t.x_at_start), double(t.start_point_z), double(t.x_at_end) + x_depth, double(t.z_end), pass_x,
                  double(t.start_point_z), &xi, &zi);
  t.pass_shift_x = int32_t(xi - pass_x);
  t.pass_shift_z = int32_t(zi - t.pass_start_z);
}

int16_t queue_thread_pass(thread_rec& rec, int32_t a) {
  // 1. The pull-out length from setting 95 (thousandths of the lead), F and its scale as the block gave them.
  const int32_t dz = rec.z_end - rec.start_point_z;
  int32_t f = 0;
  if (thread_chamfer_on != 0 && dz != 0) {
    const int64_t scale = feed_word_scale > 0 ? feed_word_scale : 1;
    f = int32_t(int64_t(get_setting(LSETTING_THREAD_CHAMFER_SIZE)) * word('F') / (scale * 1000) * 10);
  }
  // 2. The pull-out's taper share and rise, outward from the thread.
  int32_t tx = 0, cx = 0;
  if (f != 0) {
    tx = rec.taper != 0 ? mul_div(2 * f, std::abs(rec.taper), dz) : 0;
    cx = round_to_int(std::tan(double(get_setting(LSETTING_THREAD_CHAMFER_ANGLE)) * M_PI / 180.0) * 2.0 * f);
    if (rec.x_at_start + a > rec.start_point_x) {
      tx = -tx;
      cx = -cx;
    }
    if (dz > 0) f = -f;
  }
  // 3. The approach.
  rapid_to(WORD_X | WORD_Z, rec.x_at_start + rec.pass_shift_x + a, rec.pass_start_z + rec.pass_shift_z);
  last_block().flags = int16_t(last_block().flags | BLOCK_EXACT_STOP);
  // 4.
  spindle_mode_resync_pending = -1;
  sequence_block_marks = int16_t(sequence_block_marks | MARK_SEQUENCE_BITS);
  const kept_feed kept = rescale_thread_feed();
  auto finish = [&](int16_t result) {
    restore_thread_feed(kept);
    sequence_block_marks = int16_t(sequence_block_marks & ~MARK_SEQUENCE_BITS);
    return result;
  };
  // 5. A pull-out as long as the thread leaves no thread.
  if (std::abs(f) >= std::abs(dz)) {
    queue_special_block(ALARM_INVALID_GEOMETRY);
    return finish(ALARM_INVALID_GEOMETRY);
  }
  // 6. The thread, started in step with the spindle.
  int16_t r;
  if (rec.taper != 0) {
    block_word_values[letter_slot('F')] = taper_thread_feed(rec.x_at_end - rec.x_at_start, dz);
    r = thread_feed(WORD_X | WORD_Z, rec.x_at_end + a + tx, rec.z_end + f);
  } else {
    r = thread_feed(WORD_Z, 0, rec.z_end + f);
  }
  if (r != 0) return finish(r);
  motion_block_rec& thread = last_block();
  thread.marks = int16_t(thread.marks | MARK_SPINDLE_SYNC_START);
  thread.spindle_distance = rec.spindle_start;
  // 7. The pull-out chamfer.
  if (f != 0) {
    r = thread_feed(WORD_X | WORD_Z, rec.x_at_end + tx + cx + a, rec.z_end);
    if (r != 0) return finish(r);
  }
  // 8.
  finish(0);
  // 9. Back to the start point.
  rapid_to(WORD_X, rec.start_point_x, 0);
  rapid_to(WORD_Z, 0, rec.start_point_z);
  last_block().flags = int16_t(last_block().flags | BLOCK_SINGLE_BLOCK);
  return 0;
}

int16_t queue_thread_move(thread_rec& rec) {
  const int32_t dx = rec.x_at_end - rec.start_point_x, dz = rec.z_end - rec.start_point_z;
  const int32_t dxr = scale_for_diameter(dx, AXIS_X, 1);
  const kept_feed kept = rescale_thread_feed();
  const int16_t before = write_slot();
  int32_t mask = 0;
  if (dxr != 0 && dz != 0) {
    const int32_t f = taper_thread_feed(dx, dz);
    if (f <= 0) {
      // Posted at once; the feed is put back as on every other way out.
      post_alarm(ALARM_NO_FEED_RATE);
      restore_thread_feed(kept);
      return ALARM_NO_FEED_RATE;
    }
    block_word_values[letter_slot('F')] = f;
    mask = WORD_X | WORD_Z;
  } else if (dz != 0) {
    mask = WORD_Z;
  } else if (dxr != 0) {
    mask = WORD_X;
  }
  int16_t r = 0;
  if (mask != 0) {
    if (thread_chain_active == 0) spindle_mode_resync_pending = -1;
    r = thread_feed(mask, rec.x_at_end, rec.z_end);
  }
  restore_thread_feed(kept);
  if (mask == 0 || r != 0) return r;
  motion_block_rec& move = last_block();
  if (thread_chain_active == 0) {
    thread_chain_active = 1;
    // The builder queued a block in front of the move (the spindle mode):
    // the move may not stop in single block either.
    const bool led = previous_queue_slot(write_slot()) != before;
    move.marks = int16_t(move.marks | SYNC_START_MARKS | (led ? MARK_NO_SINGLE_STOP : 0));
    move.spindle_distance = rec.spindle_start;
  } else {
    move.marks = int16_t((move.marks & ~MARK_SPINDLE_SYNC_START) | MARK_SEQUENCE_BITS);
  }
  sequence_block_marks = int16_t(sequence_block_marks & ~MARK_SEQUENCE_BITS);
  move.flags = int16_t((move.flags & ~BLOCK_EXACT_STOP) | BLOCK_SINGLE_BLOCK);
  return 0;
}

// --- the codes ---

int16_t run_g76_cycle() {
  switch (multistep_code_state) {
    case G76_SETUP: return set_up_g76();
    case G76_PASS: return cut_g76_pass();
    default: return end_g76();
  }
}

void run_g92_thread_block() {
  thread_rec& t = modal_thread;
  const bool axis_word = has('X') || has('U') || has('Z') || has('W');
  // 1.
  if (axis_word || has('I')) {
    if ((has('X') && has('U')) || (has('Z') && has('W'))) {
      queue_special_block(ALARM_CONFLICTING_AXES);
    } else {
      // 2. The block with the G92 code takes the start point; repeats keep it.
      if (block_group_counts[GROUP_MOTION] > 0) {
        t.start_point_x = program_x();
        t.start_point_z = t.pass_start_z = program_z();
        t.taper = 0;
      }
      // 3.
      if (has('I')) t.taper = word('I') * 10;
      // 4-6.
      if (word('L') != 0 && axis_word) {
        queued_sequence_kind = -1;
        if (has('U')) t.x_at_end = t.start_point_x + tenths_word('U');
        else if (has('X')) t.x_at_end = tenths_word('X');
        if (has('W')) t.z_end = t.start_point_z + tenths_word('W');
        else if (has('Z')) t.z_end = tenths_word('Z');
        t.spindle_start = spindle_start_from_q();
        t.x_at_start = t.x_at_end + (t.taper != 0 ? diameter(t.taper) : 0);
        queue_thread_pass(t, 0);
        queued_sequence_kind = 0;
      }
    }
  }
  cycle_expansion_active = 0;
}

void run_g32_thread_block() {
  thread_rec& t = modal_thread;
  // 1.
  if (!has('X') && !has('U') && !has('Z') && !has('W')) return;
  if ((has('X') && has('U')) || (has('Z') && has('W'))) {
    queue_special_block(ALARM_CONFLICTING_AXES);
    return;
  }
  // 2.
  t.start_point_x = t.x_at_end = program_x();
  t.start_point_z = t.z_end = program_z();
  t.spindle_start = 0;
  t.taper = 0;
  queued_sequence_kind = 0;
  // 3.
  if (has('U')) t.x_at_end = t.start_point_x + tenths_word('U');
  else if (has('X')) t.x_at_end = tenths_word('X');
  if (has('W')) t.z_end = t.start_point_z + tenths_word('W');
  else if (has('Z')) t.z_end = tenths_word('Z');
  t.spindle_start = spindle_start_from_q();
  // 4.
  queue_thread_move(t);
  queued_sequence_kind = 0;
  cycle_expansion_active = 0;
}

void reset_threading_words() {
  g76_thread = thread_rec{};
  modal_thread = thread_rec{};
  g76_pass = g76_rec{};
  thread_chain_active = 0;
}
