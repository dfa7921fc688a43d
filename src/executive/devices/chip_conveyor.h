// Chip conveyor and coolant spigot position keys. Runs on the CNC thread.
#pragma once
#include <cstdint>

// The conveyor keys: 1 forward, 2 reverse, 3 stop ("CNVEYR DISABLED" without the conveyor).
void request_chip_conveyor(int16_t command);
// With COOLANT SPIGOT: moves the spigot's commanded position by step, within 1..SPIGOT POSITIONS; 0.
int16_t step_spigot_position(int16_t step);
extern uint8_t conveyor_command;       // for the controller side: 1 forward, 2 reverse, 3 stop
extern int32_t conveyor_direction;     // last running direction: 1, 2; 3 after a stop
extern int32_t conveyor_on_deadline;   // tick the on-time ends
extern int32_t conveyor_cycle_deadline;  // tick the next cycle starts
void set_chip_conveyor(int16_t command); // 1 forward, 2 reverse, 3 stop, -3 end of the on-time
void restart_conveyor_direction(int16_t command);  // a new cycle in that direction

// Puts this area's RAM words back to their values at program start.
void reset_chip_conveyor_words();
