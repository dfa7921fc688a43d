// Alarms: the active alarm list (at most 100, no duplicates) and the alarm
// history ring in battery-backed memory. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t alarm_count;  // entries of alarm_list in use, 0..100

// Posts alarm n: lists it (no duplicates), keeps it in the history and stops
// what is running. Alarm 0 is ignored.
void post_alarm(int16_t n);
