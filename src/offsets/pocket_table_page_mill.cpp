// The POCKET TOOL TABLE page and the pocket table edits of the MILL: the
// cells of 84 pockets a screen with the carousel mark and the legend, the
// cursor moves that skip positions beyond the last pocket, ORIGIN (clear the
// codes, empty or sequence the table) and WRITE (a tool number or a pocket
// code, with the neighbours a large tool reserves and the clean-up that
// releases what no large tool needs any more), and the same edits addressed
// by tool from the PROGRAM TOOL OFFSETS page.
#include "offsets/pocket_table.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "executive/devices/keypad_link.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

int16_t pocket_page_cursor;
int16_t pocket_page_screen;
int16_t pocket_page_pending_key;
int16_t pocket_page_full_redraw;

namespace {

// --- texts ---
constexpr int16_t HEADING_POCKET_TABLE = 55;
constexpr int16_t HEADING_STAGING_TOOL = 46;
constexpr int16_t HEADING_SHUTTLE_TOOL = 47;
constexpr int16_t LABEL_POCKETS_TITLE = 84;   // "(POCKETS WITH TOOL NUMBERS)"
constexpr int16_t LABEL_POCKET_TOOL = 85;     // column heading
constexpr int16_t LABEL_INVALID_TOOL = 88;
constexpr int16_t LABEL_LEGEND_FIRST = 560;   // 560..568: the legend's nine lines
constexpr int16_t LABEL_SPACE_WRITE = 569;
constexpr int16_t LABEL_ZERO_ORIGIN = 570;
constexpr int16_t LABEL_ORIGIN_SEQUENCE = 571;
constexpr int16_t LABEL_THREE_ORIGIN = 572;
constexpr int16_t LABEL_NEXT = 657;           // " NEXT:"

// --- colours and layout (client pixels) ---
constexpr int16_t COLOUR_WINDOW = 243;
constexpr int16_t COLOUR_TEXT = 0;
constexpr int16_t COLOUR_CURSOR = 192;
constexpr int16_t COLOUR_QUESTION = 23;
constexpr int16_t title_y = 5, headings_y = 19, cells_y = 33, cell_height = 14;
constexpr int16_t cells_x = 2, cell_width = 104, tool_x = 64;
constexpr int16_t staging_x = 317, staging_tool_x = 410, shuttle_x = 460, shuttle_tool_x = 570;
constexpr int16_t legend_y = 250, legend_right_x = 317;

// What the page shows besides the cells; a difference redraws the table.
struct pocket_snapshot {
  int16_t next_pocket, cursor, staging, shuttle, spindle_tool, current_pocket, screen;
};

window_rec* page_window;
pocket_snapshot snapshot_now, snapshot_drawn;

bool has_keys() { return get_current_page() == PAGE_POCKET_TOOL_TABLE; }
bool side_mount_type10() { return tool_changer_type() == 10; }
bool is_code(char c) { return c == ' ' || c == 'H' || c == 'L' || c == 'h' || c == 'l'; }
bool large_code(char c) { return c == 'L' || c == 'l' || c == 'h'; }

void invalid_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0); }
void wait_or_reset() {
  show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
  set_keypad_signal(15);  // the warning signal of the keypad
}
void edit_done() {
  renew_offset_check_word();
  clear_input_line();
  screen_redraw_request = -1;
}

void take_snapshot() {
  snapshot_now = {};
  snapshot_now.next_pocket = tc_target_pocket;
  snapshot_now.cursor = pocket_page_cursor;
  snapshot_now.staging = staging_tool;
  snapshot_now.shuttle = shuttle_tool;
  snapshot_now.spindle_tool = tool_in_spindle.load();
  snapshot_now.current_pocket = tc_current_pocket;
  snapshot_now.screen = pocket_page_screen;
}

// --- the typed line ---

bool typed_single(char c) { return input_line_length == 1 && input_line[0] == c; }

// The highest tool number the changer's table may hold.
int32_t highest_tool() {
  const int16_t type = tool_changer_type();
  if (type == 5 || type == 6 || type == 7 || type == 8 || type == 10) return 200;
  return pocket_count() + 1;
}

// --- pocket codes ---

int16_t before(int16_t m, int16_t n) { return m == 1 ? n : int16_t(m - 1); }
int16_t after(int16_t m, int16_t n) { return m == n ? int16_t(1) : int16_t(m + 1); }

// Codes no large tool needs any more go back to ' ': first a large code
// without a reserved pocket on both sides, then a reserved pocket beside no
// large code.
void clean_up_pocket_codes() {
  const int16_t n = pocket_count();
  for (int16_t m = 1; m <= n; ++m)
    if (large_code(pocket_flags[m]) && !(pocket_flags[before(m, n)] == '-' && pocket_flags[after(m, n)] == '-'))
      pocket_flags[m] = ' ';
  for (int16_t m = 1; m <= n; ++m)
    if (pocket_flags[m] == '-' && !large_code(pocket_flags[before(m, n)]) && !large_code(pocket_flags[after(m, n)]))
      pocket_flags[m] = ' ';
}

// Typed code k on pocket m (0 the spindle entry).
void edit_pocket_code(char k, int16_t m) {
  const int16_t n = pocket_count();
  if (pocket_flags[m] == '-') {
    invalid_number();
  } else if (m == 0) {
    if (pocket_flags[0] == 'L' || (k != 'H' && k != ' '))
      invalid_number();
    else
      pocket_flags[0] = k;
  } else if (m <= n) {
    const int16_t a = before(m, n), b = after(m, n);
    const char o = pocket_flags[m];
    const bool large = k != ' ' && k != 'H';
    if ((common_switch_4() & CS4_EXTRA_LARGE_TOOLS) && large && (pocket_flags[a] == '-' || pocket_flags[b] == '-') &&
        o != 'L' && o != 'h' && o != 'l') {
      show_message(get_message_text(MESSAGE_BAD_XL_TOOL_PKT), 0);
    } else {
      if (large) {
        pocket_flags[a] = pocket_flags[b] = '-';
        pocket_tool_table[a] = pocket_tool_table[b] = 0;
      }
      if (k != o) {
        if ((o == 'l' && k != 'h') || (o == 'h' && k != 'l')) {
          pocket_flags[0] = ' ';  // the spindle's tool is no longer the reserved large one
        } else if ((k == 'l' && o != 'h') || (k == 'h' && o != 'l')) {
          // One pocket at a time is reserved for the large tool in the spindle.
          for (int16_t p = 1; p <= n; ++p) {
            if (p == m) continue;
            if (pocket_flags[p] == 'l') pocket_flags[p] = 'L';
            if (pocket_flags[p] == 'h') pocket_flags[p] = 'H';
          }
          pocket_flags[0] = 'L';
        }
        pocket_flags[m] = k;
      }
    }
  }
  clean_up_pocket_codes();
  edit_done();
}

// --- ORIGIN ---

// Pockets 1..n numbered from first in order, a '-' pocket empty and skipped.
int16_t number_pockets(int16_t from, int16_t tool) {
  for (int16_t p = from; p <= pocket_count(); ++p) {
    if (pocket_flags[p] == '-') {
      pocket_tool_table[p] = 0;
    } else {
      pocket_tool_table[p] = tool++;
    }
  }
  return tool;
}

void sequence_pockets() {
  const int16_t type = tool_changer_type();
  if (type == 10) {
    for (int16_t p = 1; p <= pocket_count(); ++p) pocket_tool_table[p] = pocket_flags[p] == '-' ? int16_t(0) : p;
    const int16_t spindle = tc_current_pocket >= 1 ? tc_current_pocket : int16_t(1);
    pocket_tool_table[0] = spindle;
    tool_in_spindle.store(spindle);
    staging_tool = 0;
    shuttle_tool = 0;
  } else if (type == 7 || type == 8) {
    number_pockets(1, 1);
    tool_in_spindle.store(1);
    staging_tool = 0;
    shuttle_tool = 0;
  } else {
    number_pockets(0, 1);
    tool_in_spindle.store(1);
  }
}

// ORIGIN by the input line, after the running and the type-10 checks.
void origin_pockets() {
  if (side_mount_type10() && (staging_tool != 0 || shuttle_tool != 0)) {
    show_message(get_label_text(LABEL_INVALID_TOOL), 0);
    return;
  }
  const int16_t n = pocket_count();
  if (typed_single('3')) {
    for (int16_t p = 0; p <= n; ++p) pocket_flags[p] = ' ';
    clear_input_line();
  } else if (typed_single('0')) {
    if (wait_key_serviced() == 'Y') {
      for (int16_t p = 0; p <= n; ++p) pocket_tool_table[p] = 0;
      tool_in_spindle.store(0);
      staging_tool = 0;
      shuttle_tool = 0;
    }
  } else if (input_line_length == 0 || typed_single('1')) {
    if (wait_key_serviced() == 'Y') sequence_pockets();
  }
  renew_offset_check_word();
  screen_redraw_request = -1;
}

// --- WRITE ---

// Tool v into pocket m of the page (key WRITE or, in the debug display mode, F1).
void write_pocket_number(int16_t key, int16_t m) {
  const int32_t typed = typed_row_number();
  if (typed < 0 || typed > highest_tool()) {
    invalid_number();
    return;
  }
  const int16_t v = int16_t(typed);
  if (key == KWRITE) {
    const int16_t type = tool_changer_type();
    const bool own_pockets = type == 7 || type == 8 || type == 10;
    // The pocket's own entry counts too: entering the tool it holds is refused.
    if (v != 0 && !(own_pockets && m == 0)) {
      for (int16_t p = own_pockets ? 1 : 0; p <= pocket_count(); ++p)
        if (pocket_tool_table[p] == v) {
          invalid_number();
          return;
        }
    }
    if (m == 0) {
      if (type == 10 && !(v >= 1 && v <= pocket_count() && pocket_tool_table[v] == v)) {
        invalid_number();
        return;
      }
      tool_in_spindle.store(v);
      commanded_tool = v;
      pocket_tool_table[0] = v;
    } else {
      if (pocket_flags[m] == '-') {
        invalid_number();
        return;
      }
      if (type == 10 && m == tc_current_pocket && staging_tool != 0 && pocket_tool_table[m] == staging_tool)
        staging_tool = v;
      pocket_tool_table[m] = v;
    }
  } else {
    tc_current_pocket = v;
  }
  edit_done();
}

// --- drawing ---

void draw_text(int16_t x, int16_t y, const char* text, int16_t colour) {
  set_window_colour(page_window, colour);
  draw_window_field_text(page_window, x, y, text, int16_t(std::strlen(text) * 8), 0);
}

void draw_title_line(bool full) {
  char text[16];
  const char* title = get_label_text(LABEL_POCKETS_TITLE);
  const int16_t next_x = int16_t(2 + 8 * std::strlen(title));
  const char* next = get_label_text(LABEL_NEXT);
  draw_text(2, title_y, title, COLOUR_TEXT);
  draw_text(next_x, title_y, next, COLOUR_TEXT);
  if (tc_target_pocket >= 1)
    std::snprintf(text, sizeof text, " %3d", tc_target_pocket);
  else
    std::snprintf(text, sizeof text, "    ");
  draw_text(int16_t(next_x + 8 * std::strlen(next)), title_y, text, COLOUR_TEXT);
  if (!side_mount_type10()) return;
  if (full) {
    draw_text(staging_x, title_y, get_heading_text(HEADING_STAGING_TOOL), COLOUR_TEXT);
    draw_text(shuttle_x, title_y, get_heading_text(HEADING_SHUTTLE_TOOL), COLOUR_TEXT);
  }
  const int16_t tools[2] = {staging_tool, shuttle_tool};
  const int16_t xs[2] = {staging_tool_x, shuttle_tool_x};
  for (int i = 0; i < 2; ++i) {
    if (tools[i] >= 1)
      std::snprintf(text, sizeof text, " %3d", tools[i]);
    else
      std::snprintf(text, sizeof text, "      ");
    draw_text(xs[i], title_y, text, COLOUR_TEXT);
  }
}

void draw_cells() {
  window_rec* w = page_window;
  const int16_t n = pocket_count();
  const int16_t carousel = get_carousel_pocket();
  set_window_opaque_text(w, 1);
  // The pixel rows above and below the cells, where the cursor's frame reaches.
  set_background(uint8_t(w->background));
  const int16_t table_width = int16_t(pocket_screen_columns * cell_width);
  fill_rect(w->client_x0, int16_t(w->client_y0 + cells_y - 1), table_width, 1);
  fill_rect(w->client_x0, int16_t(w->client_y0 + cells_y + pocket_screen_rows * cell_height), table_width, 1);
  for (int16_t column = 0; column < pocket_screen_columns; ++column)
    for (int16_t row = 0; row < pocket_screen_rows; ++row) {
      const int16_t pocket = int16_t(pocket_page_screen * pockets_per_screen + column * pocket_screen_rows + row);
      const int16_t x = int16_t(cells_x + column * cell_width), y = int16_t(cells_y + row * cell_height);
      char label[16], tool[8];
      if (pocket == 0) {
        std::snprintf(label, sizeof label, "SPNDL %1c", pocket_flags[0] ? pocket_flags[0] : ' ');
      } else if (pocket <= n) {
        const char code = pocket_flags[pocket] ? pocket_flags[pocket] : ' ';
        const bool at_change = carousel >= 1 && carousel <= n && carousel == pocket;
        std::snprintf(label, sizeof label, at_change ? "%3d %1c *" : "%3d %1c  ", pocket, code);
      } else {
        std::snprintf(label, sizeof label, "       ");
      }
      if (pocket <= n)
        std::snprintf(tool, sizeof tool, "%3d", pocket_tool_table[pocket]);
      else
        std::snprintf(tool, sizeof tool, "   ");
      // The whole cell is cleared first so no frame of an earlier cursor stays.
      set_background(uint8_t(w->background));
      fill_rect(int16_t(w->client_x0 + x - 2), int16_t(w->client_y0 + y), cell_width, cell_height);
      draw_text(x, y, label, COLOUR_TEXT);
      draw_text(int16_t(x + tool_x), y, tool, COLOUR_TEXT);
    }
  // The cursor's frame last: it reaches one pixel into the cells above and below.
  const int16_t first = int16_t(pocket_page_screen * pockets_per_screen);
  if (pocket_page_cursor >= first && pocket_page_cursor < first + pockets_per_screen) {
    const int16_t index = int16_t(pocket_page_cursor - first);
    const int16_t ax = int16_t(w->client_x0 + cells_x + (index / pocket_screen_rows) * cell_width);
    const int16_t ay = int16_t(w->client_y0 + cells_y + (index % pocket_screen_rows) * cell_height);
    const uint8_t previous = set_foreground(uint8_t(COLOUR_CURSOR));
    draw_frame(int16_t(ax - 2), int16_t(ay - 1), int16_t(ax + cell_width - 4), int16_t(ay + cell_height), 2);
    set_foreground(previous);
  }
  set_window_opaque_text(w, 0);
  screen_redraw_request = 0;  // the cells are the page's whole content: no frame redraw needed
}

void draw_legend() {
  for (int16_t i = 0; i < 9; ++i)
    draw_text(2, int16_t(legend_y + 14 * i), get_label_text(int16_t(LABEL_LEGEND_FIRST + i)), COLOUR_TEXT);
  draw_text(legend_right_x, 390, get_label_text(LABEL_SPACE_WRITE), COLOUR_TEXT);
  draw_text(legend_right_x, 404, get_label_text(LABEL_ORIGIN_SEQUENCE), COLOUR_TEXT);
  draw_text(legend_right_x, 418, get_label_text(LABEL_ZERO_ORIGIN), COLOUR_TEXT);
  draw_text(legend_right_x, 432, get_label_text(LABEL_THREE_ORIGIN), COLOUR_TEXT);
}

void draw_table(bool full) {
  window_rec* w = page_window;
  set_window_opaque_text(w, 1);
  draw_title_line(full);
  if (full) {
    for (int16_t c = 0; c < pocket_screen_columns; ++c)
      draw_text(int16_t(cells_x + c * cell_width), headings_y, get_label_text(LABEL_POCKET_TOOL), COLOUR_TEXT);
  }
  draw_cells();
}

void draw_origin_question() {
  window_rec* w = page_window;
  const uint8_t previous = set_foreground(uint8_t(COLOUR_CURSOR));
  draw_frame(int16_t(w->client_x0 + 20), int16_t(w->client_y0 + 406), int16_t(w->client_x0 + 200),
             int16_t(w->client_y0 + 448), 4);
  set_foreground(previous);
  set_window_opaque_text(w, 1);
  draw_text(40, 404, get_message_text(MESSAGE_ORIGIN_ALL), COLOUR_QUESTION);
  set_window_opaque_text(w, 0);
}

// --- keys ---

// One column left (-1) or right (+1) in the same row; positions beyond the
// last pocket are passed over, six at most.
void move_pocket_column(int16_t step) {
  const int16_t n = pocket_count();
  const int16_t last_column = int16_t((n + 1) / pocket_screen_rows + 1);
  const int16_t row = int16_t(pocket_page_cursor % pocket_screen_rows);
  int16_t column = int16_t(pocket_page_cursor / pocket_screen_rows);
  int16_t pocket = pocket_page_cursor;
  for (int16_t tries = 0; tries <= 6; ++tries) {
    column = int16_t(column + step);
    if (column < 0) column = last_column;
    if (column > last_column) column = 0;
    pocket = int16_t(column * pocket_screen_rows + row);
    if (pocket <= n) break;
  }
  // Sound form: the cursor never rests beyond the last pocket.
  if (pocket <= n) pocket_page_cursor = pocket;
}

void handle_pocket_table_key(int16_t key) {
  const int16_t n = pocket_count();
  switch (key) {
    case KLEFT: move_pocket_column(-1); break;
    case KRIGHT: move_pocket_column(1); break;
    case KUP: pocket_page_cursor = pocket_page_cursor > 0 ? int16_t(pocket_page_cursor - 1) : int16_t(0); break;
    case KDOWN: pocket_page_cursor = pocket_page_cursor < n ? int16_t(pocket_page_cursor + 1) : n; break;
    case KHOME: pocket_page_cursor = 0; break;
    case KEND: pocket_page_cursor = n; break;
    case KFUN1:
      if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) break;
      [[fallthrough]];
    case KZORIG:
    case KWRITE:
      if (get_setting(SETTING_OFFSET_LOCK) != 0) {
        show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
        break;
      }
      if (input_line_length == 0 || (key == KZORIG && !cycle_running && (typed_single('1') || typed_single('0'))))
        draw_origin_question();
      edit_pocket_table_entry(key);
      clear_input_line();
      break;
    default: break;  // F2, F3 and PART ZERO SET: nothing
  }
  if (pocket_page_cursor > n) pocket_page_cursor = n;
  pocket_page_screen = int16_t(pocket_page_cursor / pockets_per_screen);
}

// The steps both pocket entries begin with: "WAIT OR RESET" while busy,
// ORIGIN sets the pockets up afresh, an empty line is an invalid number.
// True when the entry ends there.
bool pocket_entry_ended(bool busy, int16_t key) {
  if (busy) {
    wait_or_reset();
    return true;
  }
  if (key == KZORIG) {
    origin_pockets();
    return true;
  }
  if (input_line_length == 0) {
    invalid_number();
    return true;
  }
  return false;
}

}  // namespace

int16_t pocket_count() {
  const int16_t n = number_of_tools();
  return n < 0 ? int16_t(0) : n >= pocket_table_size ? int16_t(pocket_table_size - 1) : n;
}

void edit_pocket_table_entry(int16_t key) {
  if (pocket_entry_ended(cycle_running != 0, key)) return;
  const int16_t m = pocket_page_cursor < 0 || pocket_page_cursor > pocket_count() ? int16_t(0) : pocket_page_cursor;
  if (input_line_length == 1 && is_code(input_line[0])) {
    edit_pocket_code(input_line[0], m);
    return;
  }
  write_pocket_number(key, m);
}

void edit_tool_pocket_entry(int16_t key) {
  if (pocket_entry_ended(is_machine_busy(), key)) return;
  const int16_t n = pocket_count();
  const int16_t tool = int16_t(offset_tool_index + 1);
  int16_t held = 0;
  for (int16_t p = 1; p <= n; ++p)
    if (pocket_tool_table[p] == tool) {
      held = p;
      break;
    }
  if (input_line_length == 1 && is_code(input_line[0])) {
    if (key == KWRITE || key == KFUN1 || key == KFUN2) edit_pocket_code(input_line[0], held);
    return;
  }
  if (key != KWRITE) return;
  const int32_t v = typed_row_number();
  if (v < 0 || v > n || pocket_tool_table[v] != 0 || pocket_flags[v] == '-') {
    invalid_number();
    return;
  }
  for (int16_t p = 1; p <= n; ++p)
    if (pocket_tool_table[p] == tool) pocket_tool_table[p] = 0;
  pocket_tool_table[v] = tool;
  edit_done();
}

void draw_pocket_tool_table_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // 1.
  if (!rec->drawn) create_window(w, get_heading_text(HEADING_POCKET_TABLE), 3, COLOUR_WINDOW, 0, 0,
                                 desc_width(rec->desc), desc_height(rec->desc));
  page_window = w;
  if (!has_keys()) return;
  // 2.
  if (rec->redraw || pocket_page_pending_key) pocket_page_full_redraw = -1;
  // 3.
  if (pocket_page_full_redraw) {
    if (pocket_page_pending_key) handle_pocket_table_key(pocket_page_pending_key);
    set_window_highlight(w, page_frame_colour(), 255);
    draw_window(w, -1);
    draw_table(true);
    draw_legend();
    pocket_page_full_redraw = 0;
    take_snapshot();
    snapshot_drawn = snapshot_now;
  }
  // 4.
  take_snapshot();
  if (bytes_differ(&snapshot_now, &snapshot_drawn, sizeof snapshot_now)) {
    draw_table(false);
    snapshot_drawn = snapshot_now;
  }
  pocket_page_pending_key = 0;
}

int16_t filter_pocket_table_key(int16_t key) {
  const bool taken = (key >= KLEFT && key <= KEND) || key == KZORIG || key == KWRITE ||
                     (key >= KFUN1 && key <= KFUN3) || key == KZSET;
  if (!taken) return key;
  pocket_page_pending_key = key;
  return 0;
}

void reset_pocket_table_words() {
  pocket_page_cursor = 0;
  pocket_page_screen = 0;
  pocket_page_pending_key = 0;
  pocket_page_full_redraw = -1;
  page_window = nullptr;
  snapshot_now = {};
  snapshot_drawn = {};
}
