// Stand-in for the lubrication monitor until its area is built.
#include "executive/devices/lube_monitor.h"

// PENDING: clear the three warning words of the lubrication monitor.
void clear_lube_warnings(int16_t) {}
// PENDING: the spindle lubrication schedule.
void run_spindle_lube_schedule(int16_t) {}
// PENDING: the axis way lubrication.
void run_axis_way_lube(int16_t) {}
// PENDING: the lubrication monitor step.
void run_lube_monitor(int16_t) {}
// PENDING: reset the lubrication monitor.
void reset_lube_monitor() {}
// PENDING: -2 by the pressure switch or the way-lube and spindle-lube warnings.
int16_t get_lube_warning() { return 0; }

// PENDING: the lubrication monitor advances these as the axes travel, the spindle turns and the pumps run.
int32_t lubrication_counters[lubrication_counter_count];

void reset_lube_monitor_words() {
  for (auto& c : lubrication_counters) c = 0;
}
