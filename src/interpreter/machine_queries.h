// Machine-state queries of the interpreter: whether the machine is busy with
// queued or commanded motion. Runs on the CNC thread.
#pragma once
#include <cstdint>

// -1 while the machine is busy (a tool-changer step, a record taken since the
// last pass, manual motion, queued or commanded blocks), else 0.
int16_t is_machine_busy();
