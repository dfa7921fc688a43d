// Stand-in for the RS-232 line writer until the transfers are built.
#include "transfer/transfer_frame.h"

// PENDING: send the text with send_text_rs232, then the end-of-block sequence
// of setting 25; -1 when a character could not be sent or RESET aborted.
int16_t write_line_rs232(const char*) { return -1; }
