// Stand-in for the DPRNT output until it is built.
#include "interpreter/dprnt.h"

// PENDING: format the statement's text and variables and send them with the end-of-block sequence.
int16_t output_dprnt(const uint8_t*, int32_t) { return 0; }
// PENDING: read the (hh:mm) comment of the block and queue the sleep block (324 when it is not a time).
void queue_sleep_block() {}
// PENDING: check the door, switch the displays off and hand the sleep time to the controller.
void start_sleep_mode() {}
