// Profile geometry of the lathe's turning cycles and tool-nose compensation:
// the profile element (one line or arc of a P-Q profile in the X-Z plane),
// completing an arc from R or from I/K, the monotony test of an arc, where a
// pass level crosses an element, the extreme point of an arc, line and circle
// intersections, the corner point of two shifted elements and the tool-nose
// correction of the type II finishing allowances.
//
// Units: the cycle's, tenths of the axis unit (0.00001 in or 0.0001 mm); X is
// a diameter, so X distances are halved before they meet Z distances; the
// centre offsets I and K are radius values. Angles are radians in [0, 2 pi),
// the angle of a vector (x, z) measured from +Z towards +X. Results called
// rounded are rounded half away from zero, the others truncated towards zero.
// Pure functions of their arguments and of the cycle values below. CNC thread.
#pragma once
#include <cstdint>

// One line or arc of a profile.
struct profile_element_rec {
  int16_t kind;           // motion code: 0 rapid, 1 feed line, 2 G02, 3 G03
  int16_t element_flags;  // PROFILE_BY_RADIUS
  int32_t x_end, z_end;
  int32_t x_start, z_start;
  int32_t centre_i;       // centre offset from the start along X (a radius value)
  int32_t centre_k;       // centre offset from the start along Z
  int32_t radius;
  int32_t source_offset;  // offset of the element's block in the buffer it was read from
};
inline constexpr int16_t PROFILE_BY_RADIUS = 0x1;  // the arc was given by R; I and K are computed

// Centre offsets within this many units of 0 count as 0 in the arc tests.
inline constexpr int32_t MONOTONY_TOLERANCE = 70;
// arc_monotony_flags: the arc turns back in X, in Z, or both.
inline constexpr int32_t NOT_MONOTONIC_X = 0x800000;
inline constexpr int32_t NOT_MONOTONIC_Z = 0x2000000;
inline constexpr int32_t NOT_MONOTONIC_BOTH = 0x2800000;

// The two solutions of a circle intersection, relative to the circle's centre (X a radius value).
struct point_pair {
  double x1, z1, x2, z2;
};

// --- cycle values the geometry reads (set by the stock-removal cycles) ---
extern int16_t dir_x, dir_z;                          // +1 or -1: from the start point towards the first move
extern int32_t start_x, start_z;                      // the cycle's start point (X a diameter)
extern int32_t z_allowance_near, z_allowance_far;     // G71 type II Z finishing allowances (Q side, P side)
extern int32_t x_allowance_near, x_allowance_far;     // G72 type II X finishing allowances

// --- arcs ---
// Completes an arc element: I and K from R, or R from I and K. 0 (a line is left
// alone), -1 for a negative kind, or the alarm with which the cycle was
// cancelled (alarm kind 1 type I, 2 type II).
int16_t complete_arc(profile_element_rec& element, int16_t alarm_kind);
// The centre offsets of an arc from its chord in doubled units (a = 2 dZ, b =
// dX on the diameter, c = 2 R), direction -1 G02, +1 G03: 0, 302 or 303.
int16_t arc_centre_from_radius(int16_t direction, int32_t a, int32_t b, int32_t c, int32_t* i, int32_t* k);
// 0, NOT_MONOTONIC_X, NOT_MONOTONIC_Z or NOT_MONOTONIC_BOTH for an arc element.
int32_t arc_monotony_flags(const profile_element_rec& element, int32_t tolerance);

// --- level crossings ---
int32_t z_at_x_on_line(const profile_element_rec& element, int32_t x, int16_t flag);
int32_t x_at_z_on_line(const profile_element_rec& element, int32_t z, int16_t flag);
int32_t z_at_x_on_arc(const profile_element_rec& element, int32_t x);
int32_t x_at_z_on_arc(const profile_element_rec& element, int32_t z, int16_t direction);

// --- extremes: the point where an arc turns in X (G71) or in Z (G72); the
// direction of the turn (-1, 0 none, +1), -1 for a non-arc ---
int16_t arc_x_extreme(profile_element_rec& element, int32_t* x, int32_t* z);
int16_t arc_z_extreme(profile_element_rec& element, int32_t* x, int32_t* z);

// --- intersections ---
// The line X = m Z + b through two points: 0, or 1 for the line Z = b (z1 = z2).
int16_t line_through_points(double x1, double z1, double x2, double z2, double* m, double* b);
// The crossing of the line through (x1, z1), (x2, z2) with the line through
// (x3, z3), (x4, z4): 0, or -1 for parallel lines (x and z left as they were).
int16_t intersect_lines(double x1, double z1, double x2, double z2, double x3, double z3, double x4, double z4,
                        double* x, double* z);
// Line element a shifted by (dx on the diameter, dz) against the circle of arc
// element b: 0 with both points, or -1 when they do not meet.
int16_t intersect_element_line_circle(const profile_element_rec& a, const profile_element_rec& b, double dx, double dz,
                                      point_pair* pair);
// The circles of arcs a and b (b shifted by dx, dz) meet at the point on arc a
// that pick_point_on_arc chooses, relative to a's centre (x on the diameter,
// rounded): 0, or -1 (no crossing, concentric circles, or none on the arc;
// x and z left as they were).
int16_t intersect_circles(const profile_element_rec& a, const profile_element_rec& b, double dx, double dz, int32_t* x,
                          int32_t* z);
// The point of the pair that lies on the arc: 0, or -1 when neither does.
int16_t pick_point_on_arc(const profile_element_rec& arc, const point_pair& pair, double* x, double* z);
double angle_of_vector(double x, double z);
// The angle from a to b going up: b - a, or b + 2 pi - a when a > b.
double angle_difference(double a, double b);
// 1 when the second point of the pair is nearer to (x, z) than the first, else 0.
int16_t nearer_point(double x, double z, const point_pair& pair);
// Where elements a and b, each shifted by (dx, dz), meet, as an offset from
// their joint (out_x on the diameter): 0, or -1.
int16_t corner_between_elements(profile_element_rec& a, profile_element_rec& b, int32_t* out_x, int32_t* out_z,
                                int32_t dx, int32_t dz, const char* buffer);

// --- type II allowances ---
// The nose radius of the selected tool offset added to the allowance on the
// approach side (p) and the opposite one (q) by its tip direction: X for G72
// (on the diameter), Z for G71.
void add_nose_offset_x(int32_t* p, int32_t* q);
void add_nose_offset_z(int32_t* p, int32_t* q);
// 0 when value is the element's end X (Z), +1 when below it, -1 when above.
int16_t direction_to_end_x(int32_t value, const profile_element_rec& element);
int16_t direction_to_end_z(int32_t value, const profile_element_rec& element);

// --- the direction tracking (profile_reader.cpp) ---
// The tracking reads one element ahead of the block being run: strk2 is the
// element it read last (the one after the block, or the block's own arc while
// a turn at its extreme is pending), strk1 the one before it.
extern profile_element_rec strk1, strk2;
// The turn across the cut along the profile blocks, in X for 71 and in Z for
// 72 (op 1 start, 2 next: the new direction where it turns, 3 the turn
// reported from a pending arc extreme).
int16_t track_profile_direction(int16_t op, int16_t g_code, const char* buffer);

// Puts this area's RAM words back to their values at program start.
void reset_profile_geometry_words();
