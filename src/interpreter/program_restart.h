// Program restart: with setting 36 a cycle start from a block in the middle
// of a program reads the program from its start without running any machine
// function (restart_mode -2); the codes that change the machine's state are
// remembered on the way (restart_remembered_states, spindle_direction,
// gear_state, commanded_tool, the axis targets). At the restart block the
// machine is brought to where the program would have left it: Z up, the
// tool, the spindle, X and Y, Z down at a slow feed, the coolant and the
// remembered outputs; then the program runs on. Runs on the CNC thread; owns
// nothing in battery-backed memory.
#pragma once
#include <cstdint>

inline constexpr int32_t restart_approach_feed = 500000;  // F of the last Z approach, internal units per minute
inline constexpr int32_t restart_rapid_clearance = 5000;  // Z rapids to this far above a deep target first

// --- state ---
extern int16_t spindle_restart_codes;  // spindle outputs the restart finds on: 1 forward, 2 reverse

// --- the restart ---
// Arms a restart at the block at position: the scan runs from the program's start up to it.
void arm_program_restart(int32_t position);
// The read-ahead's state after the repositioning (READ_INTERPRET), or
// READ_RESTART while the queue lacks the room for it.
int16_t position_for_restart();
void restore_coolant();          // the remembered coolant request re-queued (363 when coolant is locked off)
void restore_shower_coolant();   // the same for the shower coolant relay

// Puts this area's RAM words back to their values at program start.
void reset_program_restart_words();
