// Stand-ins for the graphics simulation path of the executor until the
// graphics run is built.
#include "interpreter/execution.h"

// PENDING: hand queued blocks on in graphics simulation, one record a pass, plotting moves instead of sending them.
void feed_motion_controller() {}
// PENDING: simulate the run-time word at the read index on the GRAPHICS display (messages instead of outputs).
void simulate_word_block() {}
