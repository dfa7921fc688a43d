// Stand-in for the program-restart repositioning of the read-ahead until the
// restart is built.
#include "interpreter/read_ahead.h"

// PENDING: bring spindle, tool, axes, coolant and outputs to where the program
// would be at the restart block (waits for room for 42 or 68 records), then
// restart_mode -1.
int16_t position_for_restart() {
  restart_mode = -1;
  return READ_INTERPRET;
}
