// Stand-ins for the skip and probe moves until they are built.
#include "interpreter/skip_moves.h"

// PENDING: the sync marker and the skip move to the block's X Y Z A B at F (G31).
void queue_skip_move() {}
// PENDING: the tool diameter measurement moves of G35.
void queue_diameter_probe() {}
// PENDING: the work offset measurement moves of G36 and G136.
void queue_probe_move(int16_t) {}
// PENDING: the tool length measurement move of G37.
void queue_tool_length_probe() {}
