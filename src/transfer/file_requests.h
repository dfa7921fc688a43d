// The control's side of the file-device mailbox as the main loop drives it:
// DNC input, the network settings reply, the file request steps and the
// board version text.
#pragma once
#include <cstdint>

#include "emulator/file_server.h"  // file_server_ready, set by the file-server thread

extern int16_t network_settings_ready;  // the network settings reply has been read
extern int16_t file_board_type;         // board type the file server reports
extern int16_t remote_program_active;   // a program runs from a remote device file
extern int16_t board_version_refresh;   // the board version text must be rebuilt

void poll_dnc_input();              // reads DNC characters into the input line
void read_network_settings_reply();
void check_file_requests();
void step_file_requests();
void format_board_version();
void configure_serial_ports();
void flush_serial_input();

// Puts this area's RAM words back to their values at program start.
void reset_file_request_words();
