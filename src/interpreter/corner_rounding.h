// G01 chamfer and corner rounding as the modal motion step calls it: every
// G01, G02 and G03 move goes through handle_corner_words. A move with ",C"
// (chamfer length) or ",R" (rounding radius) is held back until the next
// feed move gives the corner; then the held move is queued up to the point A
// where the chamfer or rounding begins, a chamfer line or rounding arc from A
// to B, and the next move from B (corner_geometry.h finds A and B). Runs on
// the CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "interpreter/block_parser.h"

// The block words of a held move, as the parser left them.
struct corner_block_rec {
  int32_t values[letter_slot_count];  // A .. the ",R" slot
  int16_t counts[letter_slot_count];
  int32_t axis_mask;                  // block_axis_mask
  int16_t arc_by_radius;
  int16_t motion;                     // group-1 code
};

// --- the held first move ---
extern int16_t corner_pending_plane;    // plane (17 18 19) of a move held back for its corner, 0 none
extern int16_t corner_axis_1, corner_axis_2;  // axis indices of that plane: G17 X Y, G18 Z X, G19 Y Z
extern int32_t corner_size;             // chamfer length (|,C|), 0 for rounding
extern int16_t corner_chamfer_flag;     // -1: the held move asked for a chamfer
extern int16_t corner_round_flag;       // -1: the held move asked for a rounding
extern int16_t corner_saved_motion;     // group-1 code of the held move, 0 none
extern int16_t corner_saved_direction;  // 0 line, -1 clockwise, 1 counter-clockwise
extern corner_block_rec corner_saved_block;
extern int32_t corner_start[3];         // start of the held move, program coordinates per axis X Y Z
extern int32_t corner_point[3];         // its end: the corner
extern int32_t corner_end[3];           // end of the move after the corner

// Queues the block's move: direction 0 G01, -1 G02, 1 G03. 0, or a negative
// alarm number after its alarm block was queued (the held move stays held).
int16_t handle_corner_words(int16_t direction);
// Centre offsets and signed radius of an arc of the given direction from its
// start to (dx, dy), by R or by the centre offsets I and J, into
// arc_centre_first, arc_centre_second and arc_radius (arcs.h); 0, or -302,
// -303 or -304 for invalid arc words.
int16_t corner_arc_centre(int16_t direction, int32_t dx, int32_t dy, int16_t by_r, int32_t r, int32_t i, int32_t j);

// The interpreter's reset: no move held back.
void clear_corner_run_state();
// Puts this area's RAM words back to their values at program start.
void reset_corner_rounding_words();
