// Travel limits, limit switches, machine inhibits and the axis alarm maps.
// The soft limits of every axis are kept in motor counts, shifted by the grid
// offsets, and watched on every periodic pass; a limit reached stops all
// motion by clearing the controller mailbox and the axis command words and
// leaves its alarm for the periodic service to post. CNC thread; owns nothing
// in battery-backed memory.
#pragma once
#include <cstdint>

// --- state (per axis X Y Z A B C U V W T, counts; axis_minus_limit: controller_mailbox.h) ---
extern int32_t axis_plus_limit[10];
extern int32_t axis_grid_offset[10];      // grid offset of each axis (the GRID commands of the data files)
extern int32_t shifted_plus_limit[10];    // axis_plus_limit + grid offset
extern int32_t shifted_minus_limit[10];   // axis_minus_limit - grid offset
extern int32_t machine_inhibit_mask;      // bit 0 while X stands beyond its travel
extern int32_t overtravel_allowed;        // X 0x1, Y 0x2: beyond the limit by a tool-change move
extern int16_t motion_abort_word;         // -1 once a travel or limit-switch stop ended the motion
// LATHE: the travel limits in axis units of the twelve axes and the
// in-position tolerances of axes 0-5 (axis units), set by
// compute_axis_unit_scales; the MILL leaves them 0.
extern int32_t travel_lower_limit[12];
extern int32_t travel_upper_limit[12];
extern int32_t in_position_tolerance[6];

// --- limits ---
void init_travel_limits();   // axis_plus_limit and axis_minus_limit from the parameters
void shift_travel_limits();  // the shifted limits from the grid offsets
// For the block under preparation: 0 (and its overtravel permission bit set)
// when a machine-side X or Y move may pass the limit on direction's side
// (1 plus, -1 minus) to reach the tool-change position; else -1. MILL body
// in travel_limits_mill.cpp.
int16_t allow_tool_change_overtravel(int16_t direction, int16_t axis);

// --- periodic steps ---
void check_travel_limits();   // commanded positions against the shifted limits
void check_limit_switches();  // the limit switches of the zeroed axes

// Kind 11 with on 1 sets bit `bit`, on 0 clears it; the mask (kind 12: only read it).
int32_t update_machine_inhibit_mask(int16_t kind, int16_t on, int16_t bit);

// --- alarm of an axis (0..9), 0 for any other ---
int16_t axis_disabled_alarm(int16_t axis);
int16_t axis_limit_switch_alarm(int16_t axis);
int16_t axis_overtravel_alarm(int16_t axis);

// Puts this area's RAM words back to their values at program start.
void reset_travel_limit_words();
