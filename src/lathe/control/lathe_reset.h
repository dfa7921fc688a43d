// The lathe's RESET, power-up run state, zero return and output switch-off
// (CNC thread). reset_control, run_zero_return and stop_machine_outputs (the lathe's
// output switch-off: keep 1 at RESET spares output 7 and a simple tailstock) keep
// their declarations in the executive's headers (executive/reset.h,
// executive/power_up.h); the LATHE links the bodies of src/lathe/control.
#pragma once
#include <cstdint>

// --- state ---
extern uint8_t zero_return_active;  // 255 once a zero return was queued; the program-execution reset clears it

// --- zero return ---
// Queues the machine-zero moves of every homing axis; with_loader_axes adds
// the parts loader's W, U and V.
void move_axes_to_home(int16_t with_loader_axes);

// --- power-up ---
// The lathe's start-up hook of start-up stage 2, before the power-up
// initialisation: the main spindle is in use.
void start_lathe_run_state();

// --- program-execution reset ---
// The lathe's run, spindle, coolant and turret words of reset_program_execution
// after end_program_reset; output 27 (high-pressure coolant) goes off but in JOG.
void clear_lathe_program_words();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_reset_words();
