// Trace records of the text screen dump: each text the screen draws while a
// dump runs is sent over the RS-232 port with its colours, font and place.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// Five lines: "<" and the colours, the font name, height, y and x in
// hexadecimal, the text as hexadecimal bytes (a 16-bit text as its
// characters' bytes, high byte first), ">". An empty text sends nothing.
void send_text_trace(uint8_t set_colour, uint8_t clear_colour, const char* font_name, int16_t height, int16_t y,
                     int16_t x, const char* text);
// The same for one character, its code as four hexadecimal digits.
void send_char_trace(uint8_t set_colour, uint8_t clear_colour, const char* font_name, int16_t height, int16_t y,
                     int16_t x, uint16_t code);
// "Box ID = %d\n\r" with the page id, for every window the screen pass draws during a dump.
void send_box_id_trace(int16_t page_id);
