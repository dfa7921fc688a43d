// The LATHE's lubrication pressure monitor: the way-lube switch, the
// secondary spindle's lube circuit and the oil-pressure check of the
// way-lube pump, run from the common lube monitor's pressure-switch step.
// CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// --- state (ticks, except the two oil-pressure counts, which count calls) ---
extern int32_t lathe_way_lube_on_time, lathe_way_lube_off_time;  // the way-lube switch low / good
extern int32_t ss_lube_on_time, ss_lube_off_time;                // the secondary spindle's switch low / good
extern int32_t oil_pump_run_count;      // calls the way-lube pump (output 7) has run
extern int32_t oil_low_pressure_count;  // calls input 13 read low while it ran
extern int16_t lathe_lube_status;       // the monitor's last status, for the status bar

// One pass, elapsed ticks since the last: 0; -1 alarm 121 posted or -2 a
// way-lube warning (air pressure good); lowered by 20 when alarm 924 was
// posted, by 10 for a secondary-spindle warning. Alarm 923 changes nothing.
int16_t run_lathe_lube_monitor(int32_t elapsed);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_lube_monitor_words();
