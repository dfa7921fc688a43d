// The lathe's block layer between the read-ahead and the move builders: the
// continue step of a block whose codes take several passes, the motion-group
// step of a block under G80 (set-up, move, remaining words), the G01/G02/G03
// interpolation step, the block's remaining words (auxiliary axes, T, M, S,
// the macro G code) and the Z moves of the drilling cycles. CNC thread, in
// the read-ahead; every step only queues blocks and waits, without blocking,
// while the queue lacks room. Owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern char aux_axis_letters[2];       // the letter of each auxiliary axis ('V' both at start); setting 38 of them are used

// --- steps (multistep_code_state: 1 set-up, 2 motion, 3 remaining words, 0 done) ---
// One step of a block under G80: 1 spindle restart words and the pending
// tool offset (9 free slots), 2 the move of modal group 1 (5 free slots;
// 6 for G32 G90 G92 G94), 3 finish_block_words(3). While a state waits the
// result is non-zero and the step is called again on a later pass.
int16_t run_motion_group_step();
// G01 (direction 0), G02 (-1) or G03 (+1) of the block's words (tenths).
void queue_interpolation_move(int16_t direction);
// 1 when the straight line from the current Cartesian point (x0, y0) to the
// block's X and Y (a missing word: the current coordinate) passes within 4
// units of the polar centre, crossing it; else 0. Axis units.
int16_t polar_line_crossing(int32_t x0, int32_t y0);
// The ",C"/",R" corner of a G01/G02/G03 block with the block before or after
// it (corners.cpp), and the G01 I/K/R chamfer or corner (corners_g01.cpp).
void queue_corner_move(int16_t direction);
void queue_g01_chamfer();
// Non-zero when the block has words an arc can be built from (axis words, I, J, K or R).
int16_t check_arc_words();
// The block's remaining words from state s (3 from the motion-group step, 10
// from the dispatcher): auxiliary axes (364 under G02/G03), T, M41/M42 before
// S, the other M code, the macro G code of group 19, 387. The state becomes 0
// when they are queued; while the queue lacks room the result is s + 1 or the
// refusal of the room check and nothing is lost.
int16_t finish_block_words(int16_t s);
// A Z move of a drilling cycle: kind 3 a feed, else a rapid; value negated
// when flags has 0x8000; mode 90 absolute, 91 incremental (axis unit).
void queue_z_move(int32_t value, int16_t kind, int16_t mode, int16_t flags);
// The same to an absolute Z target.
void queue_z_move_to(int32_t target, int16_t kind);

// --- the single-pass cycles (single_pass_cycles.cpp; G32 and G92 in threading.h) ---
// One block of the modal G90 (turning) or G94 (facing) run; called with 6 free slots.
void run_g90_cycle();
void run_g94_cycle();

// --- the drilling cycles (drilling_cycles_lathe.cpp) ---
// One step of the drilling cycle of modal group 9 (G81-G89, G95, G184, G186)
// for the present block; any other code ends the block's codes.
void run_canned_cycle_step();
// 1 when the block just parsed drills with a cycle of the LATHE's own: the
// parser then hands its X, Y and Z in tenths, as the lathe builders take them.
int16_t lathe_drilling_takes_block();

// Puts this area's RAM words back to their values at program start.
void reset_motion_group_words();
