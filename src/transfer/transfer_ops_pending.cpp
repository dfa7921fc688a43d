// Stand-in for the one operation of SEND and RECV that is not built yet.
#include "transfer/transfer_ops.h"

// PENDING: receive programs into memory from the device manager's list (LIST PROG).
int16_t receive_programs_in_list() { return 0; }
