// Threading on the lathe: G32 cuts one threaded move (a chain of G32 blocks
// starts in step with the spindle only at its first move), G92 one complete
// thread pass per block (approach, thread, optional pull-out chamfer,
// retract, return; later blocks with only an X word repeat the pass deeper),
// and G76 the whole sequence of passes from the thread height, the first
// depth of cut and the infeed mode, one pass per step. Every threaded move
// is a feed per revolution whose F (the lead) is taken to the scale 100 and
// corrected by the pitch factor of parameter 575 while it is built.
// Positions are in tenths of the axis unit, X on the diameter where its axis
// has DIAMETER PRG. CNC thread, inside the read-ahead; nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

// One thread's geometry.
struct thread_rec {
  int32_t taper;          // I x 10 (radius value), 0 for a straight thread
  int32_t x_start_taper;  // X at the start end including the taper (G76)
  int32_t x_at_start;     // X of the thread line at the start Z
  int32_t x_at_end;       // X of the thread line at the end Z
  int32_t pass_start_z;   // Z where a pass starts
  int32_t z_end;          // the thread's end Z
  int32_t start_point_x;  // where the cycle began; every pass returns there
  int32_t start_point_z;
  int32_t pass_shift_x;   // shift of the current pass's approach point (flank and alternating infeed)
  int32_t pass_shift_z;
  int32_t spindle_start;  // the spindle angle the thread starts at, in spindle steps (from Q)
};
extern thread_rec g76_thread;    // G76
extern thread_rec modal_thread;  // G92 and G32

// The pass state of G76.
struct g76_rec {
  double thread_height;   // K x 10
  double first_cut;       // D x 10
  double tool_angle;      // radians, 0 without A
  int16_t infeed_mode;    // P: 1 single flank constant volume, 2 alternating constant volume,
                          // 3 single flank constant depth, 4 alternating constant depth
  double pass_number;     // from 1.0
  int16_t alternate_count;
  double total_depth;
  double remaining;       // 2 x (thread_height - total_depth), a diameter value
  double x_depth;         // the X offset of the pass from the thread line (an integer)
  double signed_height;   // +thread_height outside, -thread_height inside
  int16_t x_direction;    // +1 an inside thread (x_at_start not below start_point_x), else -1
  int16_t threading_done; // -1 once the last passes are due
};
extern g76_rec g76_pass;

// 1 after the first G32 move of a chain; the parser clears it for every
// block whose G code is not 32 and for an empty block outside modal G32.
extern int16_t thread_chain_active;

// --- the codes ---
// One step of G76: -1 while it goes on, 0 when finished or nothing is to be done.
int16_t run_g76_cycle();
// One G92 pass and one G32 move for the block being interpreted (the motion-group step).
void run_g92_thread_block();
void run_g32_thread_block();

// --- building blocks ---
// One pass of G76 or G92 at the X offset x_depth from the thread line: 0, or
// the alarm that was queued (the pass then ends).
int16_t queue_thread_pass(thread_rec& rec, int32_t x_depth);
// The threaded move of G32: 0, or the alarm (320 posted at once, or a refusal queued).
int16_t queue_thread_move(thread_rec& rec);
// The lead measured along a taper of travel (dx on the diameter scale, dz).
int32_t taper_thread_feed(int32_t dx, int32_t dz);
// The approach shift of a single-flank pass of g76_thread.
void compute_flank_infeed_shift(double angle, double height, int32_t x_depth, double signed_height);

// Puts this area's RAM words back to their values at program start.
void reset_threading_words();
