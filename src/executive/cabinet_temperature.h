// Cabinet temperature log: every 15 minutes while the electronics cabinet is
// warmer than 120 F, the date, time, temperature, four fuse words of the
// motion controller and the DC bus voltage go into a ring of 128 entries in
// battery-backed memory (cabinet_temperature_log in bbu_layout.h). The history
// is written out after the alarm history. CNC thread.
#pragma once
#include <cstdint>

// --- state ---
extern int32_t cabinet_log_deadline;  // tick the next reading is due; 0 none scheduled

// One logging step; every supervision scan.
void log_cabinet_temperature();
// Writes the history through the destination's line writer (0 disk, 1 RS-232); 0, or -1 when a line failed.
int16_t send_cabinet_temperature_history(int16_t destination);

// Puts this area's RAM words back to their values at program start.
void reset_cabinet_temperature_words();
