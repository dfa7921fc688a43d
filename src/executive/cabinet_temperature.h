// Cabinet temperature log. CNC thread.
#pragma once
#include <cstdint>

// Supervision step of the cabinet temperature log.
void run_cabinet_temp_log_step();
// Writes the cabinet temperature history through the destination's line writer; 0 or -1.
int16_t send_cabinet_temperature_history(int16_t destination);
