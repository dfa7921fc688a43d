// Stand-ins for the G92 and G102 services until the peripheral functions are built.
#include "executive/position_output.h"

// PENDING: for each of X..B named in the executing block, row 0 of the work offsets takes its target; check word renewed.
void store_common_offset_row() {}
// PENDING: for each of X..B named, row 0 := 0 and the G92 row takes its target; check word renewed.
void move_common_offset_row() {}
// PENDING: each named X..B as an address word of its target register plus its work offset, then the EOB pattern.
void send_axis_positions() {}
