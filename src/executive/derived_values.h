// Derived machine values: the run-time values computed from the machine
// parameters (program memory end, lead-screw shifts, fuse-level roots, the
// M-code relay board flag) and the check that the axis configuration fits
// the controller boards found. CNC thread; apply_machine_parameters runs at
// start-up, after clear memory and after every parameter change.
#pragma once
#include <cstdint>

// --- state ---
extern uint32_t program_memory_end;   // offset in bbu_image of the first byte program memory may not use
extern int32_t lead_comp_shift[12];   // lead-screw compensation shift in force per axis
extern int32_t fuse_level_root[12];   // integer root of each axis's FUSE LEVEL (load readout full scale)
extern uint8_t mcode_relay_board_flag;  // 0xFF with the M-code relay board, else 0
extern uint8_t scale_board_present;   // set by the controller side: the linear-scale board was found
extern int32_t screw_comp_coefficients[3];  // run-time screw compensation coefficient of X, Y, Z

// --- operations ---
// Recomputes every derived value and checks the axis boards.
void apply_machine_parameters();
// Moves the end of program memory for EXTENDED MEMORY on (non-zero) or off;
// a program store that no longer fits is cut back and reported (257).
void set_program_memory_end(int32_t extended);
void set_lead_comp_shifts();
// The run-time screw compensation of X, Y, Z: each SCREW COMP. COEF. raised
// by its thermal percentage (settings 158, 159, 160).
void apply_screw_thermal_settings();
// Posts 170 for an enabled axis on a second-board channel without that board,
// 458 for linear scales without the scale board (MILL only).
void check_axis_boards();

// Puts this area's RAM words back to their values at program start.
void reset_derived_value_words();
