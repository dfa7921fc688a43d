// Display services for numbers: the input line read as a number, the
// duration text and the axis letters. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"

// Letters of axes 0..9 (the LATHE's tenth axis is S).
inline constexpr const char* axis_letters = is_mill ? "XYZABCUVWT" : "XYZABCUVWS";

// The input line as an unsigned decimal number: -1 for more than 5
// characters, a non-digit or a value above 32767; 0 for an empty line.
int16_t get_input_line_number();
// Writes "h:mm:ss" of ticks into out (at least 16 bytes).
void format_duration_hms(int32_t ticks, char* out);
