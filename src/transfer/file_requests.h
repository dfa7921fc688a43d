// The control's side of the file-device mailbox as the main loop drives it:
// DNC input and the file request steps.
#pragma once
#include <cstdint>

#include "emulator/file_server.h"  // file_server_ready, set by the file-server thread
#include "transfer/rs232.h"           // configure_serial_ports, flush_serial_input after the board answered

extern int16_t remote_program_active;   // a program runs from a remote device file

void poll_dnc_input();              // reads DNC characters into the input line
void check_file_requests();
void step_file_requests();

// Puts this area's RAM words back to their values at program start.
void reset_file_request_words();
