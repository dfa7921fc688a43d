// The editor's pull-down menus and prompts, and the small text helpers they
// share with the rest of the control. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Pads a dual text in place with blanks up to width characters (cells for a
// 16-bit text) and ends it; a longer text is left as it is; a 16-bit text
// with a negative width becomes the empty 16-bit text. Returns the new length.
int16_t pad_text_to_width(char* text, int16_t width);
