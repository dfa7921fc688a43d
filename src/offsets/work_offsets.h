// Work offsets kept in RAM beside the battery-backed table: the G92 row
// (row 106) and the mirror rows that follow the stored rows. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

int32_t* get_g92_offset_row();    // the G92 row's axis values, or null while it is not kept
void sync_work_offset_mirrors();  // rows 0-105 into their mirror rows, row 106 into its own copy

#include "executive/bbu_layout.h"

// The work offset rows of X Y Z A B, in battery-backed memory: row 0 the G52
// shift (and G92), rows 1-6 G54-G59, rows 7-105 G154 P1-P99 (rows 7-26 also
// G110-G129). Read and written in place; writers renew the offsets check word.
inline int32_t (*const work_offset_table)[5] = reinterpret_cast<int32_t (*)[5]>(bbu_array<int32_t>(bbu::work_offsets));
inline constexpr int16_t work_offset_row_count = 106;
