// The control's two serial ports on the host: port 2 (RS-232 transfers,
// --serial) and port 1 (the auxiliary channel, --aux-serial), each a tty
// device or a pseudo-terminal, or nothing attached. Opened on the UI thread
// before the CNC thread starts and closed after it ended; in between only the
// CNC thread's serial hooks (hw_hooks.cpp) use them.
#pragma once
#include <cstdint>

#include "emulator/platform/platform.h"

// --- state (host: kept across a restart of the CNC thread) ---
extern platform::serial_line serial_port_lines[3];  // [1] auxiliary, [2] RS-232; [0] unused
extern platform::serial_line_mode serial_port_modes[3];  // the mode the port's record asked for
extern bool serial_port_raw[3];                      // raw 8N1 without flow control (XMODEM)

// Opens the lines the options name; a pseudo-terminal's name is printed as
// "zelk4win: serial port 2 on NAME". False (after a message) when one fails.
bool open_serial_ports();
void close_serial_ports();
// Opens one port's line ("pty" or a tty path); for tests and the start-up.
bool attach_serial_port(int16_t port, const char* what);
bool serial_port_attached(int16_t port);
// Applies the port's mode, or raw 8N1 without flow control while raw is on.
void apply_serial_port_mode(int16_t port);
