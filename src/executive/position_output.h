// Run-time support of G92, G102 and the internal offset-row codes: the
// executing block's axis values into row 0 or the G92 row of the work
// offsets, and the programmed position of the named axes out of the RS-232
// port. Called by the block executor's run-time G words on the CNC thread.
#pragma once

void store_common_offset_row();  // G92 and code 152: named axes of the executing block into row 0
void move_common_offset_row();   // code 192: named axes into the G92 row, their row 0 entries cleared
void send_axis_positions();      // G102: the positions of the named X..B as program text, then end of block
