// G77, the flatting cycle of the lathe: one flat, or a regular polygon of L
// flats, cut while the spindle turns slowly. X follows each flat as 20 short
// feed moves, each geared to a fixed turn of the spindle, so that the tool
// traces a straight chord instead of the circle. The dispatcher calls the
// cycle once per read-ahead pass; it advances its own step word and queues at
// most a few blocks a call (one move a call while it cuts). CNC thread,
// inside the read-ahead; nothing in battery-backed memory.
#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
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
#include "lathe/interpreter/move_builders.h"
#include "screen/format.h"

flatting_rec flatting;

namespace {

constexpr int16_t STEP_SETUP = 0, STEP_APPROACH = 1, STEP_PHASE = 2, STEP_FLATS = 3, STEP_RETURN = 4;
constexpr int16_t cycle_room = 4, approach_room = 6;
constexpr int16_t moves_per_flat = 20;
constexpr int32_t default_speed = 6;             // rpm without S
constexpr int32_t x_limit_margin = 40000;        // tenths beyond the corner diameter and the tool
constexpr int32_t phase_move = 40000;            // tenths of the X move out and back that waits for the phase
constexpr int16_t PHASE_FEED_MODE = 95;          // the spindle-synchronised feed of the phasing moves
constexpr int16_t KIND_FEED = 3;
constexpr int16_t CODE_FEED = 1;
constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2.0 * pi;
constexpr double min_half_angle_cos = 0.0001;    // a flat near half a turn has no sound approach
constexpr double max_ratio = 256.0;              // X counts per spindle step the controller can gear
constexpr double fixed_8_24 = 16777216.0;        // 2^24
// The flat moves run in feed per revolution with the mode bits 0x2 and 0x4 (no feed hold inside the flat).
constexpr int16_t flat_move_marks = MARK_FEED_PER_REV | (MARK_SEQUENCE_BITS & ~MARK_NO_SINGLE_STOP);
constexpr int16_t F_SLOT = letter_slot('F');

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool diameter_x() { return (axis_switches(AXIS_X) & LSW_DIAMETER_PRG) != 0; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }

// The first move of the cycle starts in step with the spindle.
void mark_first_move(motion_block_rec& r) {
  if (flatting.sync_marked != 0) return;
  r.marks = int16_t(r.marks | MARK_SPINDLE_SYNC_START);
  flatting.sync_marked = -1;
}

}  // namespace

double flat_position_angle(int32_t i) {
  if (i <= 360) return double(i);
  return double(i) / (metric() ? 1000.0 : 10000.0);
}

void limit_flat_x(double* x) {
  if (*x > flatting.x_limit) *x = flatting.x_limit + (*x - flatting.x_limit) / 10.0;
}

int16_t setup_flatting() {
  flatting_rec& f = flatting;
  // 1. Refusals of the block's words.
  if (modal_codes[GROUP_CUTTER_COMP] != 40) return ALARM_COMMAND_IN_CUTTER_COMP;
  if (c_axis_engaged) return ALARM_C_AXIS_ENGAGED;
  if (!has('R') || !has('J')) return LALARM_MISSING_ADDRESS_CODE;
  if (has('K') && has('L')) return ALARM_MULTIPLE_CODES;
  if (!has('K') && !has('L')) return LALARM_MISSING_ADDRESS_CODE;
  // 2. The flat's angle and the part's corner diameter.
  const double j = double(word('J'));
  const double r10 = double(word('R')) * 10.0;
  const int32_t flats = has('L') ? word('L') : 1;
  double corner = 0.0;
  if (has('K')) {
    // Sound form: a J outside the part (or K 0) has no flat; acos of it is no angle.
    const double k = double(word('K'));
    const double c = k != 0.0 ? j / (k / 2.0) : 2.0;
    f.flat_angle = c >= -1.0 && c <= 1.0 ? 2.0 * std::acos(c) : 0.0;
    corner = k * 10.0;
  } else {
    f.flat_angle = flats > 0 ? two_pi / double(flats) : 0.0;
    const double half_cos = std::cos(f.flat_angle / 2.0);
    corner = std::fabs(half_cos) >= min_half_angle_cos ? 2.0 * j * 10.0 / half_cos : -1.0;
  }
  f.flats_left = int16_t(has('L') ? flats : 1);
  f.speed = has('S') ? double(word('S')) : double(default_speed);
  // The phase before the first flat, less the spindle's turn while X accelerates.
  double start = 0.0;
  if (f.flat_angle > 0.0) {
    const double i = has('I') ? flat_position_angle(word('I')) : 0.0;
    start = i * pi / 180.0 - f.flat_angle / 2.0;
    const double wrap = has('L') ? f.flat_angle : two_pi;
    while (start < 0.0) start += wrap;
  }
  start -= f.speed * two_pi / 600000.0 * double(get_axis_parameter(KIND_ACC_DEC_T_CONST, AXIS_X));
  if (start < 0.0) start += two_pi;
  f.start_angle = start;
  // 3. Values no flat can be cut with. Sound form: a speed of 0 is refused
  // like a negative one, since the feed ratio divides by it.
  if (f.speed <= 0.0 || corner < 0.0 || corner > double(INT32_MAX) || r10 < 0.0 || f.start_angle < 0.0 ||
      f.flat_angle <= 0.0 || flats <= 0)
    return LALARM_INVALID_ADDRESS_VALUE;
  // 4.
  f.corner_diameter = int32_t(std::lround(corner));
  f.steps_per_flat = moves_per_flat;
  f.step_in_flat = 0;
  f.step_angle = f.flat_angle / double(moves_per_flat);
  f.steps_per_step = f.flat_angle / two_pi * double(par<PAR_SPINDLE_STEPS_PER_REV>()) / double(moves_per_flat);
  f.step_remainder = 0.0;
  f.x_base = 2.0 * (j * 10.0 + r10);
  f.x_limit = 2.0 * r10 + double(f.corner_diameter) + double(x_limit_margin);
  f.start_x = scale_for_diameter(get_program_position(AXIS_X) * 10, AXIS_X, 0);
  f.sync_marked = 0;
  f.step = STEP_APPROACH;
  return 0;
}

int16_t approach_flats() {
  flatting_rec& f = flatting;
  if (check_queue_space(approach_room) != 0) return 0;
  const double c = std::cos(f.flat_angle / 2.0);
  if (c < min_half_angle_cos) return LALARM_INVALID_ADDRESS_VALUE;
  double x0 = f.x_base / c;
  limit_flat_x(&x0);
  const int32_t x = int32_t(std::lround(x0));
  queue_spindle_speed_block(int32_t(f.speed), 1);
  queue_main_spindle_mode_block(0);
  queue_point_move(WORD_X, x, 0, 0, 0, 0, 0, 0);
  f.last_x = x;
  f.step = f.start_angle == 0.0 ? STEP_FLATS : STEP_PHASE;
  return 0;
}

int16_t phase_spindle() {
  flatting_rec& f = flatting;
  // The feed that takes the spindle to the start phase during the move out and back.
  double feed = 80000.0 / (f.start_angle / two_pi);
  if (diameter_x()) feed /= 2.0;
  feed /= 10.0;
  const int32_t saved_f = block_word_values[F_SLOT];
  const int16_t saved_f_count = block_word_counts[F_SLOT];
  const int16_t saved_scale = feed_word_scale;
  block_word_values[F_SLOT] = int32_t(std::lround(feed));
  block_word_counts[F_SLOT] = 1;
  feed_word_scale = 1;
  for (int32_t dx : {phase_move, -phase_move}) {
    const int16_t before = write_slot();
    build_feed_move(WORD_X, dx, 0, 0, 0, 0, 0, WORD_X, PHASE_FEED_MODE);
    if (write_slot() != before) {
      motion_block_rec& r = motion_queue[previous_queue_slot(write_slot())];
      if (r.code >= 0) mark_first_move(r);
    }
  }
  block_word_values[F_SLOT] = saved_f;
  block_word_counts[F_SLOT] = saved_f_count;
  feed_word_scale = saved_scale;
  f.step = STEP_FLATS;
  return 0;
}

int16_t queue_flat_step(int32_t x) {
  flatting_rec& f = flatting;
  clear_motion_block(write_slot());
  motion_block_rec& r = motion_queue[write_slot()];
  // The X target and the lengths of the move.
  const int32_t target = set_axis_target(tenths_to_axis_units(scale_for_diameter(x, AXIS_X, 1)), AXIS_X, 90);
  set_block_axis_word(AXIS_X, KIND_FEED, target);
  const int32_t previous = axis_targets_previous[AXIS_X];
  const int32_t units = std::abs(target - previous);
  const int32_t counts = std::abs(units_to_counts(target, AXIS_X) - units_to_counts(previous, AXIS_X));
  r.length_2 = units;
  r.radius = counts;
  r.value = counts;
  // The spindle's share of the move, the fractions carried to the next move.
  const double exact = f.steps_per_step + f.step_remainder;
  const double steps = double(round_to_int(exact));
  f.step_remainder = exact - steps;
  // Sound form: a move with no spindle travel has no ratio (it would divide by 0).
  if (steps <= 0.0) return LALARM_EXCEEDED_MAX_FEED_PER_REV;
  const double ratio = double(counts + 1) / steps;
  if (ratio >= max_ratio) return LALARM_EXCEEDED_MAX_FEED_PER_REV;
  r.feed = 0;
  r.feed_scale = int32_t(std::lround(ratio * fixed_8_24));
  const double limit = double(par<PAR_MAX_FEED>()) * (metric() ? 25400.0 : 10000.0);
  if (ratio * f.speed > limit) {
    for (auto& k : r.kind) k = 0;
    r.code = int16_t(-ALARM_EXCEEDED_MAX_FEEDRATE);
    commit_motion_block();
    return 0;
  }
  r.code = CODE_FEED;
  r.spindle_feed_offset = 0;
  const double scale = double(axis_unit_scale[AXIS_X]);
  const double p79 = double(par<PAR_SPINDLE_STEPS_PER_REV>());
  const double axis_ratio = double(get_axis_parameter(KIND_RATIO, AXIS_X));
  r.spindle_feed_ratio =
      scale > 0 && p79 > 0 ? int32_t(std::lround(axis_ratio * 1000000.0 / (scale * f.speed) / p79 * fixed_8_24)) : 0;
  r.marks = int16_t(r.marks | flat_move_marks);
  css_move_marker = 1;
  mark_first_move(r);
  commit_motion_block();
  return 0;
}

int16_t cut_flat_step() {
  flatting_rec& f = flatting;
  // 1. The next point of the chord, symmetric about the flat's centre.
  const int16_t n = int16_t(f.step_in_flat + 1);
  f.step_in_flat = n;
  double x = f.x_base / std::cos(f.flat_angle / 2.0 - double(n) * f.step_angle);
  if (double(f.last_x) > f.x_limit) limit_flat_x(&x);
  // 2.
  const int32_t xi = int32_t(std::lround(x));
  if (const int16_t alarm = queue_flat_step(xi)) return alarm;
  // 3.
  f.last_x = xi;
  if (f.step_in_flat >= f.steps_per_flat) {
    f.step_in_flat = 0;
    --f.flats_left;
    if (f.flats_left <= 0) f.step = STEP_RETURN;
  }
  return 0;
}

int16_t return_from_flats() {
  queue_point_move(WORD_X, flatting.start_x, 0, 0, 0, 0, 0, 0);
  flatting.step = STEP_SETUP;
  // Done as any cycle block: the dispatcher then queues the block's other
  // words (an M code); S was the cycle's own speed and has been given.
  block_word_counts[letter_slot('S')] = 0;
  block_axis_mask &= ~letter_bit('S');
  multistep_code_state = NONMODAL_DONE;
  return 0;
}

int16_t run_g77_cycle() {
  flatting_rec& f = flatting;
  if (multistep_code_state == 1) {
    multistep_code_state = 2;
    f.step = STEP_SETUP;
  }
  if (check_queue_space(cycle_room) != 0) return 0;
  int16_t alarm = 0;
  switch (f.step) {
    case STEP_SETUP: alarm = setup_flatting(); break;         // words, angles and the start phase
    case STEP_APPROACH: alarm = approach_flats(); break;      // spindle speed and mode, X to the first corner
    case STEP_PHASE: alarm = phase_spindle(); break;          // X out and back until the spindle is in phase
    case STEP_FLATS: alarm = cut_flat_step(); break;          // one of the 20 moves of a flat
    case STEP_RETURN: alarm = return_from_flats(); break;     // X back where the cycle started
    default: alarm = ALARM_INTERNAL_PROG_ERROR; break;
  }
  if (alarm != 0) {
    post_alarm(alarm);
    f.step = STEP_SETUP;
    multistep_code_state = 0;
  }
  return alarm;
}

void reset_flatting_words() {
  flatting = flatting_rec{};
}
