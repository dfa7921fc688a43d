// Stand-in for the coolant spigot until it is built.
#include "executive/devices/spigot.h"

// PENDING: stop the spigot step machine and its outputs.
void stop_coolant_spigot() {}
// PENDING: the position the spigot sequence last reached.
int16_t current_spigot_position() { return 0; }

// PENDING: one step of compute_spigot_statistics, then print_spigot_diagnostics.
void show_spigot_diagnostics() {}
