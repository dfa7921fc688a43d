// Stand-in for the file server's transfer word until it is built.
#include "transfer/serial_transfer.h"

// PENDING: clear the file server's transfer word.
void clear_file_transfer_word() {}
