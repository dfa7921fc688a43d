// Lathe machine control (subsystem 14): the steps the lathe main cycle and
// periodic service call of the lathe keys, read-ahead, supervision tick,
// spindle and I/O helpers and jog handle. CNC thread.
#pragma once
#include <cstdint>

#include "lathe/control/spindle_io.h"

// --- keys ---
// The lathe's global-key pre-dispatch of the front-panel keys; returns the key
// it did not use, 0 when it consumed it.
int16_t dispatch_lathe_global_keys(int16_t key);
// The machine-function keys of current_key.
void handle_lathe_machine_keys();

// --- program run ---
// One step of the lathe read-ahead (machine ready, no execution hold).
void run_lathe_read_ahead();
// The gearbox check of CYCLE START: -1 while a gear step runs or a gear
// command is pending ("GEAR IN USE"), or with both gear switches alike
// (alarm 126); else 0.
int16_t check_gear_for_spindle();

// --- supervision tick, spindle and I/O helpers (the helpers: spindle_io.h) ---
// The supervision tick with the ticks elapsed since the last service; 0.
int16_t run_lathe_supervision(int16_t elapsed);
// The door lock of the SAFETY CIRCUIT machines (door_lock.cpp).
extern int32_t door_open_stamp;  // tick the door-open status was last renewed
void supervise_door_lock();
void reset_door_lock_words();
// The tool-load monitor with the ticks elapsed.
void monitor_tool_load(int16_t elapsed);
// An axis's controller state from the state pass (update_axis_states): flag
// set, the axis is free of a controller fault; clear, it is faulted
// (axis_controller_fault, axis_fault_mark of lathe/pages/axis_states.h).
void update_axis_fault_state(int16_t axis, int16_t flag);

// --- zero return and home ---
// Machine-zero moves of every enabled axis, the loader axes with
// with_loader_axes (zero_return.cpp).
void move_axes_to_home(int16_t with_loader_axes);

// --- jog handle ---
// Sends the handle's move to the auxiliary axis being jogged.
void send_aux_handle_move(int16_t mode);

// --- tool pages' NEXT TOOL ---
// Leaves the handwheel's manual axis mode before a turret move.
void leave_manual_axis_mode();

// --- the hold state the conversational generators read ---
// -1 once a feed hold was entered, -2 after a fault stop, 0 while running
// freely; cleared by RESET and by a run (hold_state.cpp).
extern int16_t hold_state;
// Latches the executor's hold or fault stop into hold_state (every periodic
// service and every read).
void latch_hold_state();
void clear_hold_state();
int16_t read_hold_state();
// Puts this area's RAM words back to their values at program start.
void reset_hold_state_words();
// The tool number typed as "Tn" or "Tnn" on the input line: 0 for an empty
// line, -1 after showing its prompt for anything else.
int16_t read_typed_tool_number();
// The jog handle's step on axis becomes step (tenths of the unit).
void update_jog_handle_scale(int16_t axis, int16_t step);
// The taper jog's last key code (138..143, 0 none), which the jog status
// line and the status bar's jog field name the chamfer by (taper_jog.cpp).
int16_t taper_jog_key_code();
// Non-zero while the handle drives X and Z together (jog_lathe.cpp: never).
int16_t xz_handle_mode_active();
// The restricted-zone flag of the jog (-1 show, 1 clear, then 2 or 0) for
// the jog status line to take over; null while the jog keeps none (always).
int16_t* restricted_zone_flag_word();

// --- RESET ---
// the servo power-up of the front-panel keys: actual positions become the commanded ones, machine ready.
void power_up_servos();
// the power-fault latch (2 at RESET).
void set_power_fault_latch(int16_t mode);

// --- manual recovery ---
inline constexpr int16_t LCOMMAND_GEAR_RECOVERY = 7;  // controller command of the gearbox's recovery
// The recovery of the manual keys: with the door allowing it and no alarm or
// motion, the program is reset, the turret recovered and, with both gear
// switches alike, the gear.
void recover_turret_and_gear();
// The gearbox's recovery: nothing with DISABLE GEAR BOX; -1 while a cycle
// runs; else the spindle stops and controller command 7 is posted; 0.
int16_t recover_gear();
