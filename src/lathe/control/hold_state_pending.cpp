// Placeholder of the lathe's hold state until its program execution keeps
// the word itself: the executor's state tells a feed hold and a stop by an
// alarm apart from free running. LATHE; CNC thread.
#include "interpreter/block_executor.h"
#include "lathe/control/machine_control.h"

int16_t read_hold_state() {
  // PENDING: hold_state of the lathe program execution.
  const int16_t state = execution_state.load();
  if (state == EXEC_FEED_HOLD || hold_request.load() != 0) return -1;
  if (state == EXEC_ALARM_STOP) return -2;
  return 0;
}
