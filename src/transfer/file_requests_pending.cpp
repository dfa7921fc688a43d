// Stand-ins for the file request layer until data transfer is built.
#include "transfer/file_requests.h"

int16_t network_settings_ready;
int16_t file_board_type;
int16_t remote_program_active;
int16_t board_version_refresh;
char board_version_text[32];
uint8_t file_board_version_major;
uint8_t file_board_version_minor;
char board_bios_text[128];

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
// PENDING: post 'E' to the file-device mailbox and keep the reply as the BIOS text.
void read_board_bios_string() {}

void reset_file_request_words() {
  network_settings_ready = 0;
  file_board_type = 0;
  remote_program_active = 0;
  board_version_refresh = 0;
  board_version_text[0] = 0;
  file_board_version_major = 0;
  file_board_version_minor = 0;
  board_bios_text[0] = 0;
}
