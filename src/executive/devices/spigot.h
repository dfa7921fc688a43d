// Programmable coolant spigot as the machine core sees it. CNC thread.
#pragma once

// RESET stops the spigot sequence.
void stop_coolant_spigot();
