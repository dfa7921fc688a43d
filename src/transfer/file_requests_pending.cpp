// Stand-ins for the file request layer until data transfer is built.
#include "transfer/file_requests.h"

int16_t network_settings_ready;
int16_t file_board_type;
int16_t remote_program_active;
int16_t board_version_refresh;

// PENDING: read DNC characters from the serial line into the input line.
void poll_dnc_input() {}
// PENDING: take the file server's network settings reply.
void read_network_settings_reply() {}
// PENDING: check the remote program's file requests.
void check_file_requests() {}
// PENDING: one step of the file request state machine.
void step_file_requests() {}
// PENDING: build the board version text from the boot-info record.
void format_board_version() {}
// PENDING: set up the serial ports from the settings.
void configure_serial_ports() {}
// PENDING: drop bytes waiting on the serial lines.
void flush_serial_input() {}

void reset_file_request_words() {
  network_settings_ready = 0;
  file_board_type = 0;
  remote_program_active = 0;
  board_version_refresh = 0;
}
