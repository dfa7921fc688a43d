// The lathe's spindle-load monitor as the supervision tick calls it (CNC
// thread); the tool-load monitor itself is declared in machine_control.h.
#pragma once
#include <cstdint>

// Supervision step 2: the load reading every tick for the displays, and the
// tool-load monitor (monitor_tool_load) while output 65 or 66 is on.
void monitor_spindle_load(int16_t elapsed);
// The spindle drive's load reading in percent and the settle timer.
void read_spindle_load(int16_t elapsed);
