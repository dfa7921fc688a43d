// Stand-ins for the file request layer until data transfer is built.
#include "transfer/file_requests.h"

int16_t remote_program_active;

// PENDING: read DNC characters from the serial line into the input line.
void poll_dnc_input() {}
// PENDING: check the remote program's file requests.
void check_file_requests() {}
// PENDING: one step of the file request state machine.
void step_file_requests() {}

void reset_file_request_words() {
  remote_program_active = 0;
}
