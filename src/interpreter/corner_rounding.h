// G01 chamfer and corner rounding as the modal motion step calls it: every
// G01, G02 and G03 move goes through handle_corner_words, which queues it
// (or, with ",C" or ",R", holds it back until the next move gives the
// corner). Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t corner_pending_plane;  // plane (17 18 19) of a move held back for its corner, 0 none

// Queues the block's move: direction 0 G01, -1 G02, 1 G03. 0, or a negative
// alarm number after its alarm block was queued.
int16_t handle_corner_words(int16_t direction);

// Puts this area's RAM words back to their values at program start.
void reset_corner_rounding_words();
