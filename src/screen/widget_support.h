// Small helpers shared by the widgets: keeping and restoring the driver's
// colours around a drawing, the current font's cell size, and bounded
// copies of dual texts. Runs on the CNC thread; holds no state.
#pragma once
#include <cstdint>

// The driver's foreground, background and drawing colour bytes.
struct saved_colours {
  uint8_t foreground;
  uint8_t background;
  uint8_t drawing;
};
saved_colours save_colours();
void restore_colours(saved_colours colours);

int16_t font_cell_width();  // current font's cell width; 8 while no font is installed
int16_t font_height();      // current font's height; 14 while no font is installed

// Copies a dual text into a buffer of `size` bytes, cut to fit and always
// ended (a 16-bit text keeps its mark and ends with a 0 word).
void copy_dual_text_bounded(char* dst, const char* src, int32_t size);
// The text's characters as 16-bit units (at most `room` - 1); returns their count.
int32_t wide_units_of(const char* text, char16_t* units, int32_t room);
// Builds a 16-bit text (mark, `count` units, 0 word) in out (2 count + 4 bytes).
void make_wide_text(char* out, const char16_t* units, int32_t count);
