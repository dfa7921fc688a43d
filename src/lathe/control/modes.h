// The lathe's own steps of mode switching, the display keys, the mode
// window's debug line and the program end (CNC thread). The common bodies
// (operating_modes.cpp, display_keys.cpp, run_tracking.cpp) call them in the
// LATHE build. Nothing here is battery-backed.
#pragma once
#include <cstdint>

struct window_rec;

// JOG or conversational jog entered by the mode key, after the program
// execution was reset: the handle jog on the remote handle's axis, the
// handwheel's override assignments cleared, Z when no axis was selected.
void enter_lathe_jog_mode(int16_t mode);
// HAND JOG while a door hold is remembered: the handle axis from the input
// line's first letter or the remote handle's axis ("X", "Z" or "A"), each
// only when that axis is selectable; otherwise "INVALID AXIS".
void select_door_hold_handle_axis();
// The mode window's debug line (debug display mode 25): the nine execution
// state words as letters, the machine-function step code and the executor's
// second counter.
void draw_lathe_mode_debug_line(window_rec* w);
// The nine execution state words the debug line shows, as their letters
// ("NJRISCHZzKTtDdOMA1CS", '?' outside it), into out[0..8]; out[9] = 0.
void lathe_state_letters(char out[10]);
// Step 3 of the LATHE program end (end codes 4 and 5): the spindle-orient
// state cleared, the secondary spindle's stop signalled under SUBSPINDLE,
// the live tool reset under LIVE TOOLING.
void stop_spindles_at_program_end();
// Steps 7 and 8 of the LATHE program end, after the outputs went off: the
// chuck pressure adjustment cleared under CHUCK CLOSER TYPE 1, and the
// automatic door asked to open (request_door_at_program_end).
void finish_lathe_program_end();
// The automatic door's request at a program end: with the rewind mark set,
// an automatic door fitted and set, MEM, MDI or DNC, not the GRAPHICS
// display, every axis zeroed, the servos on, nothing blocking the door, the
// door closed and no SAFETY CIRCUIT, door_open_request becomes 1 and the
// result is 1; else 0.
int16_t request_door_at_program_end();
