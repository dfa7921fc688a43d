// Travel limits, limit switches and machine inhibits as the machine core
// sees them. CNC thread.
#pragma once
#include <cstdint>

// Supervision step: axes against their travel limits.
void run_travel_limit_step();
// The travel-limit tables in counts and in axis units, from the parameters.
void rebuild_travel_limit_tables();
