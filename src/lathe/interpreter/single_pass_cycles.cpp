// G90 (turning) and G94 (facing), the single-pass cycles of the lathe's
// motion group. Each block of the modal run cuts one pass: a rapid to the
// cut start, the cut (a taper with I or K), the feed out of the cut and the
// rapid back to the cycle start point. The start point is taken from the
// block that carries the G code; a later block of the run that lacks an end
// word takes the value its letter was last parsed with, so "X0.9" after
// "G90 X1. Z-1." ends at the same Z. Under G41/G42 the pass is corrected for
// the nose radius by the tool's tip direction, mapped to the frame of a cut
// towards -X and -Z, and the compensation engine is held off these moves.
#include "lathe/interpreter/single_pass_cycles.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"
#include "screen/format.h"

single_pass_cycle_rec turning_cycle;
single_pass_cycle_rec facing_cycle;

namespace {

constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}

// An end word in tenths. The block's own words come in tenths when the
// parser handed them to the lathe builders; a letter the block lacks holds
// the value of its last block, which went back to the axis unit.
int32_t tenths_word(char letter) {
  const int32_t v = word(letter);
  return has(letter) && block_words_in_tenths ? v : v * 10;
}

// The program position of X (on the diameter) and Z in tenths.
int32_t program_x() { return scale_for_diameter(get_program_position(AXIS_X) * 10, AXIS_X, 0); }
int32_t program_z() { return get_program_position(AXIS_Z) * 10; }

// The tip mapping: rows by (sx, sz) = (-1,-1), (+1,-1), (-1,+1), (+1,+1); columns tips 1..8.
constexpr int8_t tip_frames[4][8] = {
    {1, 2, 3, 4, 5, 6, 7, 8},
    {4, 3, 2, 1, 5, 8, 7, 6},
    {2, 1, 4, 3, 7, 6, 5, 8},
    {3, 4, 1, 2, 7, 8, 5, 6},
};

// One row of a tip table: the rounded term is round(r + s_sign x s); the
// other terms are multiples of a and b.
struct tip_row {
  int8_t s_sign;   // +1 s + r, -1 r - s, 0 r alone
  int8_t a_times;  // G90: a's multiple inside the doubled X term; G94: a's multiple of the X shift
  int8_t b_times;  // b's multiple of the Z shift
};
// G90: dX = 2 x (round(r + s_sign s) + a_times a), dZ = b_times b; rows by mapped tip 0..9.
constexpr tip_row turning_tips[10] = {
    {0, 1, 1}, {1, 2, 2}, {-1, 2, 0}, {-1, 0, 0}, {1, 0, 2},
    {1, 1, 2}, {0, 2, 1}, {-1, 1, 0}, {0, 0, 1},  {0, 1, 1},
};
// G94: dX = a_times a, dZ = round(r + s_sign s) + b_times b.
constexpr tip_row facing_tips[10] = {
    {0, 2, 1}, {1, 4, 2}, {1, 4, 0}, {-1, 0, 0}, {-1, 0, 2},
    {0, 2, 2}, {1, 4, 1}, {0, 2, 0}, {-1, 0, 1}, {0, 2, 1},
};

// The tool's tip column as stored (0 for no tool offset).
int16_t stored_tip() {
  const int16_t n = tool_offset_number;
  return n >= 1 && n <= tool_offset_count ? int16_t(tool_tips[n - 1]) : int16_t(0);
}

bool nose_comp_on() { return modal_codes[GROUP_CUTTER_COMP] != 40; }

// The nose radius in tenths (geometry plus wear, sign as stored) when the
// pass is to be corrected, else 0; the compensation engine is then held off.
int32_t correction_radius() {
  if (!nose_comp_on()) return 0;
  load_nose_radius();
  const int32_t r = nose_comp.nose_radius * 10;
  if (r != 0) cycle_expansion_active = -1;
  return r;
}

// Steps 1-7 shared by both cycles: the words of the block, the start point,
// the taper and the end point. False when the block cuts nothing.
bool take_block_words(single_pass_cycle_rec& c, char taper_letter, int32_t* xe, int32_t* ze) {
  // 1.
  if (!has(taper_letter) && !has('U') && !has('W') && !has('X') && !has('Z')) return false;
  // 2.
  if ((has('X') && has('U')) || (has('Z') && has('W'))) {
    queue_special_block(ALARM_CONFLICTING_AXES);
    return false;
  }
  // 3. The block that carries the cycle's G code takes the start point.
  if (block_group_counts[GROUP_MOTION] > 0) {
    c.return_x = program_x();
    c.return_z = program_z();
    c.x_by_increment = c.z_by_increment = c.taper_on = 0;
  }
  // 4.
  if (has(taper_letter)) {
    c.taper_on = 1;
    c.taper_size = word(taper_letter) * 10;
  }
  // 5.
  if (word('L') == 0) return false;
  // 6.
  if (has('U')) c.x_by_increment = 1;
  if (has('W')) c.z_by_increment = 1;
  if (has('X')) c.x_by_increment = 0;
  if (has('Z')) c.z_by_increment = 0;
  // 7.
  *xe = c.x_by_increment ? c.return_x + tenths_word('U') : tenths_word('X');
  *ze = c.z_by_increment ? c.return_z + tenths_word('W') : tenths_word('Z');
  return true;
}

int32_t round_term(const tip_row& row, double r, double s) { return round_to_int(r + row.s_sign * s); }

void rapid_x(int32_t x) { queue_point_move(WORD_X, x, 0, 0, 0, 0, 0, 0); }
void rapid_z(int32_t z) { queue_point_move(WORD_Z, 0, 0, z, 0, 0, 0, 0); }
void feed_to(int32_t mask, int32_t x, int32_t z) { build_feed_move(mask, x, 0, z, 0, 0, 0, 0, feed_mode()); }

}  // namespace

int16_t map_tip_direction(int16_t tip, int16_t sx, int16_t sz) {
  if (tip < 1 || tip > 8) return tip;
  const int16_t row = int16_t((sx > 0 ? 1 : 0) + (sz > 0 ? 2 : 0));
  return tip_frames[row][tip - 1];
}

void run_g90_cycle() {
  single_pass_cycle_rec& c = turning_cycle;
  int32_t xe, ze;
  if (!take_block_words(c, 'I', &xe, &ze)) return;
  const int16_t sx = c.return_x <= xe ? 1 : -1, sz = c.return_z <= ze ? 1 : -1;
  // 8. The cut starts at the taper's far end.
  int32_t xs = xe + (c.taper_on ? scale_for_diameter(c.taper_size, AXIS_X, 0) : 0);
  // 9. The nose radius (radius units; X values are diameters). A pass with
  // no Z travel has no angle to divide by: it is cut as programmed.
  const int32_t radius = correction_radius();
  const int32_t dz = ze - c.return_z;
  if (radius != 0 && dz != 0) {
    const double R = radius;
    const double theta = std::atan2(double(xe - xs) / 2.0, double(dz));
    const double a = sx < 0 ? R : -R, b = sz < 0 ? R : -R;
    const double r = sz < 0 ? (-a / std::cos(theta)) - a : (a / std::cos(theta)) - a;
    const double s = R * std::sin(theta);
    const int16_t tip = map_tip_direction(stored_tip(), sx, sz);
    if (tip <= 9) {
      const tip_row& row = turning_tips[tip];
      xs += 2 * (round_term(row, r, s) + int32_t(row.a_times * a));
      ze += int32_t(row.b_times * b);
    }
    xe = xs + round_to_int(2.0 * std::tan(theta) * double(ze - c.return_z));
  }
  // 10. The four moves.
  rapid_x(xs);
  if (c.taper_on) feed_to(WORD_X | WORD_Z, xe, ze);
  else feed_to(WORD_Z, 0, ze);
  feed_to(WORD_X | WORD_Z, c.return_x, ze);
  rapid_z(c.return_z);
  // 11.
  if (nose_comp_on()) cycle_expansion_active = 0;
}

void run_g94_cycle() {
  single_pass_cycle_rec& c = facing_cycle;
  int32_t xe, ze;
  if (!take_block_words(c, 'K', &xe, &ze)) return;
  const int16_t sx = c.return_x <= xe ? 1 : -1, sz = c.return_z <= ze ? 1 : -1;
  // The cut starts in Z at the taper's far end.
  int32_t zs = ze + (c.taper_on ? scale_for_diameter(c.taper_size, AXIS_Z, 0) : 0);
  // A pass with no X travel has no angle to divide by: it is cut as programmed.
  const int32_t radius = correction_radius();
  const int32_t dx = xe - c.return_x;
  if (radius != 0 && dx != 0) {
    const double R = radius;
    const double theta = std::atan2(double(ze - zs), double(dx) / 2.0);
    const double a = sx < 0 ? R : -R, b = sz < 0 ? R : -R;
    const double r = sx < 0 ? (-b / std::cos(theta)) - b : (b / std::cos(theta)) - b;
    const double s = R * std::sin(theta);
    const int16_t tip = map_tip_direction(stored_tip(), sx, sz);
    if (tip <= 9) {
      const tip_row& row = facing_tips[tip];
      zs += round_term(row, r, s) + int32_t(row.b_times * b);
      xe += int32_t(row.a_times * a);
    }
    ze = zs + round_to_int(std::tan(theta) * double(xe - c.return_x) / 2.0);
  }
  rapid_z(zs);
  if (c.taper_on) feed_to(WORD_X | WORD_Z, xe, ze);
  else feed_to(WORD_X, xe, 0);
  feed_to(WORD_X | WORD_Z, xe, c.return_z);
  rapid_x(c.return_x);
  if (nose_comp_on()) cycle_expansion_active = 0;
}

void reset_single_pass_cycle_words() {
  turning_cycle = single_pass_cycle_rec{};
  facing_cycle = single_pass_cycle_rec{};
}
