// Stand-in for the machine-state queries until they are built.
#include "interpreter/machine_queries.h"

// PENDING: test the tool-changer step, the queue indices, the manual motion
// flags and the controller mailbox.
int16_t is_machine_busy() { return 0; }
