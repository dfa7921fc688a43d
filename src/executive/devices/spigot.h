// Programmable coolant spigot as the machine core sees it. CNC thread.
#pragma once

#include <cstdint>

// RESET stops the spigot sequence.
void stop_coolant_spigot();
// The spigot's present position (1..SPIGOT POSITIONS), 0 when unknown.
int16_t current_spigot_position();
// One step of the spigot statistics and the spigot's debug text (diagnostics and debug pages).
void show_spigot_diagnostics();
