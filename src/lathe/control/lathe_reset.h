// The lathe's RESET, power-up run state, zero return and output switch-off
// (CNC thread). reset_control, run_zero_return and stop_machine_outputs (the lathe's
// output switch-off: keep 1 at RESET spares output 7 and a simple tailstock) keep
// their declarations in the executive's headers (executive/reset.h,
// executive/power_up.h); the LATHE links the bodies of src/lathe/control.
#pragma once
#include <cstdint>

// --- state ---
extern uint8_t zero_return_active;  // 255 once a zero return was queued; the program-execution reset clears it
extern int32_t subspindle_rpm_limit;  // the same of the secondary spindle: setting 164, else MAX SUBSPINDLE RPM
extern int16_t manual_tool_word;      // 1: the turret's tool is the one the operator chose (no program tool yet)
extern int16_t tool_probe_word;       // non-zero while the tool probe arm is out

// --- zero return ---
// Queues the machine-zero moves of every homing axis; with_loader_axes adds
// the parts loader's W, U and V.
void move_axes_to_home(int16_t with_loader_axes);

// --- power-up ---
// The lathe's start-up hook of start-up stage 2, before the power-up
// initialisation: the main spindle in use, the manual tool, the tool probe
// in, and the spindle limits of setting 164 (0: the spindles' MAX RPM).
void start_lathe_run_state();
// The lathe's own run words at power-up (the manual-tool word 1).
void clear_lathe_run_words();
// Power-up step 2: when the host gives no software id, a leading 'S' of the
// controller's version text becomes 'L' (and the register block is brought
// up to date), and with the second board a leading 'S' of its text becomes
// '2' (COMMON SWITCH 3 bit 0x8000) or '1'.
void mark_lathe_controller_texts();

// --- clear memory ---
// clear_all_memory (declared in executive/power_up.h) has its LATHE body in
// clear_memory.cpp. Its first step: zeroes the lathe's working parameters
// (every X parameter but 229 and 85 common ones), setting 1, the machine data
// words (0x20000 into the machine data word) and five words and two bytes
// outside the user data area.
void clear_parameter_groups();
// Zeroes the user data area (settings up to program memory) but the model
// name and the first-run marker; then the host's end-of-clear hook.
void clear_user_data_area();

// --- program-execution reset ---
// The lathe's run, spindle, coolant and turret words of reset_program_execution
// after end_program_reset; output 27 (high-pressure coolant) goes off but in JOG.
void clear_lathe_program_words();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_reset_words();
void reset_lathe_power_up_words();
