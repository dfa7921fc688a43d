// Stand-in for the cabinet temperature log until it is built.
#include "executive/cabinet_temperature.h"

// PENDING: record the cabinet temperature once an interval.
void run_cabinet_temp_log_step() {}
// PENDING: the cabinet temperature history text after the alarm history.
int16_t send_cabinet_temperature_history(int16_t) { return 0; }
