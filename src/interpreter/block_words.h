// Checks of the words of every block that the modal motion interpretation
// owns and the parser runs: the arc form, the cycle's Z mode, the pocket's
// initial Z and the agreement of H with the tool. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t arc_by_radius;  // -1 the block's arc is given by R, 0 by I J K

// Run on every block outside macro-call mode; -1 when H and the tool disagree
// (setting 15), else 0.
int16_t check_block_words();

// Puts this area's RAM words back to their values at program start.
void reset_block_word_check_words();
