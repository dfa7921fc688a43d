// The file server's transfer word as RESET clears it. CNC thread.
#include "transfer/serial_transfer.h"

// The emulated file server keeps no transfer word apart from its file slots,
// which RESET has closed just before (close_all_file_slots).
void clear_file_transfer_word() {}
