// SYSTEM VARIABLES: the page's drawing pass, its key filter and the table of
// macro variables with its keys, which the debug windows share.
#include "pages/macro_variables_page.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_entry.h"
#include "screen/display_formats.h"
#include "screen/fonts.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Shows the macro variables as a table and acts on the keys typed on it. A key is not handled when
// it arrives: the filter leaves it in macro_pending_key, and the next drawing pass gives it to the
// help popup if one is open, else to the table's key handler. The handler moves the selection in
// macro_page_state, writes the typed value or zeroes variables. The pass then draws if macro_shown
// or the selected range's snapshot differs from the copies kept at the last drawing. Snapshots
// serve to notice changes; the cells themselves read their variables afresh. All windows using the
// table share this one selection.
macro_page_state_rec macro_page_state = {1, 1, 1, 1, 33, 1, 1};
macro_shown_rec macro_shown = {0.0f, 1, 1, 0, 0, {0, 0}};
macro_shown_rec macro_shown_drawn;
macro_snapshot_rec macro_snapshot;
macro_snapshot_rec macro_snapshot_drawn;
int32_t macro_next_snapshot_tick;
int16_t macro_pending_key;
int16_t macro_deferred_key;
int16_t macro_page_redraw = -1;

namespace {

// Heading texts; the LATHE block numbers these headings 28 lower.
constexpr int16_t HEADING_MACRO_HELP = is_mill ? 51 : 23;
constexpr int16_t HEADING_SYSTEM_VARIABLES = is_mill ? 60 : 32;
constexpr int16_t KEY_HELP_ZERO_ALL = 25;
constexpr int16_t KEY_HELP_WRITE_VALUE = 26;
constexpr int16_t KEY_HELP_FIRST_ENTRY = 27;
constexpr int16_t KEY_HELP_LAST_ENTRY = 28;
constexpr int16_t HELP_LINE_ZERO_ALL = 16;
constexpr int16_t HELP_LINE_WRITE_VALUE = 17;
constexpr int16_t HELP_LINE_FIRST_ENTRY = 18;
constexpr int16_t HELP_LINE_LAST_ENTRY = 19;

constexpr int16_t COLOUR_TABLE = 7;
constexpr int16_t COLOUR_SELECTED = 71;
constexpr int16_t COLOUR_LINES = 0;  // colour byte of the table's lines: black
constexpr int16_t snapshot_ticks = 25;
// Each column's text starts 16 pixels right of its left edge; the ruled lines at 213 and 426 mark
// the edges of the second and third.
constexpr int16_t column_x[3] = {16, 229, 442};
constexpr int16_t value_cells = 20;

struct macro_range_rec {
  int16_t first, last;
};
// Indexed by the range number 1 to 4, so entry 0 is a filler. The gaps between ranges are numbers
// the selection must never rest on.
constexpr macro_range_rec macro_ranges[5] = {{0, 0}, {1, 33}, {100, 199}, {500, 699}, {800, 999}};

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
macro_page_state_rec& st() { return macro_page_state; }
void invalid_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0); }

bool wide_layout() { return current_display == DISPLAY_DEBUG_1 || current_display == DISPLAY_DEBUG_2; }

// A range's snapshot buffer and its copy at the last drawing.
float* snapshot_of(macro_snapshot_rec& s, int16_t range) {
  switch (range) {
    case 1: return s.locals;
    case 2: return s.common_1;
    case 3: return s.common_2;
    default: return s.common_3;
  }
}

// The selection after the clamp, with the bounds and the position of its range.
void settle_selection() {
  clamp_macro_selection();
  set_macro_range_bounds();
  st().position = int16_t(st().selected - st().first + 1);
}

// With an empty input line the highlight moves by delta. With something typed, up and down do the
// same thing: they jump to the typed number, and delta is not used.
void step_selection(int16_t delta) {
  if (input_line_length == 0) {
    // Sound form: crossing into the next range takes that range's bounds and
    // position, so the highlighted variable is the one shown.
    st().selected = int16_t(st().selected + delta);
    settle_selection();
    return;
  }
  const int16_t n = get_input_line_number();
  // A number that fails the check leaves both the selection and the typed text as they were, so
  // the operator can correct it.
  if (n >= 1 && n < 1000 && validate_macro_variable(n) > 0 && !(n >= 700 && n <= 749)) {
    go_to_macro_variable(n);
    clear_input_line();
  } else {
    invalid_number();
  }
}

// One column back or forth; r keeps the row when a range gap is crossed.
int16_t column_step(int16_t key) {
  // Relies on the key handler having copied the selection into previous before the call.
  const int16_t r = int16_t((st().previous % macro_rows) % 10);
  int16_t s;
  if (key == KLEFT) {
    s = int16_t(st().selected - macro_rows);
    // The result may be below 1 here; go_to_macro_variable clamps it, so a step left from #7 ends
    // on #1.
    if (s < 1) s = int16_t(1 - r);
    else if (s >= 34 && s <= 99) s = int16_t(33 - r);
    else if (s >= 200 && s <= 499) s = int16_t(199 - r);
    else if (s >= 700 && s <= 799) s = int16_t(699 - r);
  } else {
    s = int16_t(st().selected + macro_rows);
    // A step that lands in a gap is carried into the next range. From #20 the sum is 35 and r is
    // 5, so the highlight goes to #105.
    if (s >= 34 && s <= 99) s = int16_t(100 + r);
    else if (s >= 200 && s <= 499) s = int16_t(500 + r);
    else if (s >= 700 && s <= 799) s = int16_t(800 + r);
    else if (s > 999) s = int16_t(s - macro_rows);
  }
  return s;
}

void zero_all(window_rec* window) {
  // Zeroing is refused without a message while a cycle runs.
  if (cycle_running) return;
  show_zero_all_prompt(window, 20, 275, 1);
  confirm_and_zero_table(ZERO_MACRO_VARIABLES);  // waits for Y or another key, the periodic service running
  show_zero_all_prompt(window, 20, 275, 0);
  // Making the snapshot due now lets the call below read the variables at once instead of waiting
  // out the rest of the 25 ticks.
  macro_next_snapshot_tick = now();
  snapshot_macro_variables();
  macro_shown.full_redraw = -1;
}

void draw_macro_cell(window_rec* window, int16_t n, int16_t x, int16_t y) {
  set_window_colour(window, n == st().selected ? COLOUR_SELECTED : COLOUR_TABLE);
  // Cleared before the tests below, so a cell with nothing to show also loses what the previous
  // block left there.
  clear_window_cells(window, x, y, value_cells);
  // The last block of a range can be partly empty: range 1 fills 33 of the 45 cells and leaves the
  // other 12 blank.
  if (n > st().last) return;
  float value = 0;
  if (read_macro_variable(n, &value) != 0) return;  // refused: the cell stays empty
  char text[64];
  // A vacant variable shows its number with a blank value, which sets it apart from one holding 0.
  if (value == MACRO_VACANT) {
    std::snprintf(text, sizeof text, "%3d                ", int(n));
    draw_window_text(window, x, y, text, value_cells);
    return;
  }
  std::snprintf(text, sizeof text, "%3d ", int(n));
  draw_window_text(window, x, y, text, 4);
  std::snprintf(text, sizeof text, "%14.6f", double(value));
  draw_window_text(window, int16_t(x + 40), y, text, 16);
}

}  // namespace

// --- selection ---

void set_macro_range_from_number() {
  const int16_t n = st().selected;
  st().range = int16_t(n <= 33 ? 1 : n <= 199 ? 2 : n <= 799 ? 3 : 4);
}

// Works from the range as well as the number, so range must be set first. Leaving a range at
// either end enters the neighbouring one at its nearest variable: 34 in range 1 becomes #100, 499
// in range 3 becomes #199. At the outer ends the selection stops at #1 and #999.
void clamp_macro_selection() {
  int16_t& n = st().selected;
  int16_t& range = st().range;
  switch (range) {
    case 1:
      if (n < 1) n = 1;
      else if (n > 33) n = 100, range = 2;
      break;
    case 2:
      if (n < 100) n = 33, range = 1;
      else if (n > 199) n = 500, range = 3;
      break;
    case 3:
      if (n < 500) n = 199, range = 2;
      else if (n > 699) n = 800, range = 4;
      break;
    default:
      if (n < 800) n = 699, range = 3;
      else if (n > 999) n = 999;
      break;
  }
  // Reading the value into macro_shown lets the drawing pass see a change of it. If the read is
  // refused, the former value stays.
  float value = 0;
  if (read_macro_variable(n, &value) == 0) macro_shown.value = value;
}

void set_macro_range_bounds() {
  // A range outside 1 to 4 is treated as range 1, which keeps the table index valid.
  const int16_t r = st().range >= 1 && st().range <= 4 ? st().range : 1;
  st().first = macro_ranges[r].first;
  st().last = macro_ranges[r].last;
}

void go_to_macro_variable(int16_t n) {
  st().selected = n;
  set_macro_range_from_number();
  settle_selection();
}

// The input line is cleared after a successful write and not before; when the setting locks the
// variables, the text does not parse or the interpreter refuses the write, the typed text is left
// in place.
void write_selected_macro_variable() {
  if (get_setting(SETTING_MACRO_VAR_LOCK)) return;
  float value = 0;
  if (parse_input_line_number(&value, 6, 12) == 0) {
    invalid_number();
    return;
  }
  if (write_macro_variable(st().selected, value) != 0) return;
  macro_shown.value = value;
  clear_input_line();
}

void snapshot_macro_variables() {
  // The unsigned subtraction read as a signed difference stays right when the tick counter wraps.
  if (int32_t(uint32_t(now()) - uint32_t(macro_next_snapshot_tick)) < 0) return;
  macro_next_snapshot_tick = int32_t(uint32_t(now()) + snapshot_ticks);
  for (int16_t r = 1; r <= 4; ++r) {
    float* buffer = snapshot_of(macro_snapshot, r);
    for (int16_t n = macro_ranges[r].first; n <= macro_ranges[r].last; ++n) {
      float value = 0;
      // A refused read is stored as vacant, so the comparison never works on a leftover value.
      buffer[n - macro_ranges[r].first] = read_macro_variable(n, &value) == 0 ? value : MACRO_VACANT;
    }
  }
}

// --- the table ---

void handle_macro_variables_key(window_rec* window, int16_t key) {
  // Must come before the switch, since column_step takes its row from previous.
  st().previous = st().selected;
  switch (key) {
    case KUP: step_selection(-1); break;
    case KDOWN: step_selection(1); break;
    case KLEFT: case KRIGHT: go_to_macro_variable(column_step(key)); break;
    case KHOME:
      st().selected = 1;
      st().range = 1;
      settle_selection();
      break;
    case KEND:
      st().range = 4;
      go_to_macro_variable(999);
      break;
    case KHELP: open_popup(fill_macro_help, set_macro_popup_key, -1, -1); break;
    case KZORIG: zero_all(window); break;
    case KWRITE: write_selected_macro_variable(); break;
    default: break;
  }
  // Copied for all keys, so a moved highlight makes macro_shown differ from its drawn copy and
  // brings on a redraw.
  macro_shown.selected = st().selected;
  macro_shown.range = st().range;
}

void draw_macro_variables(window_rec* window) {
  set_window_colour(window, COLOUR_TABLE);
  const bool wide = wide_layout();
  int16_t rows_y = 45;
  if (wide) {
    rows_y = 70;
    draw_window_text(window, 10, 50, " VAR           VALUE        VAR          VALUE        VAR           VALUE", 80);
  } else {
    const font_query_rec font = {17, 10, 1, {0, 0, 0}, 0};
    draw_window_centred_text(window, 5, get_heading_text(HEADING_SYSTEM_VARIABLES), &font);
    const int16_t width = int16_t(window->client_x1 - window->client_x0);
    const int16_t bottom = int16_t(window->client_y1 - window->client_y0);
    set_window_colour(window, COLOUR_LINES);
    draw_window_line(window, 0, 29, width, 29);
    draw_window_line(window, 0, 43, width, 43);
    draw_window_line(window, 213, 43, 213, bottom);
    draw_window_line(window, 426, 43, 426, bottom);
    set_window_colour(window, COLOUR_TABLE);
    draw_window_text(window, 10, 30, " VAR        VALUE           VAR       VALUE           VAR        VALUE", 80);
  }
  // Integer division finds the block of 45 holding the selection. For #650 the position is 151,
  // 150 / 45 is 3, and the block starts at 500 + 135 = #635.
  st().first_shown = int16_t(st().first + macro_shown_count * ((st().position - 1) / macro_shown_count));
  for (int16_t c = 0; c < 3; ++c)
    for (int16_t r = 0; r < macro_rows; ++r)
      draw_macro_cell(window, int16_t(st().first_shown + c * macro_rows + r), column_x[c], int16_t(rows_y + 15 * r));
  set_window_colour(window, COLOUR_TABLE);
}

// --- the page ---

int16_t filter_macro_variables_key(int16_t key) {
  switch (key) {
    case KLEFT: case KRIGHT: case KUP: case KDOWN: case KHOME: case KEND:
    case KZORIG: case KWRITE: case KCANCEL: case KFUN3:
      macro_pending_key = key;
      return 0;
    case KHELP:
      // With a popup already open, HELP is passed on instead of being kept, so it cannot open a
      // second one from here.
      if (get_popup_depth() > 0) return key;
      macro_pending_key = key;
      return 0;
    // RESET is both kept for this page and returned, so whoever calls the filter still gets it.
    case KRESET:
      macro_pending_key = key;
      return key;
    default: return key;
  }
}

void fill_macro_help(popup_items_rec* a) {
  a->title = get_heading_text(HEADING_MACRO_HELP);
  a->x = 200;
  a->y = 50;
  a->width = 380;
  a->count = 4;
  a->items[0] = {get_key_help_text(KEY_HELP_ZERO_ALL), get_help_line_text(HELP_LINE_ZERO_ALL), KZORIG};
  a->items[1] = {get_key_help_text(KEY_HELP_WRITE_VALUE), get_help_line_text(HELP_LINE_WRITE_VALUE), KWRITE};
  a->items[2] = {get_key_help_text(KEY_HELP_FIRST_ENTRY), get_help_line_text(HELP_LINE_FIRST_ENTRY), KHOME};
  a->items[3] = {get_key_help_text(KEY_HELP_LAST_ENTRY), get_help_line_text(HELP_LINE_LAST_ENTRY), KEND};
  a->help_area = 1;
  a->help_rows = 2;
}

// Called with the key of the chosen help item, which then acts as if it had been typed on the
// page.
int16_t set_macro_popup_key(int16_t key) {
  macro_pending_key = key;
  return 0;
}

void draw_macro_variables_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn)
    create_window(w, get_heading_text(HEADING_SYSTEM_VARIABLES), 0, 243, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  if (current_page != PAGE_MACRO_VARIABLES) return;
  snapshot_macro_variables();
  // Part of the compared state, so the start or end of a cycle also redraws the page.
  macro_shown.cycle_running = cycle_running;
  if (rec->redraw || macro_page_redraw) macro_shown.full_redraw = -1;
  if (macro_deferred_key) {
    macro_pending_key = macro_deferred_key;
    macro_deferred_key = 0;
  }
  if (macro_pending_key) {
    int16_t key = macro_pending_key;
    // Cleared before the popup handles the key, so a key found pending afterwards is the one the
    // popup left.
    macro_pending_key = 0;
    if (get_popup_depth() > 0) {
      handle_popup_key(key);  // a chosen item leaves its key pending
      if (get_popup_depth() > 0) return;
      macro_shown.full_redraw = -1;
      key = macro_pending_key;
      macro_pending_key = 0;
      // The popup is gone from the screen before the zero-all question is asked.
      if (key == KZORIG) {
        // Held over one pass: this pass repaints the table where the popup stood, and the next one
        // makes the key pending again and asks the question.
        macro_deferred_key = key;
        key = 0;
      }
    }
    if (key) handle_macro_variables_key(w, key);
  }
  // HELP may just have opened the popup; drawing the table now would paint over it.
  if (get_popup_depth() > 0) return;
  const float* now_values = snapshot_of(macro_snapshot, st().range);
  const float* drawn_values = snapshot_of(macro_snapshot_drawn, st().range);
  // Just the selected range is compared, so a change in another range causes no redraw. For range
  // 1 that is 33 floats.
  const size_t range_bytes = size_t(macro_ranges[st().range].last - macro_ranges[st().range].first + 1) * sizeof(float);
  if (!bytes_differ(&macro_shown, &macro_shown_drawn, sizeof macro_shown) &&
      !bytes_differ(now_values, drawn_values, range_bytes))
    return;
  set_window_highlight(w, page_frame_colour(), 255);
  if (rec->redraw) draw_window(w, -1);
  set_window_opaque_text(w, 1);
  draw_macro_variables(w);
  // Cleared before the copy below. A copy holding -1 would match the next full redraw request and
  // hide it.
  macro_shown.full_redraw = 0;
  macro_page_redraw = 0;
  macro_shown_drawn = macro_shown;
  macro_snapshot_drawn = macro_snapshot;
}

void reset_macro_variables_page_words() {
  macro_page_state = {1, 1, 1, 1, 33, 1, 1};
  // The records are compared byte by byte, so the spare words are zeroed too.
  std::memset(&macro_shown, 0, sizeof macro_shown);
  std::memset(&macro_shown_drawn, 0, sizeof macro_shown_drawn);
  macro_shown.selected = 1;
  macro_shown.range = 1;
  std::memset(&macro_snapshot, 0, sizeof macro_snapshot);
  std::memset(&macro_snapshot_drawn, 0, sizeof macro_snapshot_drawn);
  macro_next_snapshot_tick = 0;
  macro_pending_key = 0;
  macro_deferred_key = 0;
  // Forces a full drawing at the next pass even if the values have not changed.
  macro_page_redraw = -1;
}
