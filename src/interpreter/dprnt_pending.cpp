// Stand-in for the DPRNT output until it is built.
#include "interpreter/dprnt.h"

// PENDING: format the statement's text and variables and send them with the end-of-block sequence.
int16_t output_dprnt(const uint8_t*, int32_t) { return 0; }
