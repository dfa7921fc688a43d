// Manual machine-function keys: the keypad keys that act on the machine
// itself (Cycle Start, power up or tool-changer recovery, coolant, air blast,
// tool release, the tool-changer keys, spindle orient, forward, reverse and
// stop, and the four run switches), and the rotary index action of the global
// keys. Each key refuses with a message-line text or an alarm when the machine
// is not in a state for it. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t optional_stop_word;    // -1 while OPTION STOP is on
extern int16_t block_delete_word;     // -1 while BLOCK DELETE is on
extern int16_t manual_spindle_speed;  // rpm, the S value typed for the spindle keys
extern int16_t restart_word;          // -4 after POWER UP/RESTART from the key
extern int32_t rotary_machine_position[2];  // A and B machine positions of the rotary index, axis units

// --- key step ---
// Acts on current_key once per main-loop pass and consumes it (sets it to 0),
// except a refused spindle speed, which leaves the key; 0.
int16_t handle_machine_keys();

// A speed typed before a spindle direction key (S optional) becomes the
// manual spindle speed and the line is cleared; a decimal point, a bad
// number or one beyond the speed word is refused with a message (false).
// An empty line changes nothing (true).
bool take_typed_spindle_speed();
// KSCW drives the spindle forward, any other key reverse: outputs and spindle_direction.
void drive_spindle_direction(int16_t key);

// --- the rotary index of the global keys ---
int16_t pallet_rotate_configured();  // ROTARY AXIS INCRMNT (parameter 222), 0 none
void rotary_index_action();          // one index step of A by ROTARY AXIS INCRMNT

// Puts this area's RAM words back to their values at program start.
void reset_machine_key_words();
