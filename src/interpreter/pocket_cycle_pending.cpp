// Stand-in for the pocket milling cycle until it is built.
#include "interpreter/pocket_cycle.h"

// PENDING: remember the Z of the block as the pocket's initial plane.
void set_pocket_initial_z() {}
// PENDING: read the pocket outline from subprogram P and mill it in passes of Q and Z.
int16_t run_pocket_cycle() { return 0; }
