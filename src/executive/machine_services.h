// Machine-function words and services the interpreter reads and calls: the
// tool-changer and manual-motion state, the per-axis motion states, the
// controller's second pending word and reported block identity, the override
// reset and the check of the block's axes. CNC thread, except the controller
// words, which the hardware-emulation thread writes.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/machine_conditions.h"

// Axis motion states of axis_state_words.
inline constexpr int16_t AXIS_OUT_OF_PROGRAM = 14;  // taken out of program motion; counts as in position
inline constexpr int16_t AXIS_MANUAL_MOTION = 16;   // moving under manual control
inline constexpr int16_t AXIS_AUX_BUSY = 20;        // the auxiliary axis is busy

// --- state ---
// Non-zero while a tool-changer step runs. The changer's steps set it (MILL);
// the run-position tracking, the busy tests and the run keys of both
// configurations read it, so it lives here.
extern int16_t tool_changer_step;
extern std::atomic<int16_t> axis_state_words[10];  // per axis X Y Z A B C U V W T motion state
extern std::atomic<int16_t> controller_mailbox_pending_2;  // a second outstanding controller command
extern int16_t controller_flags;          // the controller flag word ("CFLG")
// The block the controller reports as executing (controller side).
extern std::atomic<int32_t> controller_reported_position;  // its memory position
extern std::atomic<int16_t> controller_reported_program;   // its program index
extern std::atomic<int16_t> controller_reported_source;    // its source flags
extern int16_t controller_override_state;     // 3 a rapid override above 0 %, 1 at 0 %

extern std::atomic<int16_t> axis_fault_words[10];  // per axis: non-zero on an axis fault; 14 is not a fault
extern std::atomic<int16_t> aux_axis_wait;      // non-zero while an auxiliary-axis or coolant-spigot move runs
extern std::atomic<uint8_t> hold_to_run_input;  // controller status byte; bit 0 the hold-to-run key asks for a hold

// value plus (G43) or minus (G44) the length geometry and wear of the tool the H word names;
// unchanged under G49, without H or for an offset number above 200. With 0: the active offset.
int32_t apply_tool_length_offset(int32_t value);

// The override reset and the check of the block's axes: machine_conditions.h.
// The X, Y and Z components of the tool-axis direction of the gimbal spindle at angles a and b (0.001 degree).
void compute_tilt_vector(int32_t a, int32_t b, double* components);
// The end-of-program and reset clearing of the interpreter: compensation, stop code, modal codes, queue.
void reset_interpreter_state();

// Puts this area's RAM words back to their values at program start.
void reset_machine_service_words();
