// The lathe's motion-group step and its G01/G02/G03 interpolation step (CNC
// thread, in the read-ahead). The parser hands the block's X, Y, Z, U and W
// in tenths to these builders; once the move is queued they go back to the
// axis unit, which the address-word handlers and later blocks read.
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/motion_group.h"

#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/program_run.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/profile_geometry.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/threading.h"
#include "program/program_memory.h"

char aux_axis_letters[2];

namespace {

constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;
constexpr int16_t KIND_RAPID = 2;
constexpr int32_t half_turn = 180000;      // C, 0.001 degree
constexpr int32_t polar_centre_margin = 5;  // a line passing closer than this (axis units) crosses the centre
constexpr int32_t WORD_I = 0x100, WORD_K = 0x400, WORD_R = 0x20000;
constexpr int32_t WORD_M = 0x1000;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool polar_mode() { return modal_codes[GROUP_POLAR_INTERPOLATION] == G_POLAR_INTERPOLATION; }
int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}
bool opposite_sides(int64_t a, int64_t b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

// The block's words go back to the axis unit once its move is queued.
void words_to_axis_units() {
  if (!block_words_in_tenths) return;
  for (int16_t i = 0; i < letter_slot_count; ++i)
    if (is_tenths_letter(i) && block_word_counts[i] > 0) block_word_values[i] /= 10;
  block_words_in_tenths = 0;
}

// The Cartesian point (axis units) where the tool stands under G112.
void current_cartesian_point(int32_t* x, int32_t* y) {
  polar_to_cartesian(axis_targets[AXIS_X] + axis_offsets[AXIS_X], axis_targets[AXIS_C] + axis_offsets[AXIS_C], x, y);
}

// Under G112 a line through the polar centre: a feed to the centre (Z taken
// along the line), C half a turn at the centre, then the feed to the target.
void queue_split_polar_line(int32_t x0, int32_t y0) {
  const int32_t x1 = has('X') ? tenths_to_axis_units(word('X')) : x0;
  const int32_t y1 = has('Y') ? tenths_to_axis_units(word('Y')) : y0;
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int64_t d2 = dx * dx + dy * dy;
  double t = d2 == 0 ? 0.0 : -double(int64_t(x0) * dx + int64_t(y0) * dy) / double(d2);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  const int32_t mask = block_axis_mask;
  int32_t first_mask = WORD_X | WORD_Y;
  int32_t z_mid = 0;
  if (mask & WORD_Z) {
    const int32_t z0 = get_program_position(AXIS_Z);
    const int32_t z1 = tenths_to_axis_units(word('Z'));
    z_mid = z0 + int32_t(double(z1 - z0) * t + (z1 >= z0 ? 0.5 : -0.5));
    first_mask |= WORD_Z;
  }
  if (build_feed_move(first_mask, 0, 0, z_mid * 10, 0, 0, 0, 0, feed_mode()) != 0) return;
  // C half a turn about the centre, where the tool stands still on the part.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  set_block_axis_word(AXIS_C, KIND_RAPID, set_axis_target(half_turn, AXIS_C, 91));
  css_move_marker = 0;
  commit_motion_block();
  build_feed_move(mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
}

// State 2 for G00-G03: the move by modal group 1 (the block's words stay as
// they are; the caller takes them back to the axis unit).
void queue_motion_group_move(int16_t motion) {
  if (motion == 0) {
    // A rapid cannot end a ",C"/",R" corner: the held move has no end move.
    if (corner_pending_plane != 0) {
      queue_special_block(ALARM_NO_END_MOVE_FOR_CORNER);
      corner_pending_plane = 0;
      return;
    }
    // Modal group 3 is always G90 on the lathe: no word is taken as incremental here.
    queue_point_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0);
  } else {
    queue_interpolation_move(motion == 2 ? int16_t(-1) : motion == 3 ? int16_t(1) : int16_t(0));
  }
}

// --- the type II finishing adjustment ---
// While the P-Q blocks of a type II G71 (G72) run as the cycle's finishing
// pass, the finishing allowance in Z (X) is the near one on the walls a pass
// runs into (where the profile climbs out of a trough) and the far one on
// the walls a pass starts from (where it goes down into one). At each turn
// across the cut the block ends at the corner where the two shifted profiles
// meet, and two offset blocks move the allowance over.

bool type2_finishing_block() {
  if (stock_removal_type != 2) return false;
  const bool g71 = profile_pass_code == 71 && stock_removal.finish_allowance_z != 0;
  const bool g72 = profile_pass_code == 72 && stock_removal.finish_allowance_x != 0;
  return (g71 || g72) && (has('U') || has('W') || has('X') || has('Z'));
}

// Blocks one repetition may queue: the move (with a spindle mode block
// before it), the extra feed and two offset blocks.
constexpr int16_t type2_repetition_blocks = 5;

// Moves the allowance to the other side: through 0 to the far allowance when
// it is the near one, else to the near one, an offset block after each.
void move_allowance_across(int32_t* allowance, int32_t near, int32_t far) {
  const int32_t old = *allowance;
  *allowance = 0;
  queue_offset_block();
  *allowance = old == near ? far : near;
  queue_offset_block();
}

// The move of a profile block with the adjustment at the turns; ends once no
// turn is pending (at most two moves: an arc passing its extreme is cut to
// the extreme first, then to its end).
void queue_type2_finishing_moves(int16_t motion) {
  const char* memory = profile_source_text();  // program memory, or the copy of a device file's lines
  const int16_t g = profile_pass_code;
  const bool g71 = g == 71;
  // The corner is in tenths; the common move step takes the words in the axis unit.
  const int32_t unit = block_words_in_tenths ? 1 : 10;
  int32_t& x_word = block_word_values[letter_slot('X')];
  int32_t& z_word = block_word_values[letter_slot('Z')];
  int32_t xadj = 0, zadj = 0;
  for (;;) {
    // The targets of the repetition before come back.
    if (track_profile_direction(3, g, memory) != 0) {
      x_word -= xadj;
      z_word -= zadj;
    }
    const int16_t t = track_profile_direction(2, g, memory);
    // A pending turn at an arc extreme, or a turn out of the material: the
    // block ends at the corner of the near-side and the far-side profile.
    if (track_profile_direction(3, g, memory) != 0 || t == -(g71 ? dir_x : dir_z)) {
      xadj = zadj = 0;
      const int32_t dx = g71 ? 0 : x_allowance_far - x_allowance_near;
      const int32_t dz = g71 ? z_allowance_near - z_allowance_far : 0;
      if (corner_between_elements(strk1, strk2, &xadj, &zadj, dx, dz, memory) != 0) xadj = zadj = 0;
      xadj /= unit;
      zadj /= unit;
      x_word += xadj;
      z_word += zadj;
    }
    queue_motion_group_move(motion);
    if (t != 0) {
      if (g71) {
        // A turn into the cut: the far-side allowance is fed in first.
        if (t == dir_x)
          build_feed_move(WORD_X | WORD_Z, 0, 0, z_allowance_far - z_allowance_near, 0, 0, 0, WORD_X | WORD_Z,
                          feed_mode());
        move_allowance_across(&stock_removal.finish_allowance_z, z_allowance_near, z_allowance_far);
      } else {
        if (t == dir_z)
          build_feed_move(WORD_X | WORD_Z, x_allowance_far - x_allowance_near, 0, 0, 0, 0, 0, WORD_X | WORD_Z,
                          feed_mode());
        move_allowance_across(&stock_removal.finish_allowance_x, x_allowance_near, x_allowance_far);
      }
    }
    if (track_profile_direction(3, g, memory) == 0) return;
  }
}

}  // namespace

int16_t check_arc_words() { return int16_t(classify_block_words() != 0 || (block_axis_mask & WORD_R) != 0); }

int16_t polar_line_crossing(int32_t x0, int32_t y0) {
  if (!has('X') && !has('Y')) return 0;
  const int64_t x1 = has('X') ? tenths_to_axis_units(word('X')) : x0;
  const int64_t y1 = has('Y') ? tenths_to_axis_units(word('Y')) : y0;
  if (std::llabs(y1 - y0) < polar_centre_margin)  // a line along X
    return int16_t(std::llabs(y1) < polar_centre_margin && opposite_sides(x0, x1));
  if (std::llabs(x1 - x0) < polar_centre_margin)  // a line along Y
    return int16_t(std::llabs(x1) < polar_centre_margin && opposite_sides(y0, y1));
  // Where the line meets the Y axis, from the target: y1 - e.
  const int64_t e = x1 * (y1 - y0) / (x1 - x0);
  return int16_t(std::llabs(y1 - e) < polar_centre_margin && (opposite_sides(x0, x1) || opposite_sides(y0, y1)));
}

void queue_interpolation_move(int16_t direction) {
  // 1. A chamfer or corner item, or a corner waiting for this block.
  if (has('^') || has('`') || corner_pending_plane != 0) {
    queue_corner_move(direction);
    return;
  }
  // 2. Arcs.
  if (direction != 0) {
    if (check_arc_words() != 0) build_arc_move(direction < 0 ? int16_t(2) : int16_t(3));
    return;
  }
  // A single-axis G01 with I, K or R chamfers its corner with the next block (not with M19).
  const bool orient = (block_axis_mask & WORD_M) && word('M') == 19;
  if ((block_axis_mask & (WORD_I | WORD_K | WORD_R)) && !orient) {
    queue_g01_chamfer();
    return;
  }
  if (polar_mode()) {
    int32_t x0, y0;
    current_cartesian_point(&x0, &y0);
    if (polar_line_crossing(x0, y0)) {
      queue_split_polar_line(x0, y0);
      return;
    }
  }
  build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
}

int16_t run_motion_group_step() {
  switch (multistep_code_state) {
    case 1:  // Set-up: waits for 9 free slots.
      if (check_queue_space(9)) return -1;
      if (modal_codes[GROUP_MOTION] == 92) {
        // The thread cycle corrects no nose radius: it is refused under G41/G42.
        if (modal_codes[GROUP_CUTTER_COMP] != 40) {
          queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
          multistep_code_state = 0;
          return 0;
        }
        cycle_expansion_active = -1;
      }
      add_spindle_restart_codes();
      apply_pending_tool_offset();
      multistep_code_state = 2;
      [[fallthrough]];
    case 2: {  // The move of modal group 1.
      const int16_t motion = modal_codes[GROUP_MOTION];
      if (motion >= 0 && motion <= 3) {
        // Sound form: a finishing block with its adjustment may queue two
        // repetitions; it waits for the room of both, so no commit is refused.
        const bool adjusted = type2_finishing_block();
        if (check_queue_space(adjusted ? int16_t(2 * type2_repetition_blocks) : int16_t(5))) return -1;
        // Kept: B (the tailstock) with another axis is queued as 484 on every
        // pass while room lasts; the executor stops the run at the first one.
        if (has('B') && (has('U') || has('V') || has('W') || has('X') || has('Z'))) {
          queue_special_block(ALARM_CONFLICTING_AXES);
          return ALARM_CONFLICTING_AXES;
        }
        if (adjusted) queue_type2_finishing_moves(motion);
        else queue_motion_group_move(motion);
        words_to_axis_units();
      } else {
        if (check_queue_space(6)) return -1;
        // A move held by the tool-nose compensation runs before the pass.
        if ((motion == 90 || motion == 94) && comp_held_slot >= 0) release_held_block();
        switch (motion) {
          case 32: run_g32_thread_block(); break;
          case 90: run_g90_cycle(); break;
          case 92: run_g92_thread_block(); break;
          case 94: run_g94_cycle(); break;
          default: break;
        }
        words_to_axis_units();
      }
      multistep_code_state = 3;
      [[fallthrough]];
    }
    default:  // The block's remaining words.
      return finish_block_words(3);
  }
}

void reset_motion_group_words() {
  aux_axis_letters[0] = 'V';
  aux_axis_letters[1] = 'V';
}
