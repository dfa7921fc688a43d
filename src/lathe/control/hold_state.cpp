// The lathe's hold state: a latch over the executor's state that the
// conversational generators read before they hand a program over. It goes to
// -1 once a feed hold has been entered (or asked for) and to -2 once the run
// stopped on a fault; it stays there until RESET or the next run clears it,
// so a hold that has been let go without either still counts. LATHE; CNC
// thread.
#include "interpreter/block_executor.h"
#include "lathe/control/machine_control.h"

int16_t hold_state = 0;

void latch_hold_state() {
  const int16_t state = execution_state.load();
  if (state == EXEC_ALARM_STOP)
    hold_state = -2;
  else if (state == EXEC_FEED_HOLD || hold_request.load() != 0)
    hold_state = -1;
}

void clear_hold_state() {
  hold_state = 0;
}

void reset_hold_state_words() {
  hold_state = 0;
}

int16_t read_hold_state() {
  latch_hold_state();
  return hold_state;
}
