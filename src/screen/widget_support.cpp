// Colour keeping, font cell size and bounded dual-text copies for the
// widgets. Runs on the CNC thread.
#include "screen/widget_support.h"

#include <cstring>

#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"

// Saves and puts back the driver's colour bytes, reports the current font's cell size, and cuts,
// widens or builds texts of 8-bit or 16-bit characters. A 16-bit text holds its mark in unit 0,
// its characters from unit 1 and a 0 word at the end, and the text functions here keep to that
// layout. Without a driver, save_colours returns zeros and restore_colours does nothing.
saved_colours save_colours() {
  const graphics_driver_rec* d = current_graphics_driver;
  if (!d) return {};
  return {d->foreground, d->background, d->drawing_colour};
}

void restore_colours(saved_colours colours) {
  graphics_driver_rec* d = current_graphics_driver;
  if (!d) return;
  d->foreground = colours.foreground;
  d->background = colours.background;
  d->drawing_colour = colours.drawing;
}

int16_t font_cell_width() {
  const font_select_rec* f = select_font(nullptr);
  return f && f->width > 0 ? int16_t(f->width) : 8;
}

int16_t font_height() {
  const font_select_rec* f = select_font(nullptr);
  return f && f->height > 0 ? int16_t(f->height) : 14;
}

void copy_dual_text_bounded(char* dst, const char* src, int32_t size) {
  if (size <= 0) return;
  std::memset(dst, 0, size_t(size));
  if (!src) return;
  if (is_wide_text(src)) {
    int32_t room = (size - 4) / 2;  // characters after the mark, before the 0 word
    if (room < 0) return;
    int32_t n = get_wide_text_length(src);
    if (n > room) n = room;
    // Unit 0 is the mark, so n characters fill units 0 to n and the end word goes to n + 1: a size
    // of 10 has room for 3 characters.
    for (int32_t i = 0; i <= n; ++i) set_text_unit(dst, size_t(i), get_text_unit(src, size_t(i)));
    set_text_unit(dst, size_t(n + 1), 0);
  } else {
    int32_t n = int32_t(strnlen(src, size_t(size - 1)));
    // At most size - 1 bytes are copied, so the memset above supplies the ending 0.
    std::memcpy(dst, src, size_t(n));
  }
}

int32_t wide_units_of(const char* text, char16_t* units, int32_t room) {
  if (!text || room <= 0) return 0;
  int32_t n = 0;
  if (is_wide_text(text)) {
    int32_t length = get_wide_text_length(text);
    for (; n < length && n < room - 1; ++n) units[n] = get_text_unit(text, size_t(n + 1));
  } else {
    for (; text[n] && n < room - 1; ++n) units[n] = char16_t(int16_t(int8_t(text[n])));  // sign-extended as widen_text does
  }
  units[n] = 0;
  return n;
}

void make_wide_text(char* out, const char16_t* units, int32_t count) {
  set_text_unit(out, 0, wide_text_mark);
  for (int32_t i = 0; i < count; ++i) set_text_unit(out, size_t(i + 1), units[i]);
  set_text_unit(out, size_t(count + 1), 0);
}
