// Stand-in for the alarm list until the alarm Parts are built.
#include <cstdio>

#include "executive/alarms.h"

int16_t alarm_count;

// PENDING: list the alarm, keep it in the history, stop the cycle, show its text.
void post_alarm(int16_t n) {
  if (n == 0) return;
  std::fprintf(stderr, "zelk4win: alarm %d\n", n);
  if (alarm_count < 100) ++alarm_count;
}
