// Stand-in for the minimum-oil lubrication until its area is built.
#include "executive/devices/nuv.h"

// PENDING: nuv_override 3 becomes 0, nuv_command := 2 with the re-issue flag.
void reset_nuv_state() {}
// PENDING: clear the NUV restart record.
void clear_nuv_restart_record() {}
// PENDING: start the NUV power-up purge.
void start_nuv_powerup_purge() {}
// PENDING: second-bank input 6 (types 1, 2) or 19 (type 3), else 0.
int16_t read_nuv_input() { return 0; }
