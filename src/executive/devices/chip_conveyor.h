// Chip conveyor and the coolant spigot's position keys. The conveyor runs by
// a command byte the controller side carries out; the control switches it
// from the keys, from a program's M-codes and from reset, and the periodic
// service runs its cycle (on for CONVEYOR ON-TIME, off until CONVEYOR CYCLE).
// CNC thread. The spigot's commanded position is in the battery-backed spigot
// record (bbu_layout.h).
#pragma once
#include <cstdint>

// --- state ---
extern uint8_t conveyor_command;         // for the controller side: 1 forward, 2 reverse, 3 stop
extern int32_t conveyor_direction;       // last running direction: 1, 2; 3 after a stop
extern int32_t conveyor_on_deadline;     // tick the on-time ends
extern int32_t conveyor_cycle_deadline;  // tick the next cycle starts
// Tick CONVEYOR TIMEOUT after the last key, conveyor command or cycle stop.
// Kept: nothing acts when it passes.
extern int32_t conveyor_timeout_deadline;

// --- commands ---
// 1 forward, 2 reverse, 3 stop, -3 stop at the end of the on-time (direction and deadlines kept).
// Without the conveyor: "CNVEYR DISABLED", and alarm 329 while a program runs.
void set_chip_conveyor(int16_t command);
// A new cycle in that direction: set_chip_conveyor without the timeout restart.
void restart_conveyor_direction(int16_t command);
// The conveyor keys: 1 forward, 2 reverse, 3 stop; refused while the door refuses it.
void request_chip_conveyor(int16_t command);
// conveyor_timeout_deadline := now + CONVEYOR TIMEOUT minutes.
void restart_conveyor_timer();
// With COOLANT SPIGOT: moves the spigot's commanded position by step, within 1..SPIGOT POSITIONS; 0.
int16_t step_spigot_position(int16_t step);

// Puts this area's RAM words back to their values at program start.
void reset_chip_conveyor_words();
