// The boot-info record of the software updater, as the program loader reads
// it. CNC thread.
#pragma once
#include <cstdint>

// 2 while a software update loads its data (programs are then overwritten
// without asking and macro locks do not apply).
int16_t get_update_load_state();
