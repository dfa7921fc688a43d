// The WORK ZERO OFFSET page: its rows and axis columns, the keys it shares
// with the active work offset view of page 53, PART ZERO SET, the rows and
// highlights, the prompt line and the help list.
#include "offsets/work_offsets_page.h"

#include <cstdio>
#include <cstring>

#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_conditions.h"
#include "executive/main_loop.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#ifndef ZELK_MILL
#include "lathe/pages/wear_pane.h"
#include "lathe/pages/work_offsets_lathe.h"
#endif
#include "offsets/offset_entry.h"
#include "offsets/offset_page_look.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_offsets_page.h"
#include "pages/axis_positions.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

work_offset_view work_page_view;
int16_t work_page_pending_key;
int16_t work_page_deferred_key;
int16_t work_page_full_redraw;

namespace {

using namespace offset_page_look;

// --- texts ---
constexpr int16_t LABEL_AXIS = 13;          // " AXIS"
constexpr int16_t LABEL_WORK_ZERO = 66;     // "WORK ZERO OFFSET"
constexpr int16_t LABEL_G_CODE = 67;        // "G CODE   "

// --- layout (client pixels) ---
constexpr int16_t title_x = 206, title_y = 1, title_width = 200;
constexpr int16_t heading_y = 18, label_heading_x = 11, axis_heading_x = 128;
constexpr int16_t first_row_y = 34, row_height = 18;
constexpr int16_t label_x0 = 2, label_x1 = 101, value_x0 = 104, column_width = 102;
constexpr int16_t rows_y1 = first_row_y + work_page_visible_rows * row_height - 1;
constexpr scroll_bar_area vertical_bar = {614, first_row_y, 623, rows_y1, 10};
constexpr int16_t prompt_x = 20, prompt_y = rows_y1 + 2, prompt_width = 500;
constexpr int16_t refusal_x = 10;

constexpr const char axis_letters[] = "XYZABCUVWT";

// What page 56 shows; a difference redraws the rows.
struct work_snapshot {
  int16_t coordinate_system, running, has_keys, cursor_row, cursor_column, question_shown;
  int32_t values[work_offset_row_count + 1][work_offset_axis_count];
};

window_rec* page_window;
work_snapshot snapshot_now, snapshot_drawn;
int16_t rows_changed;
int16_t help_key;             // the key the help list handed back
int16_t pocket_columns_seen;  // tool_pocket_columns_active of the last pass

bool has_keys() { return get_current_page() == PAGE_WORK_OFFSETS; }

void take_snapshot() {
  std::memset(&snapshot_now, 0, sizeof snapshot_now);
  snapshot_now.coordinate_system = int16_t(get_setting(SETTING_COORDINATE_SYSTEM));
  snapshot_now.running = cycle_running;
  snapshot_now.has_keys = has_keys() ? 1 : 0;
  snapshot_now.cursor_row = work_page_view.cursor_row;
  snapshot_now.cursor_column = work_page_view.cursor_column;
  snapshot_now.question_shown = work_page_view.question_shown;
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  for (int16_t row = 0; row < work_offset_page_rows(); ++row)
    for (int16_t i = 0; i < shown; ++i) snapshot_now.values[row][axes[i]] = work_offset_value(row, axes[i]);
}

// The table as stored and the axes shown when snapshot_drawn was taken: while
// both are the same, so are the table rows a new snapshot would hold.
int32_t drawn_table[work_offset_row_count][work_offset_axis_count];
int32_t drawn_kept_bits[work_offset_axis_count];
bool drawn_table_valid;

// Every bit of a shown axis's value, none of the others (the snapshot holds 0 there).
void shown_axis_bits(int32_t* kept_bits) {
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  for (int16_t a = 0; a < work_offset_axis_count; ++a) kept_bits[a] = 0;
  for (int16_t i = 0; i < shown; ++i) kept_bits[axes[i]] = -1;
}

// What the page has just drawn becomes snapshot_drawn.
void take_drawn_snapshot() {
  take_snapshot();
  snapshot_drawn = snapshot_now;
  std::memcpy(drawn_table, work_offset_table, sizeof drawn_table);
  shown_axis_bits(drawn_kept_bits);
  drawn_table_valid = true;
}

}  // namespace

// The answer take_snapshot() and a byte compare with snapshot_drawn would
// give, without writing a snapshot: the page looks every pass (a LATHE run in
// MEM draws its screen on nearly every pass) and draws seldom. The snapshot
// holds 0 for an axis not shown and for the G92 row while it is not shown.
bool work_offset_page_differs_from_drawn() {
  const work_snapshot& d = snapshot_drawn;
  if (d.coordinate_system != int16_t(get_setting(SETTING_COORDINATE_SYSTEM)) || d.running != cycle_running ||
      d.has_keys != (has_keys() ? 1 : 0) || d.cursor_row != work_page_view.cursor_row ||
      d.cursor_column != work_page_view.cursor_column || d.question_shown != work_page_view.question_shown)
    return true;
  int32_t kept_bits[work_offset_axis_count];
  shown_axis_bits(kept_bits);
  int32_t difference = 0;
  if (!drawn_table_valid || std::memcmp(kept_bits, drawn_kept_bits, sizeof kept_bits) != 0 ||
      std::memcmp(work_offset_table, drawn_table, sizeof drawn_table) != 0)
    for (int16_t row = 0; row < work_offset_row_count; ++row)
      for (int16_t a = 0; a < work_offset_axis_count; ++a)
        difference |= (work_offset_table[row][a] & kept_bits[a]) ^ d.values[row][a];
  const bool g92_shown = work_offset_page_rows() > work_offset_row_count;
  for (int16_t a = 0; a < work_offset_axis_count; ++a)
    difference |= ((g92_shown ? work_offset_value(g92_offset_row, a) : 0) & kept_bits[a]) ^ d.values[g92_offset_row][a];
  return difference != 0;
}

namespace {

// --- cells ---

// One cell; highlight 2 the cursor cell, 1 the rest of the cursor row, 0 none.
void draw_cell(int16_t x, int16_t width, int16_t y, const char* text, int16_t highlight) {
  draw_offset_cell(page_window, x, y, width, int16_t(row_height - 1), 2, text, highlight, has_keys() ? 1 : 0,
                   FIELD_CENTRE);
}

void draw_prompt_line() {
  window_rec* w = page_window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_CURSOR_TEXT);
  const char* text = "";
  if (work_page_view.question_shown)
    text = get_prompt_text(PROMPT_QUESTION);
  else if (!work_page_view.refusal_key)
    text = get_prompt_text(PROMPT_ENTER_VALUE);
  if (work_page_view.question_shown || !work_page_view.refusal_key) {
    char line[prompt_width / 8 + 1];
    std::snprintf(line, sizeof line, "%-*s", int(prompt_width / 8), text);
    draw_window_field_text(w, prompt_x, prompt_y, line, prompt_width, 0);
  }
  work_page_view.refusal_key = 0;
  set_window_opaque_text(w, 0);
}

void draw_headings() {
  window_rec* w = page_window;
  set_window_opaque_text(w, 0);
  set_window_colour(w, COLOUR_TEXT);
  draw_window_field_text(w, title_x, title_y, get_label_text(LABEL_WORK_ZERO), title_width, FIELD_CENTRE);
  draw_work_offset_headings(w, label_heading_x, axis_heading_x, heading_y, column_width);
  // The grid: under the headings, at the top and the bottom of the rows, and between the columns.
  const uint8_t previous = set_foreground(uint8_t(COLOUR_GRID));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  const int16_t right = int16_t(x0 + value_x0 - 1 + 5 * column_width);
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + heading_y + 14));
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + first_row_y - 1));
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + rows_y1 + 1));
  for (int16_t i = 0; i <= 4; ++i) {
    const int16_t x = int16_t(x0 + 103 + column_width * i);
    draw_vline(x, int16_t(y0 + heading_y), int16_t(y0 + rows_y1 + 1));
  }
  set_foreground(previous);
}

void draw_rows() {
  window_rec* w = page_window;
  work_offset_view& v = work_page_view;
  const int16_t rows = work_offset_page_rows();
  const int16_t first = int16_t(v.cursor_row - v.cursor_row % work_page_visible_rows);
  const int16_t bar_length = int16_t(vertical_bar.y1 - vertical_bar.y0 + 1);
  draw_vertical_scroll_bar(&vertical_bar, COLOUR_BAR, 0, -1, 3210, bar_length, int32_t(first) * 30);
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  set_window_opaque_text(w, 1);
  for (int16_t r = 0; r < work_page_visible_rows; ++r) {
    const int16_t row = int16_t(first + r);
    const int16_t y = int16_t(first_row_y + r * row_height);
    const bool cursor_row = row == v.cursor_row;
    char text[24];
    if (row >= rows) {
      draw_cell(label_x0, int16_t(label_x1 - label_x0 + 1), y, "", 0);
      for (int16_t i = 0; i < work_offset_axis_count; ++i)
        draw_cell(int16_t(value_x0 + column_width * i), int16_t(column_width - 2), y, "", 0);
      continue;
    }
    work_offset_row_label(row, text);
    draw_cell(label_x0, int16_t(label_x1 - label_x0 + 1), y, text, cursor_row ? 2 : 0);
    for (int16_t i = 0; i < work_offset_axis_count; ++i) {
      const int16_t x = int16_t(value_x0 + column_width * i);
      if (i >= shown) {
        draw_cell(x, int16_t(column_width - 2), y, "", 0);
        continue;
      }
      format_work_offset(work_offset_value(row, axes[i]), axes[i], text, sizeof text);
      const int16_t highlight = cursor_row ? (i == v.cursor_column ? 2 : 1) : 0;
      draw_cell(x, int16_t(column_width - 2), y, text, highlight);
      if (highlight == 2 && v.refusal_key && has_keys())
        show_offset_refusal_message(w, refusal_x, prompt_y, v.refusal_key);
    }
  }
  set_window_opaque_text(w, 0);
  if (has_keys()) draw_prompt_line();
  v.refusal_key = 0;
}

// --- keys ---

void entry_key(work_offset_view* view, int16_t key) {
  if (offsets_locked()) return;
  int16_t axes[work_offset_axis_count];
  if (shown_work_axes(axes) == 0) return;
  offset_entry_key = key;
  enter_work_offset_value(-1, key);
  view->question_shown = 0;
  if (get_setting(SETTING_OFFSET_CHNG_TOLERANCE) != 0 && offset_confirm_needed == OFFSET_CONFIRM_WAITING) {
    offset_confirm_needed = 0;
    if (!cycle_running) {
      view->question_shown = -1;
      offset_entry_key = key;
    } else {
      view->refusal_key = KWRITE;
      offset_confirm_answer = 0;
      clear_input_line();
    }
  }
}

}  // namespace

// --- rows and columns ---

int16_t work_offset_page_rows() {
  return get_setting(SETTING_COORDINATE_SYSTEM) == 1 ? work_offset_row_count : int16_t(work_offset_row_count + 1);
}

void work_offset_row_label(int16_t row, char* out) {
  char text[16];
  if (row == 0)
    std::snprintf(text, sizeof text, "G52");
  else if (row <= 6)
    std::snprintf(text, sizeof text, "G%d", 53 + row);
  else if (row < work_offset_row_count)
    std::snprintf(text, sizeof text, "G154 P%d", row - 6);
  else
    std::snprintf(text, sizeof text, "G 92");
  std::snprintf(out, work_offset_label_size, "%-9.9s", text);
}

int16_t shown_work_axes(int16_t* axes) {
  int16_t n = 0;
  // The pages have room for five axis columns (the LATHE's sixth axis shows
  // when one before it is out of use).
  for (int16_t a = 0; a < work_offset_axis_count && n < 5; ++a)
    if (!(axis_switches(a) & SW_DISABLED) && !axis_unavailable(a)) axes[n++] = a;
  return n;
}

void work_axis_heading(int16_t axis, char* out, int size) {
  char letter[3] = {axis_letters[axis < 0 || axis > 9 ? 0 : axis], 0, 0};
  if (axis == 3 && (common_switch_3() & CS3_SWAP_A_C)) {
    letter[0] = 'C';
  } else if ((axis == 3 || axis == 4) && (common_switch_4() & CS4_MAP_4TH_AXIS)) {
    letter[0] = 'A';
    letter[1] = axis == 3 ? '1' : '2';
  }
  std::snprintf(out, size_t(size), "%s%s", letter, get_label_text(LABEL_AXIS));
}

void draw_work_offset_headings(window_rec* w, int16_t label_x, int16_t axis_x, int16_t y, int16_t column_width) {
  draw_window_field_text(w, label_x, y, get_label_text(LABEL_G_CODE), 80, 0);
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  char heading[16];
  for (int16_t i = 0; i < shown; ++i) {
    work_axis_heading(axes[i], heading, sizeof heading);
    draw_window_field_text(w, int16_t(axis_x + column_width * i), y, heading, 80, 0);
  }
}

int32_t work_offset_value(int16_t row, int16_t axis) {
  if (axis < 0 || axis >= work_offset_axis_count) return 0;
  // The G92 row is kept in axis units; shown in the table's.
  if (row == g92_offset_row) return g92_offset[axis] * work_offset_factor(axis);
  if (row < 0 || row >= work_offset_row_count) return 0;
  return work_offset_table[row][axis];
}

void format_work_offset(int32_t value, int16_t axis, char* out, int size) {
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) value = -value;
  char unit[8];
  const bool three = get_axis_unit_label(unit, axis) == 1;
  if constexpr (is_lathe) {
    // X on the diameter; X, Y, Z held ten times finer than the other axes,
    // so the same four (inch) or three (metric, degrees) decimals need ten
    // times the divisor.
    value = scale_for_diameter(value, axis, 0);
    if (value == 0) {
      std::snprintf(out, size_t(size), "%s", three ? "      0.   " : "     0.    ");
      return;
    }
    const double divisor = (three ? 1000.0 : 10000.0) * (axis >= 0 && axis <= 2 ? 10.0 : 1.0);
    std::snprintf(out, size_t(size), three ? "%11.3f" : "%11.4f", double(value) / divisor);
    return;
  }
  if (value == 0)
    std::snprintf(out, size_t(size), "%s", three ? "      0.   " : "     0.    ");
  else if (three)
    std::snprintf(out, size_t(size), "%11.3f", double(value) / 1000.0);
  else
    std::snprintf(out, size_t(size), "%11.4f", double(value) / 10000.0);
}

// --- keys ---

void part_zero_set(work_offset_view* view) {
  // 1.
  if (offsets_locked()) return;
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  const int16_t row = view->cursor_row;
  if (shown == 0 || row < 0 || row >= work_offset_row_count) return;
  if (view->cursor_column < 0 || view->cursor_column >= shown) view->cursor_column = 0;
  const int16_t axis = axes[view->cursor_column];
  // 2-3. The present position reads 0 at once.
  int32_t v = -counts_to_display_units(axis_position_regs[axis][0].load(), axis);
  axis_offsets[axis] = v;
  work_offsets_in_effect[axis] = v;
  // 4-5.
  const int32_t system = get_setting(SETTING_COORDINATE_SYSTEM);
  if (system != 1) {
    g92_offset_in_effect[axis] = g92_offset[axis];
    v -= g92_offset[axis];
  }
  if (system == 0) {
    work_offset_table[0][axis] = 0;
    work_offset_copy[0][axis] = 0;
  }
  // 6-7.
  set_work_offset_axis_value(row, axis, v);
  work_offset_copy[row][axis] = v;
  view->cursor_column = int16_t((view->cursor_column + 1) % shown);
  // 8.
  renew_offset_check_word();
  screen_redraw_request = -1;
}

int16_t handle_work_view_key(work_offset_view* view, int16_t key, int16_t combined) {
  const int16_t rows = work_offset_page_rows();
  const int16_t last = int16_t(rows - 1);
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  work_offset_row = view->cursor_row;
  work_offset_axis = view->cursor_column;
  // The arrows of page 53's view move only while an axis is shown.
  const bool moves = !combined || shown > 0;
  // A cursor row left beyond the last row by a change of setting 33 comes back.
  const bool row_key = key == KUP || key == KDOWN || key == KEND || key == KPUP || key == KPDOWN;
  if (row_key && view->cursor_row > last) view->cursor_row = last;
  switch (key) {
    case KLEFT:
      if (moves && shown > 0) view->cursor_column = view->cursor_column <= 0 ? int16_t(shown - 1) : int16_t(view->cursor_column - 1);
      break;
    case KRIGHT:
      if (moves && shown > 0) view->cursor_column = view->cursor_column >= shown - 1 ? int16_t(0) : int16_t(view->cursor_column + 1);
      break;
    case KUP:
      if (moves) view->cursor_row = view->cursor_row <= 0 ? last : int16_t(view->cursor_row - 1);
      break;
    case KDOWN:
      if (moves) view->cursor_row = view->cursor_row >= last ? int16_t(0) : int16_t(view->cursor_row + 1);
      break;
    case KHOME:
      if (moves) view->cursor_row = 0;
      break;
    case KEND:
      if (moves) view->cursor_row = last;
      break;
    case KPUP:
      if (!moves) break;
      if (combined)
        view->cursor_row = view->cursor_row - 10 < 10 ? int16_t(0) : int16_t(view->cursor_row - 10);
      else
        view->cursor_row = view->cursor_row < 10 ? int16_t(0) : int16_t(view->cursor_row - 10);
      break;
    case KPDOWN:
#ifndef ZELK_MILL
      // The LATHE's OFFSET display pages on from the last work offset row
      // to its next view, the tool wear pane.
      if (!combined && view->cursor_row >= last) {
        offset_view = OFFSET_VIEW_WEAR;
        break;
      }
#endif
      if (moves) view->cursor_row = view->cursor_row + 10 > last ? last : int16_t(view->cursor_row + 10);
      break;
    case KHELP: return -1;
    case KZORIG:
      if (cycle_running) {
        view->refusal_key = KZORIG;
      } else {
        show_zero_all_prompt(view->window, prompt_x, view->prompt_y, 1);
        confirm_and_zero_table(ZERO_WORK_OFFSETS);
      }
      break;
    case KWRITE:
    case KFUN1:
    case KFUN2: entry_key(view, key); break;
    case KFUN4:
      // The LATHE's work offset views have no calculator key.
      if constexpr (is_mill) send_work_offset_to_calculator();
      break;
    case KZSET:
#ifndef ZELK_MILL
      // The LATHE's WORK ZERO OFFSET page measures Z here; its ACTIVE WORK
      // OFFSET view sets the part zero.
      if (!combined) {
        z_face_measure_work_offset(view);
        break;
      }
#endif
      part_zero_set(view);
      break;
    default: break;  // CANCEL, TOOL OFFSET MEASURE and NEXT TOOL: nothing
  }
  return 0;
}

// --- page 56 ---

void handle_work_offset_key(int16_t key) {
  if (handle_work_view_key(&work_page_view, key, 0) != 0) open_popup(fill_work_offset_help, post_work_offset_help_key, -1, 0);
}

void draw_work_zero_offset_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // 1.
  if (!rec->drawn) {
    create_window(w, "", 0, COLOUR_WINDOW, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(w, 0);
  }
  page_window = w;
  work_page_view.window = w;
  work_page_view.prompt_y = prompt_y;
  // 2. The pocket-code legend takes this place while the tool page's cursor is on its pocket columns.
  if (tool_pocket_columns_active != pocket_columns_seen) {
    work_page_full_redraw = -1;
    pocket_columns_seen = tool_pocket_columns_active;
  }
  if (get_current_page() == PAGE_JOG_OFFSETS && tool_pocket_columns_active == -1) return;
  // 3.
  const bool page_changed = work_offset_page_differs_from_drawn();
  // 4. The help list takes the keys while it is open.
  if (!route_help_list_key(work_page_pending_key, work_page_deferred_key, work_page_full_redraw, help_key)) return;
  if (work_page_pending_key) {
    handle_work_offset_key(work_page_pending_key);
    if (get_popup_depth() == 0) rows_changed = -1;
  }
  // 5.
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_WORK_OFFSETS));
  // 6.
  if (rec->redraw) work_page_full_redraw = -1;
  if (page_changed) rows_changed = -1;
  // 7.
  if (get_popup_depth() == 0) {
    if (work_page_full_redraw) {
      draw_window(w, -1);
      draw_headings();
      draw_rows();
      take_drawn_snapshot();
      work_page_full_redraw = 0;
      rows_changed = 0;
    } else if (rows_changed) {
      draw_rows();
      take_drawn_snapshot();
      rows_changed = 0;
    }
  }
  work_page_pending_key = 0;
}

int16_t filter_work_offset_key(int16_t key) {
  const bool taken = (key >= KLEFT && key <= KPDOWN) || key == KZORIG || key == KWRITE || key == KCANCEL ||
                     key == KTLM || key == KXTL || key == KFUN1 || key == KFUN2 || key == KFUN4 || key == KZSET ||
                     (is_lathe && key == KFUN3) || (key == KHELP && get_popup_depth() == 0);
  if (!taken) return key;
  work_page_pending_key = key;
  return 0;
}

void fill_work_offset_help(popup_items_rec* area) {
  struct item {
    int16_t text, help, key;
  };
  static constexpr item items[] = {{0, 31, KZORIG}, {8, 32, KZSET},  {13, 28, KWRITE},
                                   {14, 29, KFUN1}, {15, 30, KFUN2}, {7, 15, KFUN4}};
  // The LATHE's list ends before the calculator line.
  const int count = is_mill ? 6 : 5;
  for (int i = 0; i < count; ++i)
    area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
  area->title = get_label_text(LABEL_WORK_ZERO);
  area->count = uint8_t(count);
  area->x = 100;
  area->y = 25;
  area->width = 430;
  area->help_area = 1;
  area->help_rows = 3;
}

int16_t post_work_offset_help_key(int16_t key) {
  help_key = key;
  return 0;
}

void reset_work_offsets_page_words() {
  work_page_view = {};
  work_page_pending_key = 0;
  work_page_deferred_key = 0;
  work_page_full_redraw = -1;
  page_window = nullptr;
  std::memset(&snapshot_now, 0, sizeof snapshot_now);
  std::memset(&snapshot_drawn, 0, sizeof snapshot_drawn);
  std::memset(drawn_table, 0, sizeof drawn_table);
  std::memset(drawn_kept_bits, 0, sizeof drawn_kept_bits);
  drawn_table_valid = false;
  rows_changed = 0;
  help_key = 0;
  pocket_columns_seen = 0;
}
