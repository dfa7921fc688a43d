// Stand-in for the pocket milling cycle until it is built.
#include "interpreter/pocket_cycle.h"

// PENDING: remember the Z of the block as the pocket's initial plane.
void set_pocket_initial_z() {}
