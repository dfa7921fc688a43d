// Cutter radius compensation (G41 tool left, G42 tool right, G40 cancel) in
// the G17 plane. It works on the motion queue itself: the last compensated
// move stays in the queue as the held block with its end point still open;
// when the next X/Y move is committed the corner between the two programmed
// moves is resolved, the held block gets its compensated end, corner arcs or
// connecting lines are inserted in front of the new move when the corner
// needs them, and the new move becomes the held block. Block preprocessing
// waits at the held block. The offset geometry also serves the pocket cycle
// G150. Integer internal units, double intermediates. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t comp_held_slot;   // slot of the held block; -1 while compensation is off
extern int16_t comp_entry_slot;  // slot of the entry move until its first corner is resolved, -1 after
extern int32_t comp_radius;      // radius in effect, internal units, >= 0 (also the G12/G13 and G150 tool radius)
extern int16_t comp_side;        // 41 left, 42 right: the side in effect for the held block
extern int32_t comp_prog_start[5];  // programmed start of the held move, X Y Z A B
extern int32_t comp_prog_end[5];    // programmed end of the held move (the programmed corner)
extern int32_t comp_position[5];    // compensated tool position at the start of the held block
extern int32_t comp_dir_in[2];      // direction of the held move at its end
extern int32_t comp_dir_out[2];     // direction of the new move at its start
// The corner vectors compute_corner_vectors found last: u1 and u2 of length R
// along the two directions, 1000 x sin (otpq, positive for a right turn) and
// 1000 x cos (inpq) of the turning angle.
extern double u1x, u1y, u2x, u2y, otpq, inpq;

// --- operations ---
// Starts, continues or ends the compensation of the motion record at the write index.
void start_cutter_compensation();
// 1 when a radius of at least one unit is in effect and a block is held, else 0.
int16_t is_cutter_comp_active();
// Ends compensation, forgets the held block and clears the pocket cycle that
// shares its words (the interpreter's run-state reset).
void clear_cutter_compensation_state();

// --- geometry, shared with the pocket cycle ---
// Swaps x and y, then negates the second when bit 0x8000 of flags is set, else the first:
// flags -1 turns (x, y) right to (y, -x), flags 1 left to (-y, x).
void rotate_vector_90(int32_t* x, int32_t* y, int16_t flags);
void rotate_vector_90_real(double* x, double* y, int16_t flags);
// Length of the arc from radius vector a to radius vector b: clockwise for direction 2, else counter-clockwise.
int32_t arc_length_int(int32_t ax, int32_t ay, int32_t bx, int32_t by, int16_t direction);
int32_t arc_length_real(double ax, double ay, double bx, double by, int16_t direction);
// |(x0, y0) + t (dx, dy)| = r: t1 <= t2; 2 two roots, 1 one, 0 none (both t the nearest point).
int16_t intersect_line_circle(double x0, double y0, double r, double dx, double dy, double* t1, double* t2);
// u1, u2, otpq and inpq from comp_dir_in, comp_dir_out and radius.
void compute_corner_vectors(int32_t radius);

// Puts this area's RAM words back to their values at program start.
void reset_cutter_compensation_words();
