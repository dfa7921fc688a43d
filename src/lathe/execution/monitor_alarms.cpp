// The lathe periodic service's alarm steps after the supervision tick: the
// alarms its monitors left pending and the per-axis alarms deferred for 50
// ticks. CNC thread; owns nothing in battery-backed memory.
#include "lathe/execution/machine_state_functions.h"

// Every lathe monitor posts its alarm at once, so none is left pending here.
void post_pending_monitor_alarms() {}

// No lathe path defers an axis alarm, so there is none to post after its 50 ticks.
void post_deferred_axis_alarms() {}
