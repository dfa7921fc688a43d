// Work offsets kept in RAM beside the battery-backed table: the G92 row
// (row 106) and the interpreter's copies of the rows. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "offsets/offset_tables.h"

int32_t* get_g92_offset_row();    // the G92 row's axis values (g92_offset)
void sync_work_offset_mirrors();  // rows 0-105 into the interpreter's copy, row 106 into its own copy
