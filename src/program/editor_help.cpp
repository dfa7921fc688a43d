// The editor help window (window row 22, CNC thread): the help text of the
// menu item the editor's menus point at, ten lines at a time under a status
// row, scrolled by the page and cursor keys. The text follows the selection
// while the menus are open; after each scroll it shows in another colour for
// 30 ticks. Its state lives with the menus' (editor_menus.cpp).
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/editor_menus.h"
#include "program/program_memory.h"
#include "program/second_edit.h"
#include "screen/dual_text.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/widget_support.h"

// Where each item's help block starts in the help texts (get_menu_item_text
// from MENU_TEXT_HELP_LINES); ids 28 to 30 are blocks no item shows.
const int16_t editor_help_index[editor_help_index_count] = {
    0,   6,   16,  35,  47,  53,  58,  68,  79,  83,  89,  92,  100, 108, 113, 148,
    156, 224, 230, 273, 309, 331, 338, 362, 372, 401, 412, 424, 468, 486, 527, 528,
};

namespace {

constexpr char help_window_title[] = "EDITOR HELP (PRESS F1 TO NAVIGATE)";
constexpr int16_t help_window_style = 3;
constexpr int16_t help_window_colour = 243;
constexpr int16_t help_status_row = 2;
constexpr int16_t help_top_row = 3;
constexpr int16_t help_rows = 10;
constexpr int16_t help_column = 2;
constexpr int16_t help_status_width = 45;
constexpr int16_t help_line_width = 46;
constexpr int16_t scroll_colour = 7;
constexpr int32_t scroll_colour_ticks = 30;

void scroll_up(int16_t step) {
  help_top_line = int16_t(help_top_line - step);
  if (help_top_line < 0) help_top_line = 0;
  else help_scrolled = -1;
}

void scroll_down(int16_t step) {
  help_top_line = int16_t(help_top_line + step);
  if (help_top_line > help_line_count) help_top_line = help_line_count;
  else help_scrolled = -1;
}

// One row of the window: the text cut and padded to width cells.
void print_help_row(int16_t row, const char* text, int16_t width) {
  char line[2 * (help_line_width + 2) + 4];
  copy_dual_text_bounded(line, text, is_wide_text(text) ? int32_t(sizeof line) : width + 1);
  pad_text_to_width(line, width);
  goto_text_cell(help_column, row);
  put_text(line);
}

}  // namespace

bool editor_help_shown() { return (editor_flags & EDITOR_HELP_SHOWN) != 0; }

void open_editor_help(int16_t set_title) {
  const int16_t id = current_menu_item_id();
  help_top_line = 0;
  help_first_text = int16_t(editor_help_index[id] + MENU_TEXT_HELP_LINES);
  help_line_count = int16_t(editor_help_index[id + 1] - editor_help_index[id] - 1);
  if (set_title) copy_dual_text_bounded(frame_title, get_menu_item_text(id), frame_title_size);
  // Sound form: the topic is kept when the window opens, not each time it
  // follows the selection, so closing gives the topic before the window back.
  if (!editor_help_shown()) help_saved_topic = help_topic;
  editor_flags = int16_t(editor_flags | EDITOR_HELP_SHOWN);
  if (help_topic != HELP_TOPIC_QUICK_CODE_BLOCK)
    help_topic = (editor_flags & MENU_ITEM_SHOWS_LIST) ? HELP_TOPIC_LIST_ITEM_HELP : HELP_TOPIC_ITEM_HELP;
  help_redraw = -1;
}

void close_editor_help() {
  format_program_number(frame_title, int16_t(tail_program));
  help_redraw = -1;
  editor_flags = int16_t(editor_flags & ~EDITOR_HELP_SHOWN);
  help_topic = help_saved_topic;
}

void handle_editor_help_key(int16_t key, int16_t redraw) {
  const bool list_item = (editor_flags & MENU_ITEM_SHOWS_LIST) != 0;
  const int16_t step = list_item ? 1 : int16_t(help_rows - 1);
  bool handled = true;
  switch (key) {
    case 0: break;
    case KLEFT:
    case KUP:
      // With a list shown the arrows belong to the list.
      if (!list_item) scroll_up(1);
      break;
    case KRIGHT:
    case KDOWN:
      if (!list_item) scroll_down(1);
      break;
    case KPUP: scroll_up(step); break;
    case KPDOWN: scroll_down(step); break;
    case KHOME:
      help_top_line = 0;
      help_scrolled = -1;
      break;
    case KEND:
      help_top_line = help_line_count;
      help_scrolled = -1;
      break;
    case KWRITE:
      if (get_menu_bar_redraw()) help_scrolled = -1;
      break;
    default: handled = false; break;
  }
  if (handled || redraw) help_redraw = -1;
}

void draw_editor_help_window(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!w->created)
    create_window(w, help_window_title, help_window_style, help_window_colour, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (help_scrolled) {
    help_colour = scroll_colour;
    help_scrolled = 0;
    help_redraw = -1;
    help_colour_until = now + scroll_colour_ticks;
  } else if (help_colour != 0 && int32_t(uint32_t(now) - uint32_t(help_colour_until)) > 0) {
    // Wrap-safe: the difference of two tick readings. Back to the plain
    // colour once; the window is not drawn again on every pass.
    help_colour = 0;
    help_redraw = -1;
  }
  const bool frame = rec->redraw || !rec->drawn;
  if (!frame && !help_redraw) return;
  const int16_t saved_colour = get_colour();
  const uint8_t background = uint8_t(get_setting(SETTING_BACKGROUND_COLOR));
  set_window_highlight(w, page_frame_colour(), background);
  if (frame) draw_window(w, -1);
  set_background(background);
  set_foreground(uint8_t(help_colour));
  print_help_row(help_status_row, get_popup_depth() > 0 ? get_menu_item_text(MENU_TEXT_HELP_STATUS) : "",
                 help_status_width);
  int16_t row = help_top_row;
  for (int16_t line = help_top_line; row < help_top_row + help_rows && line <= help_line_count; ++line, ++row)
    print_help_row(row, get_menu_item_text(int16_t(help_first_text + line)), help_line_width);
  if (row < help_top_row + help_rows) print_help_row(row++, get_menu_item_text(MENU_TEXT_END_OF_HELP), help_line_width);
  for (; row < help_top_row + help_rows; ++row) print_help_row(row, "", help_line_width);
  help_redraw = 0;
  set_colour(saved_colour);
}
