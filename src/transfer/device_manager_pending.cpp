// Stand-ins for the device manager until it is built.
#include "transfer/device_manager.h"

// PENDING: reset the device manager and its lists.
void reset_device_lists() {}
// PENDING: the device selected in the device manager.
int16_t get_device_manager_device() { return 0; }
// PENDING: write the programs of the device manager's selection buffer
// between the program file's '%' lines (and the offsets under setting 156).
int16_t write_selection_programs(int16_t) { return -1; }
