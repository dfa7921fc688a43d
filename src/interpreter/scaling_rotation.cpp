// Scaling and rotation of the block words (CNC thread). A G51 or G68 block
// only sets the transformation: its position words name the centre or pivot,
// so they are taken back out of the block (the previous block's values
// return with count 0). Later blocks have their words replaced in place:
// scaled about the centre, or rotated about the pivot in the plane's pair of
// words. Incremental words are worked through the unscaled and unrotated
// programmed position, so that a chain of G91 moves does not collect
// rounding.
#include "interpreter/scaling_rotation.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"

int32_t scale_center[3];
int32_t scale_factors[3];
int32_t scale_last_position[3];
int32_t unscaled_words[kept_word_count];
int16_t scaling_started;
int16_t scaling_z_hold;
int32_t rotation_center[3];
int32_t rotation_last_position[3];
int32_t unrotated_words[kept_word_count];
int32_t rotation_angle;
double rotation_sin, rotation_cos;
int16_t rotation_plane;
int16_t rotation_active;
int32_t remembered_words[remembered_word_count];

namespace {

constexpr char axis_letters[3] = {'X', 'Y', 'Z'};
constexpr char centre_letters[3] = {'I', 'J', 'K'};  // the arc-centre word of each axis
constexpr char kept_letters[kept_word_count] = {'X', 'Y', 'Z', 'I', 'J', 'K', 'R'};
constexpr char remembered_letters[remembered_word_count] = {'X', 'Y', 'Z', 'A', 'B', 'R'};
constexpr int32_t factor_one = 1000;               // a factor of 1.0
constexpr int32_t full_turn = 3600000;             // 360 degrees in 0.0001 degree
constexpr double radians_per_unit = 1.7453292519943296e-6;
constexpr uint8_t R_INTEGER_BYTE = 'R' + 64, R_INTEGER = 'R' + 96;  // the integer forms of an R item

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t& word(char letter) { return block_word_values[letter_slot(letter)]; }
bool incremental() { return modal_codes[GROUP_DISTANCE] == 91; }
bool peck_cycle() { return modal_codes[GROUP_CANNED_CYCLE] == 73 || modal_codes[GROUP_CANNED_CYCLE] == 83; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// The programmed position of an axis: its target plus the work offset, as the program sees it under mirror image.
int32_t current_position(int16_t axis) { return mirror_value(get_program_position(axis), axis); }

// The pair of axes of the plane: G17 X Y, G18 Z X, G19 Y Z.
void plane_pair(int16_t plane, int16_t* a, int16_t* b) {
  *a = plane == 18 ? AXIS_Z : plane == 19 ? AXIS_Y : AXIS_X;
  *b = plane == 18 ? AXIS_X : plane == 19 ? AXIS_Z : AXIS_Y;
}

// The rotated position of p (an axis pair's values) about the pivot.
void rotate_about_pivot(int16_t a, int16_t b, int32_t pa, int32_t pb, int32_t* ra, int32_t* rb) {
  int32_t x = pa - rotation_center[a], y = pb - rotation_center[b];
  rotate_point(&x, &y);
  *ra = rotation_center[a] + x;
  *rb = rotation_center[b] + y;
}

// The words of one plane pair rotated (a, b: the axes of the pair).
void rotate_plane_words(int16_t a, int16_t b) {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  const char la = axis_letters[a], lb = axis_letters[b];
  const char ca = centre_letters[a], cb = centre_letters[b];
  // 1. Mirror-image codes and blocks without words of the pair stay as they are.
  if (g == 100 || g == 101) return;
  const bool axis_given = has(la) || has(lb), centre_given = has(ca) || has(cb);
  if (!axis_given && !centre_given) return;
  // 2. The plane, and the unrotated values of the given words.
  rotation_plane = modal_codes[GROUP_PLANE];
  for (char l : {la, lb, ca, cb})
    if (has(l)) unrotated_words[l == la ? a : l == lb ? b : l == ca ? KEPT_I + a : KEPT_I + b] = word(l);
  // 3. The pair's new position.
  int32_t* last = rotation_last_position;
  if (incremental()) {
    int32_t old_a, old_b, new_a, new_b;
    rotate_about_pivot(a, b, last[a], last[b], &old_a, &old_b);
    if (has(la)) last[a] += word(la);
    if (has(lb)) last[b] += word(lb);
    rotate_about_pivot(a, b, last[a], last[b], &new_a, &new_b);
    word(la) = new_a - old_a;
    word(lb) = new_b - old_b;
  } else {
    if (has(la)) last[a] = word(la);
    if (has(lb)) last[b] = word(lb);
    rotate_about_pivot(a, b, last[a], last[b], &word(la), &word(lb));
  }
  // 4. A rotated move in the plane moves both axes.
  block_word_counts[letter_slot(la)] = 1;
  block_word_counts[letter_slot(lb)] = 1;
  // 5. The arc centre turns with the plane, about the arc's start.
  if (g == 12 || g == 13 || (g >= 70 && g <= 72) || peck_cycle() || has('R')) return;
  // Sound form: only a block that gives a centre word has its centre turned;
  // a centre word it does not give counts 0, as for the arc builder.
  if (!centre_given) return;
  int32_t i = has(ca) ? word(ca) : 0, j = has(cb) ? word(cb) : 0;
  rotate_point(&i, &j);
  word(ca) = i, word(cb) = j;
  block_word_counts[letter_slot(ca)] = 1;
  block_word_counts[letter_slot(cb)] = 1;
}

}  // namespace

// --- the parser's calls ---

void remember_block_words() {
  if (modal_codes[GROUP_ROTATION] == 68) undo_rotation_words();
  for (int16_t k = 0; k < remembered_word_count; ++k) remembered_words[k] = word(remembered_letters[k]);
}

int16_t scale_and_rotate_block() {
  const bool scaling_code = block_group_counts[GROUP_SCALING] > 0;
  const bool rotation_code = block_group_counts[GROUP_ROTATION] > 0;
  if (rotation_code && modal_codes[GROUP_ROTATION] == 69) {
    undo_rotation_words();
    rotation_active = 0;
  }
  // Scaling.
  if (modal_codes[GROUP_SCALING] == 51) {
    if (scaling_code) {
      if (int16_t r = start_scaling()) return pending_stop_code = r;
      restore_remembered_words();
    } else {
      scale_block_words();
    }
  } else if (scaling_code) {
    end_scaling();
  }
  // Rotation.
  if (modal_codes[GROUP_ROTATION] == 68) {
    if (rotation_code) {
      if (int16_t r = start_rotation()) return pending_stop_code = r;
      restore_remembered_words();
      word('R') = remembered_words[REMEMBERED_R];
      block_word_counts[letter_slot('R')] = 0;
    } else {
      if (block_group_counts[GROUP_PLANE] > 0) return ALARM_PLANE_CHANGE_IN_G68;
      rotate_block_words();
    }
  }
  return 0;
}

void clear_remembered_block_words() {
  for (auto& w : remembered_words) w = 0;
  // The modal reset puts G50 and G69 in force: scaling and rotation end with it.
  scaling_started = 0;
  rotation_active = 0;
  rotation_angle = 0;
  rotation_sin = 0.0;
  rotation_cos = 1.0;
}

// --- scaling ---

int32_t scale_word(int32_t value, char letter) {
  int16_t axis;
  switch (letter) {
    case 'X': case 'I': case 'R': axis = AXIS_X; break;
    case 'Y': case 'J': axis = AXIS_Y; break;
    case 'Z': case 'K': axis = AXIS_Z; break;
    default: return value;
  }
  if (get_setting(SETTING_DEFAULT_G51_SCALING) != 0) axis = AXIS_X;
  float f;
  if (scale_address_value_to_float(value, letter, &f, 0) < 0) return value;
  f = f * float(scale_factors[axis]) / float(factor_one);
  int32_t out;
  if (scale_address_value_to_int(f, letter, &out) < 0) return value;
  return out;
}

int32_t scale_about_center(int32_t value, int16_t axis) {
  return scale_center[axis] + scale_word(value - scale_center[axis], axis_letters[axis]);
}

int32_t scale_increment(int32_t value, int16_t axis) {
  const char letter = axis_letters[axis];
  const int32_t last = scale_last_position[axis], centre = scale_center[axis];
  scale_last_position[axis] = last + value;
  return scale_word(last + value - centre, letter) - scale_word(last - centre, letter);
}

int16_t start_scaling() {
  // 1. The centre: the block's words, else where the axes stand.
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    const int32_t position = current_position(axis);
    scale_center[axis] = has(axis_letters[axis]) ? word(axis_letters[axis]) : position;
    scale_last_position[axis] = position;
  }
  // 2. The factors: P, else setting 71 for all axes or settings 188-190 per axis.
  int32_t factors[3];
  const int32_t common = get_setting(SETTING_DEFAULT_G51_SCALING);
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    factors[axis] = has('P') ? word('P') : common != 0 ? common : get_setting(int16_t(SETTING_G51_X_AXIS_SCALE + axis));
    if (factors[axis] < 1) return ALARM_RANGE_ERROR;
  }
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) scale_factors[axis] = factors[axis];
  // Sound form: a G50 before any scaled word gives back the words as they were at G51.
  for (int16_t k = 0; k < kept_word_count; ++k)
    unscaled_words[k] = k <= KEPT_Z ? remembered_words[k] : k == KEPT_R ? remembered_words[REMEMBERED_R] : word(kept_letters[k]);
  // 3. Scaling is on.
  scaling_started = -1;
  return 0;
}

void scale_block_words() {
  // 1. X, Y and Z, about the centre or through the unscaled position.
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    const char letter = axis_letters[axis];
    if (!has(letter) || (axis == AXIS_Z && scaling_z_hold)) continue;
    unscaled_words[axis] = word(letter);
    if (incremental()) {
      word(letter) = scale_increment(word(letter), axis);
    } else {
      scale_last_position[axis] = word(letter);
      word(letter) = scale_about_center(word(letter), axis);
    }
  }
  // 2. The arc-centre and radius words; the peck words of G73 and G83 and the pattern words stay.
  if (peck_cycle()) return;
  const int16_t g = modal_codes[GROUP_NONMODAL];
  const bool sets_rotation = block_group_counts[GROUP_ROTATION] > 0 && modal_codes[GROUP_ROTATION] == 68;
  const bool scaled[4] = {true, !(g >= 70 && g <= 72), g != 71, !sets_rotation};
  for (int16_t k = KEPT_I; k <= KEPT_R; ++k) {
    const char letter = kept_letters[k];
    if (!has(letter) || !scaled[k - KEPT_I]) continue;
    unscaled_words[k] = word(letter);
    word(letter) = scale_word(word(letter), letter);
  }
}

void end_scaling() {
  if (!scaling_started) return;
  for (int16_t k = 0; k < kept_word_count; ++k)
    if (!has(kept_letters[k])) word(kept_letters[k]) = unscaled_words[k];
  scaling_started = 0;
}

// --- rotation ---

void rotate_point(int32_t* x, int32_t* y) {
  const double px = *x, py = *y;
  *x = int32_t(std::lround(px * rotation_cos - py * rotation_sin));
  *y = int32_t(std::lround(px * rotation_sin + py * rotation_cos));
}

int16_t start_rotation() {
  // 1. The pivot: the block's words, else where the axes stand.
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    const int32_t position = current_position(axis);
    rotation_center[axis] = has(axis_letters[axis]) ? word(axis_letters[axis]) : position;
    rotation_last_position[axis] = position;
    unrotated_words[axis] = remembered_words[axis];
    unrotated_words[KEPT_I + axis] = word(centre_letters[axis]);
  }
  // 2. The angle in 0.0001 degree: R (an integer R, or any R in metric, in 0.001 degree), else setting 72.
  int32_t value;
  if (has('R')) {
    const uint8_t code = block_word_codes[letter_slot('R')];
    value = word('R');
    if (code == R_INTEGER_BYTE || code == R_INTEGER || metric()) value *= 10;
  } else {
    value = held_word(int64_t(get_setting(SETTING_DEFAULT_G68_ROTATION)) * 10);
  }
  if (value < -full_turn || value > full_turn) return ALARM_RANGE_ERROR;
  // 3. Added to the angle in force, or in its place.
  int32_t angle = incremental() && get_setting(SETTING_G68_INCREMENTAL_ANGLE) != 0 ? rotation_angle + value : value;
  if (angle < 0) angle += full_turn;
  else if (angle >= full_turn) angle -= full_turn;
  rotation_angle = angle;
  // 4. Rotation is on.
  rotation_sin = std::sin(angle * radians_per_unit);
  rotation_cos = std::cos(angle * radians_per_unit);
  rotation_active = -1;
  return 0;
}

void rotate_block_words() {
  int16_t a, b;
  plane_pair(modal_codes[GROUP_PLANE], &a, &b);
  rotate_plane_words(a, b);
}

void undo_rotation_words() {
  if (rotation_plane == 0) return;
  int16_t a, b;
  plane_pair(rotation_plane, &a, &b);
  for (int16_t axis : {a, b}) {
    if (!has(axis_letters[axis])) word(axis_letters[axis]) = unrotated_words[axis];
    if (!has(centre_letters[axis])) word(centre_letters[axis]) = unrotated_words[KEPT_I + axis];
  }
}

void restore_remembered_words() {
  for (int16_t k = 0; k < REMEMBERED_R; ++k) {
    word(remembered_letters[k]) = remembered_words[k];
    block_word_counts[letter_slot(remembered_letters[k])] = 0;
  }
}

void reset_scaling_rotation_words() {
  for (int16_t a = 0; a < 3; ++a) {
    scale_center[a] = scale_last_position[a] = 0;
    scale_factors[a] = factor_one;
    rotation_center[a] = rotation_last_position[a] = 0;
  }
  for (int16_t k = 0; k < kept_word_count; ++k) unscaled_words[k] = unrotated_words[k] = 0;
  scaling_z_hold = 0;
  rotation_plane = 0;
  // remembered_words, scaling_started, rotation_active, rotation_angle,
  // rotation_sin and rotation_cos take their start values as on a modal reset.
  clear_remembered_block_words();
}
