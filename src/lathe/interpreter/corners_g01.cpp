// The G01 I/K/R chamfer and corner (CNC thread): a single-axis G01 with K (on
// an X move), I (on a Z move) or R ends short of its target by the amount and
// turns onto the other axis by a 45-degree line or a quarter circle; the next
// program block must be a G01 moving the other axis alone, at least as far.
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_keys.h"
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/interpreter/corners.h"
#include "lathe/interpreter/corners_words.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/profile_capture.h"
#include "program/program_memory.h"

namespace {

using namespace corner_words;

constexpr uint8_t TOKEN_BLOCK_DELETE = 4;  // the '!' token of a block delete

// True when the block at offset holds a block-delete item.
bool has_block_delete(const uint8_t* data, int32_t offset) {
  for (int32_t p = next_item(data, offset); p > 0 && data[p] != ';' && data[p] != 0; p = next_item(data, p))
    if (data[p] == '!' && data[p + 1] == TOKEN_BLOCK_DELETE) return true;
  return false;
}

}  // namespace

int16_t check_g01_chamfer(int32_t amount) {
  // 1. One of I, K and R.
  const int16_t given = int16_t(has('I')) + int16_t(has('K')) + int16_t(has('R'));
  if (given > 1) return ALARM_MULTIPLE_CODES;
  // 2. K belongs to an X move, I to a Z move.
  const bool x_move = has('X') || has('U'), z_move = has('Z') || has('W');
  if ((has('K') && z_move) || (has('I') && x_move)) return LALARM_IK_CHAMFER_AXIS_MISMATCH;
  // 3. A single-axis move.
  if (x_move == z_move) return ALARM_INVALID_ADDRESS_FORMAT;
  const int16_t axis = x_move ? AXIS_X : AXIS_Z;
  const char abs_letter = x_move ? 'X' : 'Z', inc_letter = x_move ? 'U' : 'W';
  const int32_t start = get_program_position(axis) * 10;
  const int32_t end = has(inc_letter) ? start + scale_for_diameter(word(inc_letter), axis, 1)
                                      : scale_for_diameter(word(abs_letter), axis, 1);
  if (std::abs(end - start) < std::abs(amount)) return LALARM_INVALID_IKR_IN_G01;
  corner.g01_axis = axis;
  corner.g01_start = start;
  corner.g01_end = end;
  // 4. The next block.
  if ((run_source_flags & source_from_device_mask) == source_from_device) return check_next_file_block(amount);
  return check_next_block_perpendicular(amount);
}

int16_t check_next_file_block(int32_t) { return 0; }

int16_t check_next_block_perpendicular(int32_t amount) {
  const uint8_t* data = program_memory;
  int32_t at = run_position;
  // The next block, past a block the block-delete switch leaves out.
  for (int guard = 0; guard < 2; ++guard) {
    if (data[at] != '@') return data[at] == 0 ? ALARM_PROGRAM_END : ALARM_UNKNOWN_CODE;
    if (block_delete_word && has_block_delete(data, at)) {
      at += data[at + 1];
      continue;
    }
    break;
  }
  const int16_t other = corner.g01_axis == AXIS_X ? AXIS_Z : AXIS_X;
  bool perpendicular = false;
  int32_t length = 0;
  for (int32_t p = next_item(data, at);; p = next_item(data, p)) {
    if (p < 0) return ALARM_UNKNOWN_CODE;
    const uint8_t c = data[p];
    if (c == 0) return ALARM_PROGRAM_END;
    if (c == ';') break;
    bool variable = false;
    const int16_t letter = stored_item_letter(c, &variable, false);
    if (letter == 'G') {
      const int32_t g = variable ? 1 : data[p + 1];
      if (g != 1) return LALARM_NOT_G01_AFTER_CHAMFER;
      continue;
    }
    if (letter == 'R' || letter == 'I' || letter == 'K') return LALARM_NOT_ONE_AXIS_CHAMFER;
    const bool same = corner.g01_axis == AXIS_X ? (letter == 'X' || letter == 'U') : (letter == 'Z' || letter == 'W');
    if (same) return LALARM_INVALID_MOVE_AFTER_CHAMFER;
    const bool across = other == AXIS_X ? (letter == 'X' || letter == 'U') : (letter == 'Z' || letter == 'W');
    if (!across) continue;
    perpendicular = true;
    if (variable) continue;  // a variable's value is known when its block runs
    int32_t v = 0;
    if (int16_t e = read_profile_value(letter_class_table[c], p, data, &v)) return e;
    const int32_t start = get_program_position(other) * 10;
    const bool inc = letter == 'U' || letter == 'W';
    const int32_t end = inc ? start + scale_for_diameter(v, other, 1) : scale_for_diameter(v, other, 1);
    length = std::abs(end - start);
  }
  if (!perpendicular) return LALARM_INVALID_MOVE_AFTER_CHAMFER;
  if (length != 0 && length < std::abs(amount)) return LALARM_INVALID_IKR_IN_G01;
  return 0;
}

void queue_g01_chamfer() {
  const char amount_letter = has('R') ? 'R' : has('K') ? 'K' : 'I';
  const int32_t signed_amount = word(amount_letter) * 10;  // I, K and R are in the axis unit
  if (int16_t e = check_g01_chamfer(signed_amount)) {
    queue_special_block(e);
    return;
  }
  const int32_t a = std::abs(signed_amount);
  const int16_t axis = corner.g01_axis, other = axis == AXIS_X ? AXIS_Z : AXIS_X;
  const char abs_letter = axis == AXIS_X ? 'X' : 'Z', inc_letter = axis == AXIS_X ? 'U' : 'W';
  const char other_inc = other == AXIS_X ? 'U' : 'W';
  const int32_t direction = corner.g01_end >= corner.g01_start ? 1 : -1;
  const int32_t amount_letters = letter_bit('I') | letter_bit('K') | letter_bit('R');
  // 1. The move, shortened by the amount.
  clear_word(inc_letter);
  for (char l : {'I', 'K', 'R'}) clear_word(l);
  set_word(abs_letter, scale_for_diameter(corner.g01_end - direction * a, axis, 0));
  if (build_feed_move(block_axis_mask & ~amount_letters, word('X'), word('Y'), word('Z'), word('A'), word('B'),
                      word('C'), 0, feed_mode()) != 0)
    return;
  // 2. The corner, from there to the target with the signed amount on the other axis.
  for (char l : {'A', 'B', 'C', 'Y', 'H', 'X', 'Z', 'U', 'W'}) clear_word(l);
  set_word(abs_letter, scale_for_diameter(corner.g01_end, axis, 0));
  set_word(other_inc, scale_for_diameter(signed_amount, other, 0));
  if (amount_letter != 'R') {
    build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
    return;
  }
  // The turn from the move onto the other axis in the plane (Z first, X
  // second): clockwise (G02) when negative. For an X move that is the
  // amount's sign, negated when X ran in the + direction; a Z move turns the
  // other way round for the same signs.
  const int32_t turn = axis == AXIS_X ? -direction * signed_amount : direction * signed_amount;
  set_word('R', a / 10);
  build_arc_move(turn < 0 ? int16_t(2) : int16_t(3));
}
