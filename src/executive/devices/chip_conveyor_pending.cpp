// Stand-ins for the chip conveyor and spigot keys until their area is built.
#include "executive/devices/chip_conveyor.h"

// PENDING: refusals, then set_chip_conveyor(command).
void request_chip_conveyor(int16_t) {}
// PENDING: move spigot_new_position by step within 1..SPIGOT POSITIONS.
int16_t step_spigot_position(int16_t) { return 0; }
uint8_t conveyor_command;
int32_t conveyor_direction;
int32_t conveyor_on_deadline;
int32_t conveyor_cycle_deadline;
// PENDING: the conveyor command and its deadlines.
void set_chip_conveyor(int16_t command) { conveyor_command = uint8_t(command < 0 ? -command : command); if (command > 0) conveyor_direction = command; }
// PENDING: restart the conveyor in its direction without the timeout.
void restart_conveyor_direction(int16_t command) { set_chip_conveyor(command); }

void reset_chip_conveyor_words() {
  conveyor_command = 0;
  conveyor_direction = 0;
  conveyor_on_deadline = 0;
  conveyor_cycle_deadline = 0;
}
