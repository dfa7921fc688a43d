// The lathe's chamfer and corner rounding between two feed blocks: the ",C"
// and ",R" items of a G01/G02/G03 block (any plane), and the I, K or R word
// of a single-axis G01 (a 45-degree chamfer or a quarter-circle corner with
// the next, perpendicular G01). The block asking for a ",C"/",R" corner is
// held until the next motion block gives the corner; then the held move is
// queued up to the corner's start, the chamfer line or rounding arc follows,
// and the next block runs from the corner's end. The geometry is the common
// chamfer and corner-rounding geometry (interpreter/corner_geometry.h),
// worked in tenths of the axis unit with a diameter axis halved; the moves
// get their words back doubled. The profile capture of the stock-removal
// cycles drives the same geometry through profile_corner_step. CNC thread,
// in the read-ahead; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "interpreter/block_parser.h"
#include "interpreter/corner_geometry.h"

// One pending corner. The held block's plane is the common
// corner_pending_plane (0 none), which RESET clears.
struct corner_rec {
  int16_t corner_axes[2];                    // the plane's first and second axis: G17 X Y, G18 Z X, G19 Y Z
  int32_t saved_words[letter_slot_count];    // the held block's words and their counts
  int16_t saved_counts[letter_slot_count];
  int32_t saved_mask;                        // its block_axis_mask
  int16_t saved_modes[20];                   // its modal codes (groups 0..19)
  int32_t corner_start[2];                   // where the held block began (tenths, diameter halved)
  int32_t corner_point[2];                   // its end, the corner
  int16_t first_direction;                   // 0 line, -1 G02, 1 G03
  int32_t first_centre[2];                   // its centre offsets from its start, and signed radius
  int32_t first_radius;
  int32_t corner_size;                       // |,R| or |,C| (tenths)
  int16_t corner_is_radius, corner_is_chamfer;  // -1 when set
  int32_t second_end[2];                     // the end of the next block
  int16_t second_direction;
  int32_t second_centre[2];
  int32_t second_radius;
  int32_t first_new_end[2];                  // where the held move now ends
  int32_t second_new_start[2];               // where the next move now begins
  int16_t radius_direction;                  // turning sense of the rounding arc, -1 / 1 (0 none)
  int32_t chamfer_axes;                      // letter bits of the chamfer move's changing axes
  // The G01 I/K/R form: the move's axis (AXIS_X or AXIS_Z), start and end (tenths, X halved).
  int16_t g01_axis;
  int32_t g01_start, g01_end;
};
extern corner_rec corner;

// --- the ",C"/",R" corner of queue_interpolation_move (direction 0 G01, -1 G02, 1 G03) ---
// The block becomes the pending corner; 0 or an arc alarm number.
int16_t begin_corner(int16_t direction);
// The end of the block after the corner (and its arc data); 0 or an arc alarm number.
int16_t finish_corner_end(int16_t direction);
// first_new_end, second_new_start and radius_direction by the kinds of the two
// elements; 0, or a negated alarm number (*queued: its alarm block is queued).
int16_t compute_corner(bool* queued);
// The held move up to first_new_end, the chamfer or rounding, and the block's
// words set for its move from second_new_start.
void emit_pending_corner();
// The block's move as the plain builders queue it (a G02/G03 only with arc words).
void queue_plain_interpolation(int16_t direction);

// --- the G01 I/K/R form ---
// Checks of the I/K/R chamfer of the block (amount a in tenths): 0 or an alarm number.
int16_t check_g01_chamfer(int32_t amount);
// The next program block after the chamfer block: a single perpendicular G01
// move of at least |amount|; 0 or an alarm number.
int16_t check_next_block_perpendicular(int32_t amount);
// A device-file program's next block is not read ahead: the test passes.
int16_t check_next_file_block(int32_t amount);

// --- the profile capture's corner (steps 1 to 3 of corner_step) ---
// Step 1 records the corner block, step 2 the end move and the corner, step 3
// leaves the corner move in the profile element; 0 or an alarm number.
int16_t profile_corner_step();
// A value of the profile in the geometry's scale (halve) or back (double).
int32_t profile_corner_scale(int32_t value, int16_t axis, int16_t halve);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_corner_words();
