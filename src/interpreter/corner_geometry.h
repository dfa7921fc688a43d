// Chamfer and corner-rounding geometry: two consecutive moves of one plane,
// each a line or a circular arc, meet at a corner; these operations find where
// a chamfer of length e starts and ends on them, or where a rounding arc of
// radius e touches them and which way it runs. The G01 chamfer and corner
// rounding of the interpreter works its stored moves through them; with the
// points passed as arguments they serve the conversational shape creator
// too. Coordinates are internal units, first plane coordinate "x", second
// "y"; angles are radians from atan2; results are truncated towards zero into
// int32. Owns no state.
#pragma once
#include <cstdint>

// The two moves of a corner: P1 start of the first move, P2 the corner, P3
// end of the second move; an arc gives its centre offset (i, j) from its own
// start, its signed radius r and its direction dir (0 line, -1 clockwise, 1
// counter-clockwise).
struct corner_moves {
  int32_t x1, y1, x2, y2, x3, y3;
  int32_t i1, j1, r1;
  int16_t dir1;
  int32_t i2, j2, r2;
  int16_t dir2;
};
// Where the chamfer or rounding meets the moves: A on the first, B on the
// second; direction of the rounding arc (-1 clockwise, 1 counter-clockwise,
// 0 no arc).
struct corner_result {
  int32_t ax, ay, bx, by;
  int16_t direction;
};

// The point e from the end (from_end non-zero) or from the start of the line
// (x0, y0)-(x1, y1); 0, or -293 after queuing alarm block 293 when the line
// is shorter than e.
int16_t chamfer_point_on_line(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t e, int16_t from_end,
                              int32_t* x, int32_t* y);
// Chamfer points at chord distance e from the corner, on lines or arcs; 0, or
// -293 (no alarm block) when a move's chord is shorter than e.
int16_t chamfer_with_arcs(const corner_moves& m, int32_t e, corner_result* out);
// Rounding of two lines; 0, -293 for a zero-length move, -401 when the lines
// fold back on each other. integer_right_angle compares the squared lengths
// as truncated integers when it looks for a right angle (the interpreter's
// form).
int16_t round_corner_line_line(const corner_moves& m, int32_t e, corner_result* out,
                               int16_t integer_right_angle = 0);
// Rounding of two arcs; 0 (also when they touch smoothly: A = B = corner,
// direction 0), -401 when no tangent arc exists, -1 when a tangent point lies
// outside its arc.
int16_t round_corner_arc_arc(const corner_moves& m, int32_t e, corner_result* out);
// Rounding of a line and an arc (exactly one move an arc); 0, -401 when no
// tangent exists or a tangent point lies outside its move, -197 when neither
// move is an arc.
int16_t round_corner_line_arc(const corner_moves& m, int32_t e, corner_result* out);

// --- checks ---
// 0 inside [start, end]; -1 / -2 below / above a rising range, -3 / -4 above /
// below a falling range, -5 more than 2 from a zero range.
int16_t check_between(int32_t start, int32_t value, int32_t end);
// check_between on x, then on y (the doubles truncated); the first non-zero result.
int16_t check_point_in_box(double start_x, double start_y, double point_x, double point_y, double end_x,
                           double end_y);
// -1 when the angle a_point does not lie between a0 and a_end going in direction dir, else 0.
int16_t check_angle_order(double a0, double a_point, double a_end, int16_t dir);
// -1 for a right turn at (x2, y2) from (x1, y1) towards (x3, y3), else 1.
int16_t turn_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
