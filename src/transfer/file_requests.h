// The control's side of the file-device mailbox as the main loop drives it:
// DNC input, the network settings reply, the file request steps and the
// board version text.
#pragma once
#include <cstdint>

#include "emulator/file_server.h"  // file_server_ready, set by the file-server thread
#include "transfer/rs232.h"           // configure_serial_ports, flush_serial_input after the board answered

extern int16_t network_settings_ready;  // the network settings reply has been read
extern int16_t file_board_type;         // board type the file server reports
extern int16_t remote_program_active;   // a program runs from a remote device file
extern int16_t board_version_refresh;   // the board version text must be rebuilt
extern char board_version_text[32];     // "FV " with type, major and minor version; empty until built
extern uint8_t file_board_version_major;  // the file-server board's firmware version
extern uint8_t file_board_version_minor;
extern char board_bios_text[128];       // the board's BIOS text, empty until fetched

void poll_dnc_input();              // reads DNC characters into the input line
void read_network_settings_reply();
void check_file_requests();
void step_file_requests();
void format_board_version();
// Asks the board for its BIOS text (command 'E') and keeps it in board_bios_text.
void read_board_bios_string();

// Puts this area's RAM words back to their values at program start.
void reset_file_request_words();
