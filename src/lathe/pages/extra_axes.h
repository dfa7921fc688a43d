// The lathe's extra axes on the position page and the moves of its
// auxiliary axes: the large-character sub-display of axes C, U, V, W, Sp,
// Tt and Ss (kinds 9 to 12 of the position sub-page list), the second
// board's servo page (kind 13, servo_diagnostics.cpp), the switch of the two
// analog outputs the tailstock motion drives, and the queued rapid of U, V
// and W that G29 and G51 use. CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t first_extra_axis = 5;   // C
inline constexpr int16_t last_extra_axis = 11;   // Ss

// Three text rows in large characters per axis 5 to 11 that is neither
// DISABLED nor INVIS AXIS: the name (the selected jog axis blinks in jog
// mode), the position in the coordinate system of sub-display `kind` (9
// distance to go, 10 and on the systems after it) and the unit label.
// Returns the number of axes drawn.
int16_t draw_extra_axis_positions(int16_t kind);
// Kind 13, a text-cell debug page: after the next tick, U, V and W with
// target, command, actual and error words, then integrator, current, fuse
// and lag, then F, DC and DE measured over three ticks. While the memory
// dump is on (DP) it shows the dump instead and waits for keys: Page Down
// and Page Up move it by 128 bytes, any other key ends it and has the
// screen redrawn.
void show_servo_diagnostics();
// Channel 1 or 2 of the analog outputs: on writes the value, off clears the
// channel; any other channel does nothing.
void set_analog_output(int16_t channel, int32_t value, int16_t on);
// One rapid of U, V and W to machine-side targets (axis units): each axis
// that axis_selectable accepts gets its target, also kept in axis_targets;
// nothing is queued when none of the three is selectable.
void queue_aux_axes_move(int32_t u, int32_t v, int32_t w);
// U, V and W home in two moves: those with DELAY AXIS 0 stay where they
// are in the first and reach 0 in the second with the others already there.
void home_aux_axes();
