// Door hold, door refusals and the door lock output: the refusal of machine
// actions while the enclosure door is open, the end of a door hold once the
// door is closed again, and the door lock (output 23) with its delayed
// unlock. Runs on the CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t door_hold_active;      // -1 while the machine is held because the door opened
extern int16_t door_lock_state;       // 0 not yet driven, 1 unlocked, 2 locked, 3 unlock pending
extern int32_t door_unlock_deadline;  // tick_count past which a pending unlock takes effect

// --- refusals ---
// -1 when the open door refuses the action (its message was shown), 0 when the door allows it.
int16_t refuse_if_door_open();
// The cycle permission (class 6); when it is 0 the door's message was shown.
int16_t check_cycle_door_permission();
// -1 when a manual machine action may start; else shows its reason and returns 0.
int16_t check_manual_action_allowed();

// --- door hold ---
// The read-ahead's check while a door hold is pending: ends it once the door allows.
void check_door_hold();
// Ends the door hold, or keeps it while the configuration or a single-block stop asks.
void end_door_hold();

// --- door lock ---
// Drives output 23 for event 1 (keep unlocked), 2 (unlock) or 3 (lock); an
// unlock asked while locked takes effect 50 ticks later.
void drive_door_lock_output(int16_t event);

// Puts this area's RAM words back to their values at program start.
void reset_door_hold_words();
