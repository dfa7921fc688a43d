// Global keys and jog keys: the key step of every main-loop pass that runs
// after the input line and the page. It first runs the display keys, then
// acts on the keys that work on every page: overrides, jog, jog locks, zero
// return, servo on, hold, E-STOP, cancel, the coolant spigot, the pallet keys
// and the key that homes all screens. Other keys pass on unchanged to the
// machine keys. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t rapid_override_pct;       // rapid override in force, percent
extern int16_t rapid_key_pct;            // chosen by the last rapid key: 5, 25, 50 or 100
extern int16_t rapid_old_pct;            // the rapid override before the last rapid key
extern int32_t rapid_step_divider;       // controller divider of the rapid keys: 20, 4, 2 or 1
extern int16_t jog_lock;                 // -1 while a jog key locks the jog on, 0 off
extern int32_t index_jog_lock;           // 0 off, 1 on, 2 set by the jog handle pages
extern int16_t fourth_axis_select;       // axis the A/B jog keys move: 3 A, 4 B
extern int16_t jog_direction_states[8];  // per jog key X+ X- Y+ Y- Z+ Z- A/B+ A/B-: the jog start's result
extern char last_jog_axis;               // axis letter of the last jog start

// --- key steps ---
// The display keys, then the global keys; returns the key left.
int16_t handle_global_keys(int16_t key);
// The action of one global key alone (no display-key step); the LATHE's
// dispatcher uses it for the keys both configurations handle alike.
void run_common_global_key(int16_t key);
// The jog direction keys; returns the key.
int16_t handle_jog_key(int16_t key);
// -1 when the jog stays on (jog_lock), 0 otherwise or when refused.
int16_t start_jog_key(int16_t axis_letter);

// --- shared with the supervision ---
// The servo channels an E-STOP stops get the status letter 'E'.
void mark_servo_channels_estop();

// Puts this area's RAM words back to their values at program start.
void reset_global_key_words();
