// The lathe's high-pressure coolant: its on flag and step word (output 27
// runs its pump). An alarm clears both and stops the pump when HPC ENABLE
// is set (post_alarm). CNC thread; nothing in battery-backed memory.
// Common code reaches these words only under `if constexpr (is_lathe)`; they
// are defined in the LATHE build alone.
#pragma once
#include <cstdint>

extern int16_t hpc_on;     // -1 while the high-pressure coolant is on, else 0
extern int16_t hpc_state;  // its step word, 0 at rest
inline constexpr int16_t HPC_STEP_STOP = 20;  // the step that switches the pump off

// Puts this area's RAM words back to their values at program start.
void reset_high_pressure_coolant_words();
