// Transfer frame and destinations: every text the control sends out (tables,
// programs, histories) goes line by line to a destination, 0 the open disk
// file or 1 RS-232, framed by '%' lines and end-of-block sequences. Runs on
// the CNC thread.
#pragma once
#include <cstdint>

// Sends the text and the RS-232 end-of-block sequence; -1 when it failed.
int16_t write_line_rs232(const char* text);
