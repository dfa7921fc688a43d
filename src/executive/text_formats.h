// Texts the pages share: the time texts of the timers, the program number
// line, padded copies of label texts and the bit characters of the digital
// spindle drive. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// "hhhh:mm:ss" of ticks (hours right-aligned in 4 cells), or "hhhhhhh:mm" above 9999 hours.
char* format_ticks_hms(char* buffer, uint32_t ticks);
// Program p as "O00123" on the last text row.
void show_program_number(int32_t p);
// Copies a text into a field of width cells padded with blanks; returns its length.
int16_t copy_padded_text(char* destination, const char* source, int16_t width);
char drive_status_bit_char(int16_t bit);   // '1', '0', or '*' without the digital spindle drive
char drive_command_bit_char(int16_t bit);
