// The controller side of the turret device commands 50 and 49: the step
// sequences of the servo turret (types 0, 1, 4), the motor turrets (types 2
// and 3), the gang tool and the tool post, which read the turret's inputs,
// switch its outputs, count their calls and end in a fault alarm; and the
// control side's tool-install prompt and hold of the tool post, the tool
// usage count of a completed change and the debug step texts.
//
// The emulated controller completes commands 49 and 50 at once, so nothing on
// this host calls run_turret_device_command or run_gang_tool_command: a
// motion-controller side (and the device tests' driver) steps them once per
// step period. Every step counts calls, never time, except the motor's
// settling after a stop, which compares tick_count by signed difference.
// The prompt, hold and text routines run on the CNC thread.
#pragma once
#include <cstdint>

// --- step state, one sequence at a time ---
extern int16_t turret_device_step_code;  // the code whose sequence runs, 0 none
extern int16_t turret_device_step;       // its step
extern int16_t turret_device_timer;      // calls counted up or down by a step
extern int16_t turret_device_debounce;   // consecutive calls the awaited inputs held
extern int16_t turret_unclamped_flag;    // 1 from an unclamp start to the end of a clamp
extern int16_t turret_axis_i_gain;       // the servo turret axis's integral gain for the controller
// Type-2 motor: 0 stopped, 1 forward, -1 reverse, 2 braking, 3 braked; its
// phase 10/11/12 forward running/braking/braked, 20/21/22 the same reverse.
extern int16_t turret_motor_state;
extern int16_t turret_motor_phase;
extern int16_t turret_motor_state_3;     // type-3 motor: 0, 1 forward, -1 reverse

// --- tool post prompt ---
extern int16_t tool_install_prompt_state;  // 1 while INSTALL TOOL asks for a tool
extern int16_t tool_install_prompt_tool;   // the tool asked for

struct turret_rotation_rec {
  int16_t direction;  // +1 forward, -1 reverse
  int16_t count;      // stations to pass
};

// Starts (a device code) or continues (-1) a servo or motor turret sequence
// (1002-1005, 1010, 2011-2015, 3011-3015) by the turret type; 0 while it
// runs, non-zero once it finished. Any other code ends the running one.
int16_t run_turret_device_command(int32_t code);
// The same for the gang tool (20) and the tool post (30).
int16_t run_gang_tool_command(int32_t code);

// Direction and station count from station cur to station target by the
// rotation mode (setting 97 with turret_direction_mode, T.C. FWD CW).
turret_rotation_rec compute_turret_rotation(int16_t cur, int16_t target);
// Station position of a tool and the tool of a station (TOOL TURRET OFFSET).
int16_t turret_tool_to_position(int16_t tool);
int16_t turret_position_to_tool(int16_t position);

// tool > 0 opens the INSTALL TOOL prompt for it and holds the program; 0 closes it.
void set_tool_install_prompt(int16_t tool);
// With a prompt open the asked tool becomes current and the prompt closes: 1; else 0.
int16_t take_installed_tool();
// CYCLE START with the tool post: motor turret types take the installed tool (1), others 0.
int16_t confirm_tool_install();
// RESET and E-stop with the tool post: motor turret types open or close the prompt (0 closes).
void cancel_tool_install_prompt(int16_t tool);
// 1 holds the program for the operator, 0 lets go, other values the periodic check.
void hold_for_tool_install(int16_t mode);
// The blinking INSTALL TOOL prompt above the bottom rows (tool post only).
void draw_tool_install_prompt();

// Put these areas' RAM words back to their values at program start: the
// step state (turret_sequences.cpp), the motor turrets (turret_motor.cpp) and
// the tool post prompt and hold (turret_usage.cpp).
void reset_turret_sequence_words();
void reset_motor_turret_words();
void reset_tool_install_words();
