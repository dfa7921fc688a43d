// Display services for numbers: the input line read as a number and the
// duration text. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// The input line as an unsigned decimal number: -1 for more than 5
// characters, a non-digit or a value above 32767; 0 for an empty line.
int16_t get_input_line_number();
// Writes "h:mm:ss" of ticks into out (at least 16 bytes).
void format_duration_hms(int32_t ticks, char* out);
