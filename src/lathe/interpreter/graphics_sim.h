// The lathe's graphics run: on the GRAPHICS display the block at the motion
// queue's read index is simulated instead of being sent to the machine. The
// message line names what the block does ("RAPID", "LINEAR", "M30 FOUND",
// "TURRET IN" ...), motion blocks move the simulated position through the
// plots of lathe/pages/graphics_plot.h, and device and M blocks take the
// program-flow effects the run needs (stops, program end, the spindle in
// use); nothing reaches an output or the motion controller. The landed
// simulate_motion_block and simulate_word_block (interpreter/
// graphics_simulation.h, interpreter/execution.h) keep their names; this is
// their LATHE body. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t active_spindle_main;   // 1 while the main spindle is in use, 0 while the secondary is
extern int32_t simulated_target[6];   // X..C end point of the simulated block (and a rapid's corners), axis units
extern int16_t graphics_m01_flag;     // an M01 met with OPTIONAL STOP on: the stop says "M01 FOUND"

// --- blocks ---
void describe_device_block(int32_t code);  // a 'T' block of the graphics run
void describe_m_block(int16_t code);       // an 'M' block of the graphics run
// The run-time word of a non-motion block on the GRAPHICS display, by its
// class letter; while the controller hold is set only 'G' blocks run.
void run_graphics_word_step();
// The output step of a simulated output block: the message of a spindle or
// coolant output and the spindle's run word; no output changes.
void simulate_output_command(int32_t word);

// --- the spindle in use (set_active_spindle: lathe/execution/machine_state_functions.h) ---
// -1 when a feed-per-revolution block (mode_flags 0x2000) cannot run because
// the spindle in use stands, else 0.
int16_t spindle_not_turning(int16_t mode_flags);

// Puts this area's RAM words back to their values at program start.
void reset_graphics_sim_words();
