// The position overlay of the distance to go: while a program or MDI runs,
// the DIST TO GO column shows the distance from the commanded end point to
// the farthest end point that the current run of queued moves reaches on
// each axis, and dashes while the machine stands idle in those modes. Once
// per main-loop pass the overlay looks at the motion command waiting in the
// controller mailbox and at the queued blocks of the same sequence, keeps
// each axis's farthest end point and grades the move. Rebuilt every pass on
// the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"

inline constexpr int16_t overlay_scan_axes = 6;           // X Y Z A B C are collected
inline constexpr int32_t OVERLAY_GRADE_IDLE = 4;          // the displays show dashes

struct position_overlay_rec {
  int32_t end_points[config_axis_count];  // motor counts: farthest end point of each axis
  int32_t distances[config_axis_count];   // axis units: |distance| of that point from the position
  int32_t axis_codes[config_axis_count];  // move code of the block it came from; 0 the overlay holds nothing
  int32_t grade;                          // 0..4
  int32_t active;                         // 1 while the overlay is in force
};

extern position_overlay_rec position_overlay_state;

// --- the pass ---
void update_position_overlay(int16_t off);  // main loop, every pass, off 0
void reset_position_overlay();              // start-up: tables and active cleared

// --- queries of the displays ---
int32_t is_position_overlay_active();
int32_t get_position_overlay_grade();       // the grade while active and 1..4, else 0
// The overlay's end point of the axis while it holds one, else the commanded
// end point (the simulated one on the GRAPHICS display); motor counts.
int32_t get_overlay_end_point(int16_t axis);
int16_t overlay_holds_axis(int16_t axis);   // non-zero while the overlay keeps a point for the axis
// Every character of the first length that is not '.' becomes '-'.
void mask_position_digits(char* text, int16_t length);

// Puts this area's RAM words back to their values at program start.
void reset_position_overlay_words();
