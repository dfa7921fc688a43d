// Status bar and message line: the control's one-line channel to the
// operator. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Puts a text (8-bit or 16-bit dual text) on the message line; with draw_now
// non-zero the status fields are drawn at once.
void show_message(const char* text, int16_t draw_now);
