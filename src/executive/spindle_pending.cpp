// Stand-in for the tool changer's power-up position check until the changer
// steps it queues (shuttle cycle, tool-number block) answer on the emulated machine.
#include "executive/spindle.h"

// PENDING: with DISABLE TOOL CHANGR nothing; else the changer's shuttle cycle unless it is home,
// the tool-number check (tool 1 when input 5 and input 3 show it), the side-mount arm checks
// (alarms 622, 928) and the carousel changers' door step and alarms 266 and 299.
int16_t check_tool_changer_power_up() { return 0; }
