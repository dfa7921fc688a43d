// Smoothness and corner rounding: three contouring levels (1 rough, 2 medium,
// 3 finish), each with its feed acceleration, time constant and delta-V
// parameters, and the maximum corner rounding by which consecutive moves may
// be blended. set_smoothness installs a level and a rounding into the
// run-time words the motion planning reads. CNC thread; owns nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t smoothness_word;  // smoothness chosen by the program; -1 when a program left it undefined
extern int32_t smoothness_level;           // the level last applied
extern int32_t corner_rounding;            // the rounding last applied (0.0001 in or 0.001 mm)
extern int32_t feed_acceleration;          // run-time words of the level in force
extern int32_t feed_time_constant;
extern int32_t feed_delta_v;
extern int32_t corner_rounding_counts;     // the rounding in counts: the smallest over selectable X, Y, Z
extern int32_t corner_rounding_counts_sq;  // its square
extern int16_t program_smoothness_active;  // non-zero while a program's smoothness command is in force

int16_t get_smoothness();       // the level last applied
int32_t get_corner_rounding();  // the rounding last applied
// Installs a level (1..3; others keep the run-time words) and a maximum corner rounding.
void set_smoothness(int16_t level, int32_t rounding);
// G187's P (level) and E (rounding): -1 the present value, -2 the default
// setting; any other value that is not positive leaves alarm 197 for the
// periodic service and is passed on unchanged.
void set_g187_smoothness(int32_t p, int32_t e);
// The zero return resets the smoothness state.
void reset_smoothness_state();

// Puts this area's RAM words back to their values at program start.
void reset_smoothness_words();
