// Lathe machine-state functions (subsystem 13) that the lathe periodic service
// runs: the pending monitor and axis alarms and the operator alert. CNC
// thread.
#pragma once
#include <cstdint>

// Posts the alarms the supervision monitors left pending (none: each lathe
// monitor posts its own at once).
void post_pending_monitor_alarms();
// Posts the per-axis alarms deferred for 50 ticks (none: no lathe path defers one).
void post_deferred_axis_alarms();
// The operator alert (beep_request): the keypad signal while it is negative,
// its end 250 ticks after the operator wait, then the turret status step.
void service_alert_state();
// The spindle in use (active_spindle_main, lathe/interpreter/graphics_sim.h):
// 1 the main spindle, 0 the secondary spindle.
void set_active_spindle(int16_t spindle);
