// The engines of the LATHE's turning cycles, called by the non-modal
// dispatcher once per read-ahead pass while the cycle runs (operation 0
// advances one step; the read-ahead calls G70-G73 with op 2 to continue a
// cycle after its profile blocks or at the next block of a running cycle).
// Each returns 0 or an alarm number and keeps multistep_code_state itself
// (10 when the cycle is done). CNC thread.
#pragma once
#include <cstdint>

#include "lathe/interpreter/stock_removal.h"

// --- G74 and G75 peck grooving and drilling (peck_cycles.cpp) ---
// The running peck cycle, positions in tenths of the axis unit (X on the
// diameter where DIAMETER PRG is set). The peck axis moves in pecks, the step
// axis steps over between grooves.
struct peck_cycle_rec {
  int32_t step_position;   // the groove being cut
  int32_t step_end;        // the last groove
  int32_t step_over;       // distance between grooves (>= 1, 0 for one groove on the spot)
  int16_t step_direction;  // +1 or -1
  int32_t peck_position;   // where the last peck ended
  int32_t peck_start;      // where each groove starts and the tool returns
  int32_t peck_end;        // the bottom of each groove
  int32_t peck_depth;      // depth of one peck (>= 1)
  int16_t peck_direction;  // +1 or -1
  int32_t relief;          // D x 10: the step axis backs off the groove wall by this, 0 none
};
extern peck_cycle_rec peck_cycle;

// One step of G74 (code 74) or G75 (any other code): -1 while the cycle goes
// on in later calls, 0 when it has finished or found nothing to do.
int16_t run_g74_g75_cycle(int16_t code);
// The engine of both: the step and peck axis letters ('X', 'Z'), the step and
// peck word letters ('I', 'K'), and their letter bits in block_axis_mask
// (the axis masks hold the absolute and the incremental letter). -1 or 0 as above.
int16_t run_peck_cycle(char step_letter, char peck_letter, char step_word, char peck_word, int32_t step_mask,
                       int32_t peck_mask, int32_t step_word_mask, int32_t peck_word_mask);

// --- G77 flatting (flatting.cpp) ---
// The running flatting cycle: X in tenths of the axis unit on the diameter,
// angles in radians.
struct flatting_rec {
  int16_t step;              // 0 set-up, 1 approach, 2 phasing, 3 flats, 4 return
  double flat_angle;         // the angle one flat spans
  int32_t corner_diameter;   // K x 10, or the circumscribed diameter of L flats
  int16_t flats_left;        // 1 for K, L for L
  int16_t steps_per_flat;    // 20
  int16_t step_in_flat;      // moves of the flat being cut
  double step_angle;         // flat_angle / 20
  double steps_per_step;     // spindle steps of one move
  double step_remainder;     // the fraction of a spindle step carried to the next move
  double start_angle;        // the phase to wait before the first flat
  double speed;              // spindle rpm of the cycle (S, 6 without)
  double x_base;             // tool-centre X on the centre line of a flat
  double x_limit;            // X beyond which moves are cut down (a flat near its corner)
  int32_t last_x;            // X of the last move
  int32_t start_x;           // X where the cycle started
  int16_t sync_marked;       // -1 once the first move carries the spindle-synchronised start bit
};
extern flatting_rec flatting;

// One step of G77; 0, or the alarm that was posted (the code then ends).
int16_t run_g77_cycle();
// The steps; each returns 0 or an alarm number.
int16_t setup_flatting();
int16_t approach_flats();
int16_t phase_spindle();
int16_t cut_flat_step();
int16_t return_from_flats();
// The feed of X to x (tenths, on the diameter) with the spindle turning one
// step of the flat; 0, or 629 when X would move 256 counts or more per spindle step.
int16_t queue_flat_step(int32_t x);
// An X beyond x_limit is cut down to a tenth of its excess.
void limit_flat_x(double* x);
// The degrees of an I word: I up to 360, else I in 0.001 mm or 0.0001 in of I.
double flat_position_angle(int32_t i);

// Puts this area's RAM words back to their values at program start.
void reset_peck_cycle_words();
void reset_flatting_words();

// --- G70 to G73: the P-Q profile cycles (stock_removal.h) ---
