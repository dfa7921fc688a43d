// The HELP tab's texts: the G-code, M-code and features lists and the topics
// of the help index shown as scrollable texts, the index of 34 topics, the
// drill size table of the DRILL TABLE tab, the hint of each view and the
// page indicator. A help topic is a language text of three pieces: the
// title, the body whose lines are separated by character 11, and an empty
// piece; with a 16-bit language every piece starts with the 16-bit mark.
// Runs on the CNC thread inside the HELP/CALC page's draw call; all its words
// are ordinary memory.
#include <cstring>

#include "conversational/conversational.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "pages/help_calc_page.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/window_widget.h"

int32_t help_view;
int16_t help_view_redraw;
int32_t help_first_line;
int16_t help_text_line_count;
int32_t help_index_selected;
int32_t help_index_top;
int32_t help_index_count;
int16_t help_topic_open;
int16_t help_topic_from_index;
int16_t help_index_return;
const char* help_hint;

// Topics of the index in their order; topic 17, the features list, has its
// own tab, and the last entry only ends the table.
const int16_t help_index_table[help_index_entries][2] = {
    {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0},
    {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0},
    {25, 0}, {26, 0}, {27, 0}, {28, 0}, {29, 0}, {30, 0}, {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}};

namespace {

// Help menu texts of the hints and the page indicator (one statement, so the
// text check sees every one).
constexpr int16_t HELP_MENU_TOP = 22, HELP_MENU_END = 23, HELP_MENU_PAGE = 24,
                  HELP_MENU_HINT_TEXT = 25,    // "Use the up/down cursors to navigate"
                  HELP_MENU_HINT_INDEX = 26,   // "Scroll through the list with up/down cursors.  Press WRITE to select"
                  HELP_MENU_HINT_TOPIC = 27,   // "... Use the right/left cursor to return to index"
                  HELP_MENU_HINT_TABLE = 28;   // "Scroll through the table with the arrow cursors or page up/down keys"

constexpr int16_t index_rows = 18;       // entries on one page of the index
constexpr int16_t index_last_top = 16;   // first entry shown at the end of the index
constexpr int16_t index_row_height = 14;
constexpr int16_t index_x = 88;
constexpr int16_t index_field_width = 400;
constexpr uint8_t index_selected_background = 63;

constexpr int16_t text_title_row = 4;
constexpr int16_t text_first_row = 6;
constexpr int16_t gcode_list_end_line = 36;  // first line shown by END in a text
constexpr int16_t mcode_list_end_line = 18;  // ... in the M-code list
constexpr int16_t drill_last_first_row = 325;  // first row shown by END in the table
constexpr int16_t drill_index_count = 342;

constexpr char16_t line_separator = 11;

// One run of a help text: the characters up to a separator.
struct help_run {
  size_t start;   // first unit (byte of an 8-bit text, 16-bit unit of a 16-bit text)
  size_t length;  // units
  bool title;     // the run is the title piece
};

// Walks a help text run by run: the title, then the body's lines. The walk
// ends at the empty piece that ends the text and, in a 16-bit text, at a
// mark that starts the next text.
struct help_text_reader {
  const char* text;
  bool wide;
  size_t pos;
  int piece = 0;

  explicit help_text_reader(const char* t) : text(t), wide(is_wide_text(t)), pos(wide ? 1 : 0) {}

  char16_t unit(size_t i) const { return wide ? get_text_unit(text, i) : char16_t(uint8_t(text[i])); }

  bool next(help_run* run) {
    size_t i = pos;
    for (;;) {
      char16_t u = unit(i);
      if (u == 0 || u == line_separator || (wide && u == wide_text_mark)) break;
      ++i;
    }
    const char16_t separator = unit(i);
    if (wide && separator == wide_text_mark) return false;
    if (i == pos && separator == 0) return false;
    run->start = pos;
    run->length = i - pos;
    run->title = piece == 0;
    pos = i + 1;
    if (separator == 0) {
      ++piece;
      // The next piece's own mark; a mark before a 0 word is the empty piece.
      if (wide && unit(pos) == wide_text_mark && unit(pos + 1) != 0) ++pos;
    }
    return true;
  }

  // The run as a text of at most `cells` characters (16-bit with its mark).
  void copy(const help_run& run, char* out, size_t cells) const {
    size_t n = run.length < cells ? run.length : cells;
    if (!wide) {
      std::memcpy(out, text + run.start, n);
      out[n] = 0;
      return;
    }
    set_text_unit(out, 0, wide_text_mark);
    for (size_t k = 0; k < n; ++k) set_text_unit(out, k + 1, get_text_unit(text, run.start + k));
    set_text_unit(out, n + 1, 0);
  }
};

// Prints one line of a help text in the 77 cells from column `col`: cut to
// 77 characters, an empty line as one blank.
void print_help_line(const help_text_reader& reader, const help_run& run, int16_t col, int16_t row, int16_t justify) {
  char line[2 * (help_text_cells + 2)];
  if (run.length == 0) {
    print_text_field(" ", help_text_cells, col, row, 0, justify);
    return;
  }
  reader.copy(run, line, size_t(help_text_cells));
  print_text_field(line, help_text_cells, col, row, 0, justify);
}

// The hint of a view with the exit legend.
void show_view_hint() {
  select_help_hint();
  show_hint_text(help_hint, -1);
}

bool mcodes_entered() { return help_list_tabs.tabs[1].content_shown != 0; }

// Scrolls the shown text by one of the text keys; true when the view moved.
bool scroll_help_text(int16_t key) {
  const int32_t before = help_first_line;
  const bool down_allowed = help_first_line <= help_text_line_count + 2 && help_text_line_count - help_first_line > 20;
  switch (key) {
    case KLEFT:
    case KUP:
      if (help_first_line > 0) --help_first_line;
      break;
    case KRIGHT:
    case KDOWN:
      if (down_allowed) ++help_first_line;
      break;
    case KHOME: help_first_line = 0; break;
    case KEND: help_first_line = mcodes_entered() ? mcode_list_end_line : gcode_list_end_line; break;
    case KPUP:
      help_first_line -= help_text_rows;
      if (help_first_line < 0) help_first_line = 0;
      break;
    case KPDOWN:
      if (down_allowed) help_first_line += help_text_rows;
      break;
    default: return false;
  }
  current_key = 0;
  return help_first_line != before;
}

// Moves the drill table by one of the table keys; true when it moved.
bool scroll_drill_table(int16_t key) {
  const int32_t before = help_first_line;
  switch (key) {
    case KLEFT:
    case KUP:
      if (help_first_line > drill_table_first_row) --help_first_line;
      break;
    case KRIGHT:
    case KDOWN:
      if (help_first_line < drill_last_first_row - 1) ++help_first_line;
      break;
    case KHOME: help_first_line = drill_table_first_row; break;
    case KEND: help_first_line = drill_last_first_row; break;
    case KPUP:
      if (help_first_line > 18) help_first_line -= 15;
      else help_first_line = drill_table_first_row;
      break;
    case KPDOWN:
      if (help_first_line < drill_last_first_row) help_first_line += 15;
      if (help_first_line > drill_last_first_row) help_first_line = drill_last_first_row;
      break;
    default: return false;
  }
  current_key = 0;
  return help_first_line != before;
}

}  // namespace

// --- the lists of the HELP tab ---

void enter_help_list(int16_t n) {
  if (current_key == 0) current_key = poll_handle_as_cursor_key();
  if (current_key == 0 && help_view_redraw == 0) return;
  int16_t topic;
  switch (n) {
    case HELP_VIEW_GCODES: help_view = HELP_VIEW_GCODES; topic = HELP_TOPIC_GCODES; break;
    case HELP_VIEW_MCODES: help_view = HELP_VIEW_MCODES; topic = HELP_TOPIC_MCODES; break;
    case HELP_VIEW_FEATURES: help_view = HELP_VIEW_FEATURES; topic = HELP_TOPIC_FEATURES; break;
    case HELP_VIEW_DRILL_TABLE:
      help_view = HELP_VIEW_DRILL_TABLE;
      show_drill_size_table();
      return;
    default: help_view = HELP_VIEW_STARTUP; topic = HELP_TOPIC_STARTUP; break;
  }
  show_help_text(topic, &help_view_redraw);
}

void show_help_text(int16_t topic, int16_t* redraw) {
  // 1. keys
  const bool moved = scroll_help_text(current_key);
  // 2. the drawing asked for
  if (!moved && *redraw != -1) return;
  clear_help_text_area();
  if (*redraw == -1) {
    help_first_line = 0;
    help_text_line_count = count_help_text_lines(topic);
    *redraw = 0;
    show_tab_navigation_hint();
    show_view_hint();
  }
  // 3. the title and the lines from the first shown
  const bool wide_language = is_wide_text_language() != 0;
  const int16_t col = wide_language ? 8 : 1;
  help_text_reader reader(get_help_topic_text(topic));
  help_run run;
  int32_t line = 0, shown = 0;
  while (shown < help_text_rows && line < help_text_line_count && reader.next(&run)) {
    if (run.title) {
      print_help_line(reader, run, col, text_title_row, 2);
      continue;
    }
    if (line >= help_first_line) {
      print_help_line(reader, run, col, int16_t(text_first_row + shown), 0);
      ++shown;
    }
    ++line;
  }
  // 4. the page indicator
  draw_help_page_indicator(0, int16_t(help_text_line_count - 2), int16_t(help_first_line + help_text_rows), help_text_rows);
}

int16_t count_help_lines_of(const char* text) {
  help_text_reader reader(text);
  help_run run;
  int32_t count = 0;
  while (reader.next(&run) && count < 32000) ++count;
  return int16_t(count + 1);
}

int16_t count_help_text_lines(int16_t topic) { return count_help_lines_of(get_help_topic_text(topic)); }

// --- the help index ---

void show_help_index() {
  // 1. a full drawing starts at the top; else the keys
  if (help_view_redraw == -1) {
    help_index_selected = 0;
    help_first_line = 0;
    help_index_top = 0;
    help_topic_open = 0;
  } else {
    switch (current_key) {
      case KLEFT:
      case KRIGHT:
        if (help_topic_open) {
          help_view_redraw = -1;
          help_topic_open = 0;
          help_topic_from_index = 0;
          current_key = 0;
        }
        break;
      case KWRITE:
        help_topic_open = -1;
        help_view_redraw = -1;
        current_key = 0;
        break;
      case KCANCEL:
      case KRESET:
        if (current_key == KCANCEL) current_key = 0;
        if (help_topic_open) {
          clear_help_text_area();
          // Mended: the index is drawn again, not left as a cleared area.
          help_view_redraw = -1;
        }
        help_topic_open = 0;
        help_topic_from_index = 0;
        break;
      default:
        if (current_key == 0) current_key = poll_handle_as_cursor_key();
        if (current_key == 0) return;
        break;
    }
  }
  // 2. the topic chosen
  if (help_topic_open == -1) {
    help_view = HELP_VIEW_INDEX_TOPIC;
    show_help_text(help_index_table[help_index_selected][0], &help_view_redraw);
    help_topic_from_index = 1;
    return;
  }
  // 3. the index itself
  draw_help_index();
}

void draw_help_index() {
  bool redraw = true;
  switch (current_key) {
    case KLEFT:
    case KUP:
      if (help_index_selected > 0) {
        --help_index_selected;
        if (help_index_top > 0) --help_index_top;
      }
      current_key = 0;
      break;
    case KRIGHT:
    case KDOWN:
      if (help_index_selected < help_index_count - 1) {
        ++help_index_selected;
        if (help_index_selected >= index_rows && help_index_top < index_last_top) ++help_index_top;
      }
      current_key = 0;
      break;
    case KHOME:
      redraw = help_index_selected != 0 || help_index_top != 0;
      help_index_selected = help_index_top = 0;
      current_key = 0;
      break;
    case KEND:
      help_index_selected = help_index_shown - 1;
      help_index_top = index_last_top;
      current_key = 0;
      break;
    case KPUP:
      help_index_selected = help_index_selected > index_rows ? help_index_selected - index_rows : 0;
      help_index_top = help_index_top > index_last_top ? help_index_top - index_last_top : 0;
      break;
    case KPDOWN:
      help_index_selected += index_rows;
      if (help_index_selected > help_index_shown - 1) help_index_selected = help_index_shown - 1;
      help_index_top += index_last_top;
      if (help_index_top > index_last_top) help_index_top = index_last_top;
      break;
    default: redraw = false; break;
  }
  if (help_view_redraw == -1) {
    clear_help_text_area();
    help_view = HELP_VIEW_INDEX;
    show_hint_window();
    show_view_hint();
    help_index_count = help_index_shown;
    // The full drawing is done here, so a return from a topic keeps the
    // selection at the next call.
    help_view_redraw = 0;
    redraw = true;
  }
  if (!redraw) return;
  window_rec* win = &help_list_tabs.window;
  for (int16_t j = 1; j <= index_rows; ++j) {
    const int32_t entry = help_index_top + j - 1;
    if (entry < 0 || entry >= help_index_count || entry >= help_index_shown) continue;
    char line[256];
    format_string(line, "    %s", get_help_topic_text(help_index_table[entry][0]));
    const int16_t y = int16_t(index_row_height * j);
    if (entry == help_index_selected) {
      const int32_t background = win->background;
      set_window_background(win, index_selected_background);
      draw_window_field_text(win, index_x, y, line, index_field_width, 0);
      draw_window_box(win, index_x, y, int16_t(index_x + index_field_width - 1), int16_t(y + index_row_height - 1), 0);
      set_window_background(win, background);
    } else {
      draw_window_field_text(win, index_x, y, line, index_field_width, 0);
    }
  }
  draw_help_page_indicator(0, help_index_shown, int16_t(help_index_top + index_rows), index_rows);
}

// --- the drill size table ---

void show_drill_size_table() {
  bool redraw;
  if (help_view_redraw == -1) {
    help_first_line = drill_table_first_row;
    help_index_count = drill_index_count;
    help_view_redraw = 0;
    show_tab_navigation_hint();
    show_view_hint();
    redraw = true;
  } else {
    redraw = scroll_drill_table(current_key);
  }
  if (!redraw) return;
  clear_help_text_area();
  print_text_field(get_reference_table_text(0), 66, 10, 4, 0, 0);
  print_text_field(get_reference_table_text(1), 66, 10, 5, 0, 0);
  const int16_t colour = get_colour();
  set_colour(23);
  int16_t row = text_first_row;
  for (int32_t n = help_first_line; n < help_first_line + drill_table_rows && n <= drill_table_last_text; ++n) {
    const char* text = get_reference_table_text(int16_t(n));
    if (get_text_length(text) == 0) continue;
    goto_text_cell(11, row++);
    put_text(text);
  }
  set_colour(colour);
  draw_help_page_indicator(drill_table_first_row, drill_table_last_text, int16_t(help_first_line + drill_table_rows),
                           drill_table_rows);
}

// --- hints, page indicator, text area ---

void select_help_hint() {
  switch (help_view) {
    case HELP_VIEW_GCODES:
    case HELP_VIEW_MCODES:
    case HELP_VIEW_FEATURES: help_hint = get_help_menu_text(HELP_MENU_HINT_TEXT); break;
    case HELP_VIEW_DRILL_TABLE: help_hint = get_help_menu_text(HELP_MENU_HINT_TABLE); break;
    case HELP_VIEW_INDEX: help_hint = get_help_menu_text(HELP_MENU_HINT_INDEX); break;
    case HELP_VIEW_INDEX_TOPIC: help_hint = get_help_menu_text(HELP_MENU_HINT_TOPIC); break;
    default: break;
  }
}

namespace {
// a / b rounded up, for positive b.
int32_t pages_of(int32_t a, int32_t b) { return (a + b - 1) / b; }
}  // namespace

void draw_help_page_indicator(int16_t first, int16_t last, int16_t position, int16_t per_page) {
  const char* word;
  if (position == first + per_page) word = get_help_menu_text(HELP_MENU_TOP);
  else if (position < last) word = get_help_menu_text(HELP_MENU_PAGE);
  else word = get_help_menu_text(HELP_MENU_END);
  if (per_page <= 0) return;
  const int32_t total = last - first <= per_page ? 1 : pages_of(last - first, per_page);
  int32_t page = position - first <= per_page ? 1 : pages_of(position - first, per_page);
  if (page > total) page = total;
  char text[128];
  format_string(text, "%s (%ld/%ld)", word, page, total);
  const int16_t colour = get_colour();
  set_colour(71);
  print_text_field(text, 14, 64, 24, 0, 1);
  set_colour(colour);
}

void clear_help_text_area() { clear_area(2, 28, 624, 350); }

// --- text routines nothing calls ---

void blank_code_20_chars(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == 20) *p = ' ';
}

void trim_help_leading_blanks(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void trim_help_leading_wide_blanks(char* text) {
  if (!is_wide_text(text)) return;
  size_t skip = 0;
  while (get_text_unit(text, 1 + skip) == u' ') ++skip;
  if (!skip) return;
  size_t k = 1;
  for (;; ++k) {
    char16_t u = get_text_unit(text, k + skip);
    set_text_unit(text, k, u);
    if (u == 0) break;
  }
}

void reset_help_text_words() {
  help_view = HELP_VIEW_NONE;
  help_view_redraw = 0;
  help_first_line = 0;
  help_text_line_count = 0;
  help_index_selected = 0;
  help_index_top = 0;
  help_index_count = 0;
  help_topic_open = 0;
  help_topic_from_index = 0;
  help_index_return = 0;
  help_hint = "";
}
