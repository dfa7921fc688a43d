// The pocket milling cycle G150 as the block checks see it. Runs on the CNC thread.
#pragma once

// The pocket cycle's initial Z from the block (a G150 block with no repeats left).
void set_pocket_initial_z();
