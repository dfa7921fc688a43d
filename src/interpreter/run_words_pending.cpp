// Stand-ins for the run-time word blocks until they are built.
#include "interpreter/run_words.h"

// PENDING: the run-time code table (program stop and end, optional stop, outputs, pallets, conveyor, macro stop and alarm).
void execute_m_block(int16_t) {}
// PENDING: the tool-clamp check, then controller command 10 with the speed and the spindle interlock.
void execute_spindle_speed_block() {}
