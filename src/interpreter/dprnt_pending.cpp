// Stand-in for G47 engraving until it is built.
#include "interpreter/dprnt.h"

// PENDING: build the engraving text of P or the block's comment and call O09876 with the scaling codes enabled.
int16_t run_engraving() { return 0; }
