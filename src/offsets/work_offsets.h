// Work offsets kept in RAM beside the battery-backed table: the G92 row
// (row 106) and the mirror rows that follow the stored rows. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

int32_t* get_g92_offset_row();    // the G92 row's axis values, or null while it is not kept
void sync_work_offset_mirrors();  // rows 0-105 into their mirror rows, row 106 into its own copy
