// Stand-in for the editor's menu bar and help window until they are built.
#include "program/editor_menus.h"

#include <cstring>

#include "screen/dual_text.h"

int16_t editor_flags;
int16_t menu_bar_redraw;
int16_t current_menu;
int16_t current_menu_item;

// PENDING: the menu list and the item list of current_menu, then open_editor_help (0).
void open_menu_bar() {}
// PENDING: close every popup and the help window; request_edit_redraw (1).
void close_editor_menus() {}
// PENDING: true while any popup of the menu bar is open.
bool is_menu_open() { return false; }
// PENDING: move through menus and items, run an item on WRITE; -1 when consumed.
int16_t handle_menu_key(int16_t) { return 0; }
// PENDING: also the remembered item of the menu record.
void make_menu_item_current(int16_t menu, int16_t item) {
  current_menu = menu;
  current_menu_item = item;
}
// PENDING: the help text of the highlighted item in the help window.
void open_editor_help(int16_t) {}
// PENDING: close the help window and put the saved help topic back.
void close_editor_help() {}
// PENDING: scroll and redraw the help window.
void handle_editor_help_key(int16_t, int16_t) {}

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

void reset_editor_menu_words() {
  editor_flags = 0;
  menu_bar_redraw = 0;
  current_menu = 0;
  current_menu_item = 0;
}
