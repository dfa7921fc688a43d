// The lathe's work offset pages: Z FACE MEASURE of the WORK ZERO OFFSET page
// and the ACTIVE WORK OFFSET view of the program offsets page with its pass,
// frame, rows, prompt line, keys and help list.
#include "lathe/pages/work_offsets_lathe.h"

#include <cstdio>
#include <cstring>

#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "lathe/control/command_blocks.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_offsets_page.h"
#include "offsets/work_offsets_page.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Shows the work offsets as a table of ten rows and up to five axes, and adds two routines that
// work on the offset tables themselves. The key filter parks a key in active_work_pending_key; the
// next draw pass carries it out and then redraws what changed. To find changes, that pass compares
// a snapshot of the shown state with the one kept at the last drawing, so a value altered
// elsewhere appears too. A key chosen in the help list comes back through help_key and is routed
// before the pending key is handled.
work_offset_view active_work_view;
int16_t active_work_pending_key;
int16_t active_work_full_redraw;

namespace {

// --- texts ---
constexpr int16_t HEADING_ACTIVE_WORK = 56;    // "ACTIVE WORK OFFSET"
constexpr int16_t LABEL_NO_TOOL_HOME = 193;    // "NO TOOL HOME"

// --- colours ---
constexpr int16_t COLOUR_WINDOW = 243;
constexpr int16_t COLOUR_TEXT = 0;
constexpr int16_t COLOUR_CURSOR = 192;
constexpr int16_t COLOUR_GRID = 192;
constexpr int16_t COLOUR_BAR = 23;

// --- layout (client pixels of the program offsets page) ---
constexpr int16_t title_y = 2, heading_y = 20;
constexpr int16_t label_heading_x = 12, axis_heading_x = 129, column_width = 102;
constexpr int16_t first_row_y = 38, row_height = 18, visible_rows = 10;
// The first value cell starts at 105, one pixel right of the grid line at 104, and both repeat
// every 102 pixels; value_x0 and the frame's 104 must therefore move together.
constexpr int16_t label_x0 = 2, label_width = 100, value_x0 = 105;
// Ten rows of 18 pixels from y 38 end at 217, which puts the prompt at 222. The bottom grid line,
// the scroll bar and the prompt follow from this value.
constexpr int16_t rows_y1 = first_row_y + visible_rows * row_height - 1;
constexpr int16_t prompt_x = 20, prompt_y = rows_y1 + 5, prompt_width = 580;
constexpr scroll_bar_area vertical_bar = {614, first_row_y, 623, rows_y1, 10};

window_rec* view_window;
active_work_shadow shadow_now, shadow_drawn;
// Stays set while a popup is open, since only a drawing or the reset clears it; a change seen
// under a popup is thus drawn once the popup has closed.
int16_t rows_redraw;
int16_t help_key;      // the key the help list handed back
int16_t deferred_key;  // ORIGIN handed back by a closing help list, for the next pass

// The page number alone is not enough, because the tool view shares this page.
bool is_current() { return get_current_page() == PAGE_OFFSETS_MEM && !combined_view_is_tools; }

// --- drawing ---

void draw_cell(int16_t x, int16_t width, int16_t y, const char* text, int16_t highlight) {
  draw_offset_cell(view_window, x, y, width, int16_t(row_height - 1), 2, text, highlight, is_current() ? 1 : 0,
                   FIELD_CENTRE);
}

// Called on a full redraw alone. Row updates repaint the cells between these lines, so a cell
// widened over a line could damage the grid until the next full redraw.
void draw_active_work_offset_frame() {
  window_rec* w = view_window;
  set_window_opaque_text(w, 0);
  set_window_colour(w, COLOUR_TEXT);
  draw_window_field_text(w, 0, title_y, get_heading_text(HEADING_ACTIVE_WORK), int16_t(w->client_x1 - w->client_x0),
                         FIELD_CENTRE);
  draw_work_offset_headings(w, label_heading_x, axis_heading_x, heading_y, column_width);
  // The grid: at the top, under the headings, at the bottom and between the columns.
  const uint8_t previous = set_foreground(uint8_t(COLOUR_GRID));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  const int16_t right = int16_t(x0 + 104 + 5 * column_width);
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + heading_y - 2));
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + first_row_y - 1));
  draw_hline(int16_t(x0 + label_x0), right, int16_t(y0 + rows_y1 + 1));
  // The five lines fall at 104, 206, 308, 410 and 512. The right edge at 614 gets none, as the
  // scroll bar begins there.
  for (int16_t k = 0; k <= 4; ++k) {
    const int16_t x = int16_t(x0 + 104 + column_width * k);
    draw_vline(x, int16_t(y0 + heading_y - 2), int16_t(y0 + rows_y1 + 1));
  }
  set_foreground(previous);
}

// The question outranks a refusal, and a refusal outranks the standing prompt. Clearing
// refusal_key at the end makes a refusal last for one drawing; the next one brings the standing
// prompt back.
void draw_active_work_offset_prompt() {
  window_rec* w = view_window;
  work_offset_view& v = active_work_view;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_CURSOR);
  // At 8 pixels a character, 580 pixels hold 72 characters plus the terminator. The text is padded
  // with blanks to that width so that it covers a longer line drawn before.
  char line[prompt_width / 8 + 1];
  if (v.question_shown || !v.refusal_key) {
    const char* text = get_prompt_text(v.question_shown ? PROMPT_QUESTION : PROMPT_ENTER_VALUE);
    std::snprintf(line, sizeof line, "%-*s", int(prompt_width / 8), text);
    draw_window_field_text(w, prompt_x, prompt_y, line, prompt_width, 0);
  } else {
    show_offset_refusal_message(w, prompt_x, prompt_y, v.refusal_key);
  }
  v.refusal_key = 0;
  set_window_opaque_text(w, 0);
}

// Brings the cursor into range first, because the page start, the scroll bar and the highlights
// are all worked out from it.
void draw_active_work_offset_rows() {
  work_offset_view& v = active_work_view;
  const int16_t rows = work_offset_page_rows();
  if (v.cursor_row < 0 || v.cursor_row >= rows) v.cursor_row = int16_t(rows - 1);
  // Pages start at multiples of ten: cursor row 23 gives 23 - 3 = 20, so rows 20 to 29 are shown.
  const int16_t first = int16_t(v.cursor_row - v.cursor_row % visible_rows);
  draw_vertical_scroll_bar(&vertical_bar, COLOUR_BAR, 0, -1, rows, visible_rows, first);
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  // The number of shown axes can be smaller than when the column was chosen; the cursor then
  // returns to the first column.
  if (v.cursor_column < 0 || v.cursor_column >= shown) v.cursor_column = 0;
  set_window_opaque_text(view_window, 1);
  char text[24];
  for (int16_t r = 0; r < visible_rows; ++r) {
    const int16_t row = int16_t(first + r);
    const int16_t y = int16_t(first_row_y + r * row_height);
    const bool in_table = row < rows;
    if (in_table) work_offset_row_label(row, text);
    else text[0] = 0;
    const bool cursor_row = in_table && row == v.cursor_row;
    draw_cell(label_x0, label_width, y, text, cursor_row ? 2 : 0);
    for (int16_t i = 0; i < 5; ++i) {
      const int16_t x = int16_t(value_x0 + column_width * i);
      // Cells past the last row or the last shown axis are still drawn, empty, so that text from
      // another page of rows does not remain.
      if (!in_table || i >= shown) {
        draw_cell(x, int16_t(column_width - 3), y, "", 0);
        continue;
      }
      format_work_offset(work_offset_value(row, axes[i]), axes[i], text, sizeof text);
      // Highlight 2 marks the cell under the cursor, 1 the rest of its row and 0 the other rows.
      draw_cell(x, int16_t(column_width - 3), y, text, cursor_row ? (i == v.cursor_column ? 2 : 1) : 0);
    }
  }
  set_window_opaque_text(view_window, 0);
  if (is_current()) draw_active_work_offset_prompt();
  // Cleared here as well because the prompt is skipped when the view is not current; an old
  // refusal would otherwise show up later.
  v.refusal_key = 0;
}

int16_t post_help_key(int16_t key) {
  help_key = key;
  return 0;
}

}  // namespace

// --- the ACTIVE WORK OFFSET view ---

void snapshot_active_work_offset(active_work_shadow* s) {
  // The comparison runs over the whole structure, so padding and the cells of axes not shown must
  // hold equal bytes in both copies.
  std::memset(s, 0, sizeof *s);
  const work_offset_view& v = active_work_view;
  s->setting_33 = int16_t(get_setting(SETTING_COORDINATE_SYSTEM));
  s->running = cycle_running;
  s->current = is_current() ? 1 : 0;
  s->cursor_row = v.cursor_row;
  s->cursor_column = v.cursor_column;
  s->question_shown = v.question_shown;
  int16_t axes[work_offset_axis_count];
  s->shown_axes = shown_work_axes(axes);
  for (int16_t row = 0; row < work_offset_page_rows(); ++row)
    for (int16_t i = 0; i < s->shown_axes; ++i) s->values[row][axes[i]] = work_offset_value(row, axes[i]);
}

// The view is given its window and prompt position before the shared key handler runs. A result
// other than 0 from that handler opens the help list.
void handle_active_work_offset_key(int16_t key) {
  work_offset_view& v = active_work_view;
  v.window = view_window;
  v.prompt_y = prompt_y;
  v.refusal_key = 0;
  // F3 and F4 have no action on this view; the rest as on the work page,
  // with PART ZERO SET and Page Up's step to row 0 below row 10.
  if (key == KFUN3 || key == KFUN4) return;
  if (handle_work_view_key(&v, key, 1) != 0) open_popup(fill_active_work_offset_help, post_help_key, -1, 0);
}

// One pass: take the snapshot, note what needs redrawing, route the help list's key, carry out the
// pending key, then draw. Drawing comes last so that the effect of a key is visible in the same
// pass.
void draw_active_work_offset_view(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn || !w->created) {
    create_window(w, "", 0, COLOUR_WINDOW, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(w, 0);
  }
  view_window = w;
  active_work_view.window = w;
  active_work_view.prompt_y = prompt_y;
  snapshot_active_work_offset(&shadow_now);
  // Kept in a flag of its own, so a redraw request that arrives while a popup is open waits until
  // the view can be drawn.
  if (rec->redraw) active_work_full_redraw = -1;
  if (std::memcmp(&shadow_now, &shadow_drawn, sizeof shadow_now) != 0) rows_redraw = -1;
  // When the routing ends the pass, the pending key is dropped so that it is not carried out by a
  // later one.
  if (!route_help_list_key(active_work_pending_key, deferred_key, active_work_full_redraw, help_key)) {
    active_work_pending_key = 0;
    return;
  }
  if (active_work_pending_key) {
    handle_active_work_offset_key(active_work_pending_key);
    // A refusal is not part of the snapshot, so the comparison cannot find it; the redraw is
    // forced after a key unless that key opened a popup.
    if (get_popup_depth() == 0) rows_redraw = -1;
  }
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_OFFSETS_MEM));
  if (get_popup_depth() == 0) {
    if (active_work_full_redraw) {
      draw_window(w, -1);
      draw_active_work_offset_frame();
      draw_active_work_offset_rows();
    } else if (rows_redraw) {
      draw_active_work_offset_rows();
    }
    if (active_work_full_redraw || rows_redraw) {
      // Taken again because the key and the range checks on the cursor may have changed the state
      // since the first snapshot. Keeping the older one would cause a needless redraw on the next
      // pass.
      snapshot_active_work_offset(&shadow_now);
      shadow_drawn = shadow_now;
      active_work_full_redraw = 0;
      rows_redraw = 0;
    }
  }
  active_work_pending_key = 0;
}

// Returns 0 for a key it takes and the key itself otherwise. There is one slot, so a second key
// taken before the draw pass replaces the first. HELP is left to others while a popup is open.
int16_t filter_active_work_offset_key(int16_t key) {
  const bool taken = (key >= KLEFT && key <= KPDOWN) || key == KZORIG || key == KWRITE || key == KCANCEL ||
                     key == KTLM || key == KXTL || (key >= KFUN1 && key <= KZSET) ||
                     (key == KHELP && get_popup_depth() == 0);
  if (!taken) return key;
  active_work_pending_key = key;
  return 0;
}

void fill_active_work_offset_help(popup_items_rec* area) {
  struct item {
    int16_t text, help, key;
  };
  // The loop bound and the count below are written out as 4 and must change with this table.
  static constexpr item items[] = {{0, 23, KZORIG}, {8, 34, KZSET}, {14, 29, KFUN1}, {15, 30, KFUN2}};
  for (int i = 0; i < 4; ++i)
    area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
  area->title = get_heading_text(HEADING_ACTIVE_WORK);
  area->count = 4;
  area->x = 100;
  area->y = 20;
  area->width = 430;
  area->help_area = 1;
  area->help_rows = 3;
}

// --- the WORK ZERO OFFSET page ---

void z_face_measure_work_offset(work_offset_view* view) {
  // 1.
  if (get_setting(SETTING_OFFSET_LOCK) != 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return;
  }
  // 2.
  const int16_t row = view->cursor_row;
  // The cursor can stand on a page row that lies outside work_offset_table, so the row is checked
  // before it is used as an index.
  if (row < 0 || row >= work_offset_row_count || !axis_selectable(2)) return;
  // 3-4. Without a tool the tool term is 0 where the changer is disabled
  // (tool 0 has no Z geometry to read).
  const bool changer_disabled = (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) != 0;
  if (current_tool == 0 && !changer_disabled) {
    show_message(get_label_text(LABEL_NO_TOOL_HOME), 0);
    return;
  }
  int32_t tool_z = 0;
  // Tool n is stored at index n - 1. A tool number above the table's size leaves the term at 0.
  if (current_tool >= 1 && current_tool <= tool_offset_count) tool_z = tool_offset_table[TOOL_Z_GEOMETRY][current_tool - 1];
  // With a position of 50000 and a geometry of 12000, setting 33 at 0 stores 50000 - 12000 =
  // 38000; any other value stores 50000 + 12000 = 62000.
  if (get_setting(SETTING_COORDINATE_SYSTEM) != 0) tool_z = -tool_z;
  // 5. In the table's unit (tenths of the axis unit).
  work_offset_table[row][2] = counts_to_display_tenth_units(axis_position_regs[2][0].load(), 2) - tool_z;
  renew_offset_check_word();
}

// Entries in rows not in force return without touching the totals. Row 0, the G 92 row and the
// common row need only the new total, while the active row must first refresh its copy in
// exec_work_offset.
void apply_work_offset_entry(int16_t row, int16_t axis) {
  if (axis < 0 || axis >= offset_term_axes) return;
  const int16_t active = active_work_offset_row_lathe();
  if (row > 0 && row < work_offset_row_count && row == active) {
    // The working copy has the opposite sign to the table: an entry of 1500 is held as -1500.
    exec_work_offset[axis] = -work_offset_axis_value(row, axis);
  } else if (row != 0 && row != g92_offset_row && row != common_work_offset_row) {
    return;
  }
  compute_axis_total_offset(axis);
}

void reset_lathe_work_offset_words() {
  active_work_view = {};
  active_work_pending_key = 0;
  // Makes the first pass draw the whole view, whatever the cleared snapshots say.
  active_work_full_redraw = -1;
  view_window = nullptr;
  std::memset(&shadow_now, 0, sizeof shadow_now);
  std::memset(&shadow_drawn, 0, sizeof shadow_drawn);
  rows_redraw = 0;
  help_key = 0;
  deferred_key = 0;
}
