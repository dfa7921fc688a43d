// The trace line of a motion record: one text line per move the control
// sends, for the headless run's motion trace and its tests. It names the
// record's program block (program number, the block's line in its program
// counting the program's first block as 1, its N number), the kind of move,
// each moving axis's target in machine and in work coordinates, an arc's
// centre, radius and direction, the feed word and the F it stands for, and
// the tool in the spindle. Values are printed exactly from their integers in
// program units (4 decimals inch, 3 metric and degrees). Runs on the thread
// that writes the trace.
#pragma once
#include <cstdint>

struct motion_block_rec;

// Writes the line of record r, the number-th of the trace, into out (size
// bytes, zero-ended): start holds each axis's position before the move
// (machine side, for an arc's centre), offsets the work offset in effect per
// axis (work = machine + offset). The length, or -1 when r is not a motion record.
int16_t format_motion_trace(char* out, int16_t size, const motion_block_rec& r, int32_t number,
                            const int32_t* start, const int32_t* offsets, int16_t tool);
