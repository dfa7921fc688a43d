// The pocket milling cycle G150 as the block checks see it. Runs on the CNC thread.
#pragma once
#include <cstdint>

// The pocket cycle's initial Z from the block (a G150 block with no repeats left).
void set_pocket_initial_z();
// One pass of G150 (the pocket of the subprogram P); 0 when done, -1 to be called again, or an alarm number.
int16_t run_pocket_cycle();
