// Stand-in for the editor menu helpers until the program editor is built.
#include "program/editor_menus.h"

#include <cstring>

#include "screen/dual_text.h"

// PENDING: the editor's own pad_text_to_width; this body pads with blanks to width cells.
int16_t pad_text_to_width(char* text, int16_t width) {
  if (uint8_t(text[0]) >= 128) {
    if (get_text_unit(text, 0) != wide_text_mark) return int16_t(std::strlen(text));
    if (width < 0) {
      set_text_unit(text, 1, 0);
      return 0;
    }
    int32_t len = get_wide_text_length(text);
    int32_t cells = get_text_cells(text);
    size_t end = size_t(len) + 1;
    for (; cells < width; ++cells) set_text_unit(text, end++, u' ');
    set_text_unit(text, end, 0);
    return int16_t(end - 1);
  }
  int32_t len = int32_t(std::strlen(text));
  while (len < width) text[len++] = ' ';
  text[len] = 0;
  return int16_t(len);
}
