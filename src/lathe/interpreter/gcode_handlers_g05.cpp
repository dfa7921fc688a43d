// G05, the fine spindle move: the spindle turns R degrees while the axes of
// the block (if any) move at the feed F, the spindle geared to the path by the
// block's C target (CNC thread, inside the read-ahead).
#include <cmath>
#include <cstdint>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t G05_MARKER_CODE = 87;
constexpr int16_t KIND_SPINDLE_C = 14;
constexpr double degrees_to_radians = 3.14159265358979323846 / 180.0;
constexpr double fixed_8_24 = 16777216.0;
constexpr double max_ratio = 256.0;
constexpr double exact_ratio_limit = 127.9999;
constexpr int16_t F_SLOT = letter_slot('F');

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }
int32_t feed_scale_of_word() { return feed_word_scale > 0 ? feed_word_scale : 1; }

// Degrees of spindle travel of R (0.001 degree in metric, 0.0001 in inch).
double spindle_degrees() { return double(word('R')) / (metric() ? 1000.0 : 10000.0); }

// Spindle counts of those degrees.
int32_t spindle_travel_counts() {
  return int32_t(std::lround(double(par<PAR_SPINDLE_STEPS_PER_REV>()) * spindle_degrees() / 360.0));
}

bool moves_axes() { return has('X') || has('Z') || has('U') || has('W'); }

// X and Z of the move's end in the axis unit, program side (X as a radius).
void move_end(double* x, double* z) {
  double sx = double(get_program_position(AXIS_X)), sz = double(get_program_position(AXIS_Z));
  if (has('U')) sx += double(tenths_to_axis_units(scale_for_diameter(word('U'), AXIS_X, 1)));
  else if (has('X')) sx = double(tenths_to_axis_units(scale_for_diameter(word('X'), AXIS_X, 1)));
  if (has('W')) sz += double(tenths_to_axis_units(word('W')));
  else if (has('Z')) sz = double(tenths_to_axis_units(word('Z')));
  *x = sx;
  *z = sz;
}

}  // namespace

double g05_path_length(double angle) {
  // Axis units to inches or millimetres.
  const double per_unit = metric() ? 1000.0 : 10000.0;
  const double x0 = double(get_program_position(AXIS_X)), z0 = double(get_program_position(AXIS_Z));
  double x1 = x0, z1 = z0;
  if (block_words_in_tenths) move_end(&x1, &z1);
  const double dx = (x1 - x0) / per_unit, dz = (z1 - z0) / per_unit;
  const double x = (x1 > x0 ? x1 : x0) / per_unit;
  return std::sqrt(dx * dx + dz * dz + (angle * x) * (angle * x));
}

void queue_g05_marker_block() {
  clear_motion_block(write_slot());
  motion_queue[write_slot()].code = G05_MARKER_CODE;
  commit_motion_block();
}

int16_t handle_g05_fine_spindle_move() {
  if (modal_codes[GROUP_CUTTER_COMP] != 40) {
    queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
    return 0;
  }
  if (read_c_axis_engaged_input() != 0) {
    queue_special_block(ALARM_C_AXIS_ENGAGED);
    return 0;
  }
  if (!has('R')) {
    queue_special_block(LALARM_MISSING_ADDRESS_CODE);
    return 0;
  }
  const int32_t f = word('F');
  if (!has('F') || f <= 0) {
    queue_special_block(ALARM_NO_FEED_RATE);
    return 0;
  }
  // Sound form: a spindle travel or a path of 0 has no feed ratio (it would divide by zero).
  const int32_t l = spindle_travel_counts();
  const double angle = spindle_degrees() * degrees_to_radians;
  const double path = g05_path_length(angle);
  if (l == 0 || path <= 0.0) {
    queue_special_block(LALARM_INVALID_ADDRESS_VALUE);
    return 0;
  }
  // 1.
  const int64_t limit = int64_t(par<PAR_MAX_FEED>()) * (metric() ? 25400 : 10000);
  if (int64_t(f / feed_scale_of_word()) > limit) queue_special_block(ALARM_EXCEEDED_MAX_FEEDRATE);
  // 2. The move in feed per revolution at one turn a minute, or the marker alone.
  const int16_t before = write_slot();
  if (moves_axes()) {
    const int16_t s_slot = letter_slot('S');
    const int32_t saved_s = block_word_values[s_slot], saved_f = block_word_values[F_SLOT];
    const int16_t saved_s_count = block_word_counts[s_slot];
    block_word_values[s_slot] = 1;
    block_word_counts[s_slot] = 1;
    block_word_values[F_SLOT] = feed_scale_of_word() * 10000;
    build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, 99);
    block_word_values[s_slot] = saved_s;
    block_word_counts[s_slot] = saved_s_count;
    block_word_values[F_SLOT] = saved_f;
  } else {
    queue_g05_marker_block();
  }
  if (write_slot() == before) return 0;
  // 3.-4. The block just committed gets the spindle's share of the move.
  motion_block_rec& r = motion_queue[previous_queue_slot(write_slot())];
  if (r.code < 0) return 0;  // the move itself was refused
  const double u = double(r.value) / double(l);
  if (u >= max_ratio) {
    for (auto& k : r.kind) k = 0;
    r.code = int16_t(-LALARM_EXCEEDED_MAX_FEED_PER_REV);
    return 0;
  }
  r.feed = 0;
  r.feed_scale = u < exact_ratio_limit ? int32_t(std::lround(u * fixed_8_24)) : int32_t(u * fixed_8_24) + 1;
  r.kind[AXIS_C] = KIND_SPINDLE_C;
  r.spindle_distance = l;
  const double per_minute = double(f) / (double(feed_scale_of_word()) * (metric() ? 1000.0 : 10000.0));
  const double t = path / per_minute * 60000.0;
  r.target[AXIS_C] = int32_t(std::lround(double(l) / t * 65536.0));
  return 0;
}
