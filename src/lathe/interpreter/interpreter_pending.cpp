// Placeholders of the lathe interpreter for what later issues build. Each
// keeps the LATHE running as it ran on the common interpreter until then.
#include "executive/block_builders.h"
#include "executive/machine_state.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/profile_geometry.h"

namespace {
constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}
}  // namespace

void run_g32_thread_block() {
  // PENDING: G32 threading (the threading issue). Nothing is queued.
}

void run_g92_thread_block() {
  // PENDING: the G92 thread cycle (the threading issue). Nothing is queued.
}

void run_g90_cycle() {
  // PENDING: the G90 single-pass turning cycle. Nothing is queued.
}

void run_g94_cycle() {
  // PENDING: the G94 single-pass facing cycle. Nothing is queued.
}

void queue_corner_move(int16_t direction) {
  // PENDING: the ",C"/",R" corner between this block and the next (the chamfer and corner rounding issue). The
  // parser hands such blocks over in the axis unit, so they run queue_unconverted_block_move; a block in tenths
  // reaching here is queued as its plain move.
  if (direction != 0) {
    if (check_arc_words() != 0) build_arc_move(direction < 0 ? int16_t(2) : int16_t(3));
    return;
  }
  build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
}

void queue_g01_chamfer() {
  // PENDING: the G01 I/K/R chamfer and corner with the next block (the chamfer and corner rounding issue). Until
  // then the line is queued to its target without the corner.
  build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
}

void queue_unconverted_block_move(int16_t motion) {
  // PENDING: chamfer and corner rounding, tool-nose compensation and the lathe G-code dispatcher take the blocks
  // the parser hands over in the axis unit. Until then the common move step runs them.
  queue_modal_move(motion);
}

int16_t track_profile_direction(int16_t, int16_t, const char*) {
  // PENDING: the direction tracking along the profile blocks (the profile-capture issue). Until then no turn is
  // reported, so a corner is taken from the two elements themselves.
  return 0;
}

int16_t cancel_cycle_with_alarm(int16_t alarm) {
  // PENDING: the cycle cancel of the stock-removal cycles with its alarm display record (the G71/G72 issue). Until
  // then the alarm block is queued and the cycle and its profile pass end.
  queue_special_block(alarm);
  multistep_code_state = 0;
  profile_pass_code = 0;
  return alarm;
}

int16_t cancel_cycle_type2_alarm(int16_t alarm) {
  // PENDING: the type II cancel of the stock-removal cycles (the G71/G72 issue). Until then as the type I cancel.
  return cancel_cycle_with_alarm(alarm);
}
