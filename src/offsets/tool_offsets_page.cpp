// The PROGRAM TOOL OFFSETS page: records and list, sorting, rows and
// highlights, the prompt line, the keys and the help list, and the scroll
// bars the offset pages share.
#include "offsets/tool_offsets_page.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "executive/devices/spigot.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_page_look.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

// Rebuilt from the offset tables on each drawing pass, so it is a copy for display: entry i
// describes tool i + 1, and a write here never reaches the tables.
tool_record tool_records[tool_record_count];
// Row order of the page, as pointers into tool_records. Each rebuild puts it back in tool order,
// and sorting moves these pointers, not the records.
tool_record* tool_list[tool_record_count];
// List row of the cursor, counted from 0 over the whole list, not over the visible rows.
int16_t tool_page_cursor_row;
// Column 0 is the tool number, 1 to 5 are coolant, length and diameter values, 6 to 8 are flutes,
// actual diameter and type, 9 and 10 are pocket and category.
int16_t tool_page_cursor_column;
// 0 shows columns 1 to 5, 1 shows column 6 and up; the tool column stands in both sets.
int16_t tool_page_column_set;
int16_t tool_page_sort_column;
// Holds one key between filter_tool_offsets_key and the next drawing pass, which handles it; a
// second key in between replaces the first.
int16_t tool_page_pending_key;
int16_t tool_page_deferred_key;
// Nonzero asks for window, headings and rows to be drawn again. It stays set while a popup is
// open, because the page clears it only after drawing.
int16_t tool_page_full_redraw;
// Set to -1 by entry_key when a stored value needs confirmation; the prompt line then shows the
// question ahead of any other prompt.
int16_t tool_page_question_shown;
// Key that was refused while a cycle runs. The next drawing of the prompt line reports it, if the
// cursor column has room for it, and clears it.
int16_t tool_page_refusal_key;
int16_t tool_pocket_columns_active;

namespace {

using namespace offset_page_look;

// --- texts ---
constexpr int16_t HEADING_TYPE_NAMES = 1;                    // 1..6: "0-NONE" .. "5-SPOT DRILL"
constexpr int16_t LABEL_INVALID_TOOL = 88;
constexpr int16_t PROMPT_TYPE_LIST = is_mill ? 408 : 102;

// --- colours (palette bytes) ---
constexpr int16_t COLOUR_CURSOR_ROW = 246;
constexpr int16_t COLOUR_PLAIN = 255;
constexpr int16_t COLOUR_TRACK = 119;
constexpr int16_t COLOUR_THUMB = 17;

// --- layout (client pixels) ---
constexpr int16_t heading_y1 = 4, heading_y2 = 22;
constexpr int16_t first_row_y = 38, row_height = 16;
constexpr int16_t tool_x0 = 2, tool_x1 = 101;
// Cells are drawn one pixel narrower than this width, which leaves that pixel for the grid line.
// The first value cell covers 103 to 203, the line stands at 204 and the next cell starts at 205.
constexpr int16_t value_x0 = 103, value_width = 102;
// Last pixel of the last visible row, inclusive, hence the - 1. Both scroll bars and the prompt
// line are placed from it, so they follow a change of row count or height.
constexpr int16_t rows_y1 = first_row_y + tool_page_visible_rows * row_height - 1;
constexpr scroll_bar_area vertical_bar = {614, first_row_y, 623, rows_y1, 10};
constexpr scroll_bar_area horizontal_bar = {2, rows_y1 + 2, 612, rows_y1 + 11, 10};
constexpr int16_t prompt_x = 20, prompt_y = rows_y1 + 13, prompt_width = 580;
constexpr int16_t kwz_x = 21, kwz_y = 3;

// An exact zero shows no decimals. Both texts are ten characters long, and the blanks behind the
// point take the room of three metric or four inch decimals.
const char* const zero_text_metric = "     0.   ";
const char* const zero_text_inch = "    0.    ";

// What the page shows besides the records; a difference redraws the rows.
struct page_snapshot {
  // The snapshots are compared byte by byte, so keep every field the same type: padding between
  // mixed types could differ while the values are equal.
  int16_t changer_type, display, row_count, diameters, spindle_tool, spigot_on, spigot_position, spigot_positions;
  int16_t running, has_keys, cursor_row, cursor_column, column_set, sort_column, question_shown;
};

// Window of the latest pass. The scroll bar drawers take their origin from it and fall back to 0,
// 0 while it is null.
window_rec* page_window;
// The state read in this pass and the state at the last drawing of the rows.
page_snapshot snapshot_now, snapshot_drawn;
tool_record records_drawn[tool_record_count];
// Stays set until the rows are drawn. records_drawn is brought up to date even when a popup holds
// the drawing back, so without this flag such a change would be lost.
int16_t rows_changed;
int16_t help_key;           // the key the help list handed back

bool has_keys() { return get_current_page() == PAGE_JOG_OFFSETS; }
bool spigot_fitted() { return (common_switch_1() & CS1_COOLANT_SPIGOT) != 0; }

// The LATHE gives 0 here, which keeps the pocket and category columns off its page.
int16_t changer_type() {
  if constexpr (is_mill) return tool_changer_type();
  return 0;
}
// Changer types from 5 up add columns 9 and 10, and last_column moves from 8 to 10 with them.
bool pocket_columns() { return changer_type() >= 5; }
int16_t last_column() { return pocket_columns() ? 10 : 8; }

// The tool column belongs to both sets, so moving onto it keeps the set that is shown.
int16_t column_set_of(int16_t column, int16_t set) {
  if (column == 0) return set;
  return column >= 6 ? 1 : 0;
}

// Horizontal position and width of a column's cell as shown in its set.
int16_t cell_x(int16_t column) {
  if (column == 0) return tool_x0;
  // Both sets share the same five places: columns 1 and 6 start at 103, and column 8 has slot 2
  // and starts at 103 + 2 * 102 = 307.
  int16_t slot = column <= 5 ? int16_t(column - 1) : int16_t(column - 6);
  return int16_t(value_x0 + slot * value_width);
}
int16_t cell_width(int16_t column) { return column == 0 ? int16_t(tool_x1 - tool_x0 + 1) : int16_t(value_width - 1); }

// Every column is widened to 32 bits so that one comparison serves them all; any column without a
// case of its own sorts by tool number.
int32_t sort_key(const tool_record* r, int16_t column) {
  switch (column) {
    case 1: return r->coolant_position;
    case 2: return r->length_geometry;
    case 3: return r->length_wear;
    case 4: return r->diameter_geometry;
    case 5: return r->diameter_wear;
    case 6: return r->flutes;
    case 7: return r->actual_diameter;
    case 8: return r->type;
    case 9: return r->pocket;
    // Plain char may be signed or unsigned depending on the platform; the cast fixes the order of
    // categories above 127.
    case 10: return static_cast<signed char>(r->category);
    default: return r->tool;
  }
}

void take_snapshot() {
  // Starts from zero so that no byte of an earlier snapshot can take part in the comparison.
  snapshot_now = {};
  snapshot_now.changer_type = changer_type();
  snapshot_now.display = current_display;
  snapshot_now.row_count = tool_page_row_count();
  snapshot_now.diameters = get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0 ? 1 : 0;
  snapshot_now.spindle_tool = tool_in_spindle.load();
  snapshot_now.spigot_on = spigot_fitted() ? 1 : 0;
  snapshot_now.spigot_position = current_spigot_position();
  snapshot_now.spigot_positions = int16_t(par<PAR_SPIGOT_POSITIONS>());
  snapshot_now.running = cycle_running;
  snapshot_now.has_keys = has_keys() ? 1 : 0;
  snapshot_now.cursor_row = tool_page_cursor_row;
  snapshot_now.cursor_column = tool_page_cursor_column;
  snapshot_now.column_set = tool_page_column_set;
  snapshot_now.sort_column = tool_page_sort_column;
  snapshot_now.question_shown = tool_page_question_shown;
}

// --- cells ---

void format_cell(const tool_record* r, int16_t column, char* out, size_t size) {
  switch (column) {
    case 0:
      if (r->tool == tool_in_spindle.load())
        std::snprintf(out, size, "%2d SPINDLE", r->tool);
      else
        std::snprintf(out, size, "%2d", r->tool);
      break;
    case 1:
      // Without a spigot the cell is blanked with ten spaces, whatever position the table holds.
      if (spigot_fitted())
        std::snprintf(out, size, "%2d", r->coolant_position);
      else
        std::snprintf(out, size, "%10s", "");
      break;
    case 2: format_tool_offset(r->length_geometry, out); break;
    case 3: format_tool_offset(r->length_wear, out); break;
    case 4: format_tool_offset(r->diameter_geometry, out); break;
    case 5: format_tool_offset(r->diameter_wear, out); break;
    case 6: std::snprintf(out, size, "  %2d  ", r->flutes); break;
    case 7: format_tool_offset(r->actual_diameter, out); break;
    // Type 0 uses heading 1 and type 5 heading 6. The builder has already turned types outside
    // 0..5 into 0, so the heading number stays in the list of type names.
    case 8: std::snprintf(out, size, "%s", get_heading_text(int16_t(HEADING_TYPE_NAMES + r->type))); break;
    case 9: std::snprintf(out, size, "%2d", r->pocket); break;
    case 10: {
      // Category 0 means that no pocket holds the tool, and it must not reach the text as a
      // terminator.
      const char shown = r->category ? r->category : ' ';
      int16_t at_change = 0;
      // Pocket 0 never gets the asterisk: a tool found in no pocket also carries 0 and would
      // otherwise be marked whenever the carousel reports 0.
      if constexpr (is_mill) at_change = r->pocket >= 1 && r->pocket <= number_of_tools() && r->pocket == get_carousel_pocket();
      // Both formats give nine characters, so the asterisk takes the place of a blank and the text
      // keeps its width.
      std::snprintf(out, size, at_change ? "      %1c *" : "      %1c  ", shown);
      break;
    }
    default: out[0] = 0; break;
  }
}

// The columns of the shown set, tool column first.
int16_t shown_columns(int16_t* columns) {
  int16_t n = 0;
  columns[n++] = 0;
  if (tool_page_column_set == 0) {
    for (int16_t c = 1; c <= 5; ++c) columns[n++] = c;
  } else {
    // At most five columns follow the tool column, so the caller's array of eight has room to
    // spare; without pocket columns this stops at 8.
    for (int16_t c = 6; c <= last_column(); ++c) columns[n++] = c;
  }
  return n;
}

// One cell; highlight 2 the cursor cell, 1 the rest of the cursor row, 0 none.
void draw_cell(int16_t column, int16_t y, const char* text, int16_t highlight) {
  const int16_t flags = column == 1 ? FIELD_CENTRE : 0;
  draw_offset_cell(page_window, cell_x(column), y, cell_width(column), row_height, 1, text, highlight,
                   has_keys() ? 1 : 0, flags);
}

// Takes the row both as a list position, for content and highlight, and as a screen position, for
// y. Screen row 3 starts at 38 + 3 * 16 = 86.
void draw_row(int16_t list_row, int16_t screen_row, int16_t row_count) {
  int16_t columns[8];
  const int16_t n = shown_columns(columns);
  const int16_t y = int16_t(first_row_y + screen_row * row_height);
  char text[40];
  for (int16_t i = 0; i < n; ++i) {
    const int16_t c = columns[i];
    int16_t highlight = 0;
    if (list_row == tool_page_cursor_row) {
      // The tool column is highlighted only when the cursor is on it; the paler row highlight
      // leaves it out.
      if (c == tool_page_cursor_column) highlight = 2;
      else if (c != 0) highlight = 1;
    }
    // Rows past the end of the list are still drawn, as empty cells, so that text from an earlier
    // page does not stay on the screen.
    if (list_row >= row_count)
      text[0] = 0;
    else
      format_cell(tool_list[list_row], c, text, sizeof text);
    draw_cell(c, y, text, list_row < row_count ? highlight : 0);
  }
}

// --- prompt line ---

void draw_prompt_line() {
  window_rec* w = page_window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_CURSOR_TEXT);
  // Read before any branch, because every way out of this method clears the word.
  const int16_t refusal = tool_page_refusal_key;
  const char* text = "";
  clear_window_cells(w, prompt_x, prompt_y, int16_t(prompt_width / 8));
  bool refusal_after = false;
  // The order of the cases is a ranking: an open question hides the spigot display, the type list
  // and the entry prompt, and a refusal waiting at that moment is dropped unseen.
  if (tool_page_question_shown) {
    text = get_prompt_text(PROMPT_QUESTION);
  } else if (spigot_fitted() && tool_page_cursor_column == 1) {
    // In the coolant column the refusal takes the place of the label, while in the other value
    // columns it is written over the prompt.
    if (refusal) {
      show_offset_refusal_message(w, prompt_x, prompt_y, refusal);
    } else {
      draw_window_field_text(w, prompt_x, prompt_y, get_label_text(LABEL_CLNT_POS), prompt_width, 0);
    }
    const int16_t position = current_spigot_position();
    char number[16];
    // A position outside 1..PAR_SPIGOT_POSITIONS is shown as blanks instead of a number.
    if (position >= 1 && position <= par<PAR_SPIGOT_POSITIONS>())
      std::snprintf(number, sizeof number, "   %d    ", position);
    else
      std::snprintf(number, sizeof number, "   ");
    set_window_colour(w, COLOUR_CURSOR_TEXT);
    draw_window_field_text(w, 90, prompt_y, number, 64, 0);
    tool_page_refusal_key = 0;
    set_window_opaque_text(w, 0);
    // Leaves early because this case has drawn its own texts; the padded line below would wipe
    // them out.
    return;
  } else if (tool_page_cursor_column == 8) {
    text = get_prompt_text(PROMPT_TYPE_LIST);
    refusal_after = true;
  } else if (tool_page_cursor_column != 0) {
    text = get_prompt_text(PROMPT_ENTER_VALUE);
    refusal_after = true;
  }
  // Padded with blanks so the text of a longer prompt before it is gone too.
  char line[prompt_width / 8 + 1];
  // 580 / 8 gives 72 characters, and the buffer has one more for the terminator. The minus sign
  // pads on the right, and a longer prompt is cut off at 72.
  std::snprintf(line, sizeof line, "%-*s", int(prompt_width / 8), text);
  draw_window_field_text(w, prompt_x, prompt_y, line, prompt_width, 0);
  // Comes after the prompt, since the padded line would otherwise cover the message.
  if (refusal_after && refusal) show_offset_refusal_message(w, prompt_x, prompt_y, refusal);
  tool_page_refusal_key = 0;
  set_window_opaque_text(w, 0);
}

// --- headings and grid ---

void draw_heading(int16_t column, const char* first, const char* second) {
  window_rec* w = page_window;
  const int16_t x = cell_x(column), width = cell_width(column);
  // A null text leaves its line alone; headings of one line pass null first and so stand on the
  // lower line, next to the rows.
  if (first) draw_window_field_text(w, x, heading_y1, first, width, FIELD_CENTRE);
  if (second) draw_window_field_text(w, x, heading_y2, second, width, FIELD_CENTRE);
}

void draw_tool_offsets_headers() {
  window_rec* w = page_window;
  set_window_opaque_text(w, 0);
  set_window_colour(w, COLOUR_TEXT);
  draw_heading(0, nullptr, get_label_text(LABEL_TOOL));
  if (tool_page_column_set == 0) {
    // The same stored value is headed as diameter or radius according to the setting, which is why
    // the snapshot carries it too.
    const char* diameter = get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0 ? "D(DIA)" : "R(RAD)";
    draw_heading(1, get_label_text(LABEL_COOLANT), get_label_text(LABEL_POSITION));
    draw_heading(2, get_label_text(LABEL_LENGTH), get_label_text(LABEL_GEOMETRY));
    draw_heading(3, nullptr, get_label_text(LABEL_WEAR));
    draw_heading(4, diameter, get_label_text(LABEL_GEOMETRY));
    draw_heading(5, nullptr, get_label_text(LABEL_WEAR));
  } else {
    draw_heading(6, nullptr, "FLUTES");
    draw_heading(7, "ACTUAL", "DIAMETER");
    draw_heading(8, get_label_text(LABEL_TOOL), "TYPE");
    if (pocket_columns()) {
      draw_heading(9, get_label_text(LABEL_TOOL), "POCKET");
      draw_heading(10, get_label_text(LABEL_TOOL), "CATEGORY");
    }
  }
  // The grid: a line under the headings and one between the columns.
  const uint8_t previous = set_foreground(uint8_t(COLOUR_TEXT));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  // Runs two pixels above the first row, from the tool column to 103 + 5 * 102 - 1 = 612, where
  // the last vertical line stands.
  draw_hline(int16_t(x0 + tool_x0), int16_t(x0 + value_x0 + 5 * value_width - 1), int16_t(y0 + first_row_y - 2));
  // Six lines enclose five columns, at client x 102, 204 and so on up to 612. These are the pixels
  // the cells leave free, so drawing rows does not erase the grid.
  for (int16_t k = 0; k <= 5; ++k) {
    const int16_t x = int16_t(x0 + value_x0 - 1 + k * value_width);
    draw_vline(x, y0, int16_t(y0 + rows_y1));
  }
  // The foreground belongs to the graphics driver, not to this page, so the earlier colour is put
  // back.
  set_foreground(previous);
}

// --- rows ---

void draw_tool_offsets_rows() {
  window_rec* w = page_window;
  const int16_t row_count = tool_page_row_count();
  // 1. The cursor back inside the list.
  if (tool_page_cursor_row < 0 || tool_page_cursor_row > row_count) tool_page_cursor_row = 0;
  // A column beyond the last possible one falls back to the tool column.
  if (tool_page_cursor_column < 0 || tool_page_cursor_column > tool_page_last_column) tool_page_cursor_column = 0;
  // The list turns by whole pages instead of scrolling by rows: were ten rows visible, cursor row
  // 23 would give 23 - 3 = 20 as the first row.
  int16_t first = int16_t(tool_page_cursor_row - tool_page_cursor_row % tool_page_visible_rows);
  if (tool_page_cursor_row == row_count) first = int16_t(row_count - tool_page_visible_rows);
  // 2.
  sort_tool_offset_list(tool_page_sort_column);
  const int16_t bar_length = int16_t(vertical_bar.y1 - vertical_bar.y0 + 1);
  // Total and first row are counted as ten units a row, so 200 rows make 2000 units. No bar is
  // drawn when the total does not exceed the bar's length in pixels.
  draw_vertical_scroll_bar(&vertical_bar, COLOUR_BAR, 0, -1, int32_t(row_count) * 10, bar_length, int32_t(first) * 10);
  // 3-4. Every visible row is drawn again, so the previous cursor row keeps no highlight.
  set_window_opaque_text(w, 1);
  for (int16_t r = 0; r < tool_page_visible_rows; ++r) draw_row(int16_t(first + r), r, row_count);
  const int16_t hbar_length = int16_t(horizontal_bar.x1 - horizontal_bar.x0 + 1);
  // The two column sets are positions 0 and 500 of 800. With 611 units visible the thumb takes
  // half of the bar, on the left for set 0 and against the right end for set 1.
  draw_horizontal_scroll_bar(&horizontal_bar, COLOUR_BAR, 0, -1, 800, hbar_length, int32_t(tool_page_column_set) * 500);
  set_window_colour(w, COLOUR_CURSOR_TEXT);
  set_background(has_keys() ? uint8_t(COLOUR_CURSOR_FILL) : uint8_t(w->background));
  set_window_background(w, has_keys() ? COLOUR_CURSOR_FILL : w->background);
  draw_window_field_text(w, kwz_x, kwz_y, get_heading_text(HEADING_KWZ_ON), 56, 0);
  // Gives the window its page background again after the coloured field, before the prompt line is
  // drawn.
  set_window_background(w, page_background(PAGE_JOG_OFFSETS));
  set_window_opaque_text(w, 0);
  // 5.
  if (has_keys()) draw_prompt_line();
}

// --- keys ---

int16_t selected_tool() {
  const int16_t row = tool_page_cursor_row;
  // A row outside the array or an empty list entry gives 0, which is the index of the first tool
  // and not an error value.
  if (row < 0 || row >= tool_record_count || !tool_list[row]) return 0;
  return tool_list[row]->index;
}

void move_row(int16_t step) {
  const int16_t row_count = tool_page_row_count();
  // With a number typed, either arrow jumps to that row and the step is ignored. The number counts
  // from 1, so 12 puts the cursor on row 11.
  if (input_line_length > 0) {
    const int32_t n = typed_row_number();
    if (n >= 1 && n <= row_count) {
      tool_page_cursor_row = int16_t(n - 1);
      clear_input_line();
    } else {
      // The typed text is kept after a bad number, so it can still be corrected.
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    }
    return;
  }
  int16_t row = int16_t(tool_page_cursor_row + step);
  // The cursor wraps at both ends: with 200 rows, up from row 0 leads to 199 and down from 199
  // leads to 0.
  if (row < 0) row = int16_t(row_count - 1);
  if (row >= row_count) row = 0;
  tool_page_cursor_row = row;
}

void move_column(int16_t key) {
  const int16_t set_before = tool_page_column_set;
  int16_t column = tool_page_cursor_column, set = tool_page_column_set;
  if (key == KLEFT) {
    if (column == 0) {
      // Left from the tool column wraps to the last column, which is in the second set, so the set
      // has to change with it.
      column = last_column();
      set = 1;
    } else {
      --column;
      // Crossing between columns 6 and 5 changes the set; a step from 1 to 0 keeps it.
      set = column_set_of(column, set);
    }
  } else {
    // The comparison is >= so that a cursor left on column 9 or 10 still wraps to 0 if the pocket
    // columns are no longer offered.
    if (column >= last_column()) {
      column = 0;
      set = 0;
    } else {
      ++column;
      set = column_set_of(column, set);
    }
  }
  tool_page_cursor_column = column;
  tool_page_column_set = set;
  // The headings differ between the sets, so drawing only the rows would leave the old ones
  // standing.
  if (set != set_before) tool_page_full_redraw = -1;
}

// What is cleared depends on the cursor column: pocket entries for 9 and 10, tool types for 8, the
// tool offsets for the others. A running cycle turns each of them into a refusal for the prompt
// line.
void origin_key() {
  const int16_t column = tool_page_cursor_column;
  window_rec* w = page_window;
  const bool empty = input_line_length == 0;
  if (column == 9 || column == 10) {
    if (cycle_running) {
      tool_page_refusal_key = KZORIG;
    } else {
      // The question about clearing everything appears for an empty input line or a single 0 or 1;
      // other typed text goes to the pocket entry without it.
      if (empty || (input_line_length == 1 && (input_line[0] == '1' || input_line[0] == '0')))
        show_zero_all_prompt(w, prompt_x, prompt_y, 1);
      edit_tool_pocket_entry(KZORIG);
    }
    // Cleared only after the pocket entry has been called, and after a refusal as well.
    clear_input_line();
  } else if (column == 8) {
    if (cycle_running) {
      tool_page_refusal_key = KZORIG;
    } else {
      show_zero_all_prompt(w, prompt_x, prompt_y, 1);
      confirm_and_clear_tool_types();
    }
  } else if (cycle_running) {
    tool_page_refusal_key = KZORIG;
    clear_input_line();
  } else if (empty) {
    // Zeroing the table needs an empty input line; with something typed the key does nothing here
    // and the text stays.
    show_zero_all_prompt(w, prompt_x, prompt_y, 1);
    confirm_and_zero_table(ZERO_TOOL_OFFSETS);
  }
}

// Passes tool, column and key to the entry code through shared words, so all three must be set
// before enter_tool_data_value is called. It then decides whether the outcome needs a question or
// a refusal.
void entry_key(int16_t key) {
  const int16_t column = tool_page_cursor_column;
  if (column == 0) return;
  if (column == 9 || column == 10) {
    offset_tool_index = selected_tool();
    edit_tool_pocket_entry(key);
    clear_input_line();
    return;
  }
  if (offsets_locked()) return;
  offset_tool_index = selected_tool();
  // The entry code counts its columns without the tool number: page column 2 becomes 1 and column
  // 7 becomes 6, while the type has a code of its own.
  offset_entry_column = column == 8 ? ENTRY_TOOL_TYPE : int16_t(column - 1);
  // A tool type is stored as typed whichever key stores it.
  offset_entry_key = column == 8 ? KFUN1 : key;
  enter_tool_data_value();
  tool_page_question_shown = 0;
  // The tolerance check covers lengths and diameters; coolant position, flutes and type are no
  // dimensions and pass without it.
  const bool checked = column == 2 || column == 3 || column == 4 || column == 5 || column == 7;
  if (checked && get_setting(SETTING_OFFSET_CHNG_TOLERANCE) != 0 && offset_confirm_needed) {
    offset_confirm_needed = 0;
    if (!cycle_running) {
      // The question stays open across passes, and the line below puts the pressed key back into
      // the shared word for when it is answered.
      tool_page_question_shown = -1;
      offset_entry_key = key;
    } else {
      // During a cycle no question can be left open, so the pending answer and the typed text are
      // dropped. The refusal is reported as KWRITE whichever of the three keys was pressed.
      tool_page_refusal_key = KWRITE;
      offset_confirm_answer = 0;
      clear_input_line();
    }
  }
}

void calculator_key() {
  // The value of the cursor cell; other columns give 0.
  const int16_t codes[tool_page_last_column + 1] = {0, 0, 1, 2, 3, 4, 0, 5, 0, 0, 0};
  const int16_t column = tool_page_cursor_column;
  // The entry column is borrowed for the call and put back afterwards, because a pending
  // confirmation may still refer to it.
  const int16_t kept = offset_entry_column;
  offset_tool_index = selected_tool();
  // These codes differ from those in entry_key: the actual diameter, column 7, is 5 here but 6
  // there.
  offset_entry_column = column >= 0 && column <= tool_page_last_column ? codes[column] : 0;
  send_tool_offset_to_calculator();
  offset_entry_column = kept;
}

// Looks through the displayed rows only; a tool that is not among them leaves the cursor where it
// is.
void move_cursor_to_tool(int16_t index) {
  for (int16_t r = 0; r < tool_page_row_count(); ++r)
    if (tool_list[r] && tool_list[r]->index == index) {
      tool_page_cursor_row = r;
      return;
    }
}

// Checks the locks and the machine state first, then marks the manual queue busy, queues the tool
// change with its moves and releases the queue. Each refusal returns before the queue is marked.
// On the LATHE the body is empty.
void next_tool_key() {
  if constexpr (is_mill) {
    // 1.
    if (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) {
      show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
      return;
    }
    // 2.
    update_manual_jog_limits();
    const int16_t type = tool_changer_type();
    bool pocket_has_tool = false;
    // Bounded by both the tool count and the table size, since the count comes from elsewhere and
    // could exceed the array. Pocket 0 is included.
    if (type >= 5)
      for (int16_t p = 0; p <= number_of_tools() && p < pocket_table_size; ++p)
        if (pocket_tool_table[p] != 0) pocket_has_tool = true;
    if (last_key != KTLM) return;
    // 4.
    if (type >= 5 && !pocket_has_tool) {
      show_message(get_label_text(LABEL_INVALID_TOOL), 0);
      return;
    }
    // 3.
    if (check_manual_action_allowed() == 0 || refuse_if_alarm_or_busy(2) != 0 || require_axes_zeroed() != 0) return;
    if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
      show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
      return;
    }
    reset_program_execution();
    // Marks the queue as being filled; every branch below runs on to the line that sets it back,
    // so do not add a return in between.
    manual_queue_busy[0] = -1;
    const int16_t spindle = tool_in_spindle.load();
    const int16_t next = int16_t(spindle + 1);
    // The spindle's tool number serves as an index counted from 0, so it points at the following
    // tool: with tool 3 in the spindle, index 3 is the record of tool 4.
    if (spindle >= 0 && spindle < offset_tool_count) {
      offset_tool_index = spindle;
      move_cursor_to_tool(spindle);
    }
    set_jog_step(100);
    if (tc_mode_word == 1) {
      change_tool(next);
      queue_machine_move(0, counts_to_units(axis_position_regs[1][0].load(), 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Y);
      if (!(common_switch_4() & CS4_NO_X_MOVE_NEXT_TOOL)) {
        // One count short of the full travel, on the negative side.
        const int32_t x = counts_to_units(1 - get_axis_parameter(KIND_MAX_TRAVEL, 0), 0);
        queue_machine_move(x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_X);
      }
      // X, Y and Z give axes 0, 1 and 2; any other remembered letter falls back to 2, the Z axis.
      const int16_t jog_axis = last_jog_letter >= 'X' && last_jog_letter <= 'Z' ? int16_t(last_jog_letter - 'X') : 2;
      queue_axis_jog_block(jog_axis);
    } else if (type != 5 && type != 6 && type != 10) {
      change_tool(next);
      queue_axis_jog_block(2);
    } else if (type == 10 && side_mount_action_allowed(0) == 0) {
      show_tc_please_wait(1);
    } else {
      // The next tool the pocket table can give, wrapping after the last to 1.
      const int16_t count = number_of_tools();
      // Numbers run from 1 to count + 1. With a count of 20 and tool 21 in the spindle, next is 22
      // and the search starts again at 1.
      int16_t tool = next;
      for (int16_t tries = 0; tries <= count + 1; ++tries) {
        if (tool > count + 1) tool = 1;
        // Stops at the first tool for which a pocket can be selected, or on coming round to the
        // tool already in the spindle. The limit on tries ends the search when neither happens.
        if (tool == spindle || select_tool_pocket(tool, 0) != 0) break;
        ++tool;
      }
      finish_tool_staging();
      change_tool(tool);
      queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
      queue_axis_jog_block(2);
    }
    manual_queue_busy[0] = 0;
  }
}

void handle_tool_offsets_key(int16_t key) {
  const int16_t row_count = tool_page_row_count();
  switch (key) {
    case KLEFT:
    case KRIGHT: move_column(key); break;
    case KUP: move_row(-1); break;
    case KDOWN: move_row(1); break;
    case KHOME: tool_page_cursor_row = 0; break;
    case KEND: tool_page_cursor_row = int16_t(row_count - 1); break;
    // Pages move ten rows and stop at the ends instead of wrapping: from row 7 this goes to 0.
    case KPUP: tool_page_cursor_row = tool_page_cursor_row < 10 ? int16_t(0) : int16_t(tool_page_cursor_row - 10); break;
    case KPDOWN:
      // Sound form: the cursor stays on a row of the list.
      tool_page_cursor_row = int16_t(tool_page_cursor_row + 10 >= row_count ? row_count - 1 : tool_page_cursor_row + 10);
      break;
    // A choice from the list comes back through post_tool_offsets_help_key, which leaves it in
    // help_key for a later pass.
    case KHELP: open_popup(fill_tool_offsets_help, post_tool_offsets_help_key, -1, 0); break;
    case KZORIG: origin_key(); break;
    case KWRITE:
    case KFUN1:
    case KFUN2: entry_key(key); break;
    case KTLM:
      if (offsets_locked()) break;
      offset_tool_index = selected_tool();
      measure_tool_length();
      break;
    case KXTL: next_tool_key(); break;
    // Takes the column under the cursor as sort column; the rows are put in order when they are
    // next drawn.
    case KFUN3: tool_page_sort_column = tool_page_cursor_column; break;
    case KSORT_BY_TOOL: tool_page_sort_column = 0; break;
    case KFUN4: calculator_key(); break;
    default: break;  // digits, '.', CANCEL and RESET: nothing more
  }
  // Recomputed after each key, because many of them can move the cursor into or out of columns 9
  // and 10.
  if (pocket_columns()) tool_pocket_columns_active = (tool_page_cursor_column == 9 || tool_page_cursor_column == 10) ? -1 : 0;
}

}  // namespace

// --- cells the offset pages share ---

void format_tool_offset(int32_t value, char* out) {
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  if constexpr (is_lathe) {
    // The LATHE's lengths: five decimals in inch, four in metric.
    if (value == 0) {
      std::strcpy(out, metric ? "    0.    " : "   0.     ");
      return;
    }
    // The stored integer counts the last decimal shown: 12345 reads 0.12345 in inch and 1.2345 in
    // metric.
    std::snprintf(out, 41, "%10.*f", metric ? 4 : 5, double(value) / (metric ? 10000.0 : 100000.0));
    return;
  }
  if (value == 0) {
    std::strcpy(out, metric ? zero_text_metric : zero_text_inch);
    return;
  }
  if (metric)
    format_fixed3(value, out);
  else
    format_fixed4(value, out);
}

// Draws one cell in two styles. Without the keys, highlight is ignored and the window's own
// background is used; with them, the highlight selects ground, text colour and frame, and the
// window background is restored at the end.
void draw_offset_cell(window_rec* w, int16_t x, int16_t y, int16_t width, int16_t height, int16_t text_dy,
                      const char* text, int16_t highlight, int16_t keys, int16_t flags) {
  const int16_t ax = int16_t(w->client_x0 + x), ay = int16_t(w->client_y0 + y);
  if (!keys) {
    set_window_colour(w, COLOUR_TEXT);
    set_background(uint8_t(w->background));
    fill_rect(ax, ay, width, height);
    draw_window_field_text(w, x, int16_t(y + text_dy), text, width, flags);
    return;
  }
  const int16_t ground = highlight == 2 ? COLOUR_CURSOR_FILL : highlight == 1 ? COLOUR_CURSOR_ROW : COLOUR_PLAIN;
  const int32_t background = w->background;
  // The driver's background and the window's background are set separately, so both have to change
  // for the filled area and the text to match.
  set_background(uint8_t(ground));
  fill_rect(ax, ay, width, height);
  set_window_background(w, ground);
  set_window_colour(w, highlight == 2 ? COLOUR_CURSOR_TEXT : COLOUR_TEXT);
  draw_window_field_text(w, x, int16_t(y + text_dy), text, width, flags);
  // The frame is drawn last, so neither fill nor text can cover it.
  if (highlight == 2) {
    const uint8_t previous = set_foreground(uint8_t(COLOUR_CURSOR_TEXT));
    draw_frame(ax, ay, int16_t(ax + width - 1), int16_t(ay + height - 1), 1);
    set_foreground(previous);
  }
  set_window_background(w, background);
}

// --- records and sorting ---

int16_t tool_page_row_count() {
  // The setting is held between 6 and the number of tools, so a setting of 3 still shows six rows.
  const int32_t n = get_setting(SETTING_MAX_TOOLS_TO_DISPLAY);
  // The list holds 200 tools (the LATHE's turret 50): a larger setting shows them all.
  return int16_t(n < 6 ? 6 : n > tool_offset_count ? tool_offset_count : n);
}

void build_tool_offset_records() {
  // The loop below includes its upper limit, so the limit is the last valid index of the pocket
  // table.
  const int16_t pockets = int16_t(number_of_tools() < pocket_table_size - 1 ? number_of_tools() : pocket_table_size - 1);
  for (int16_t i = 0; i < tool_record_count; ++i) {
    tool_record& r = tool_records[i];
    // Clears what the last pass left, so a tool that has gone from the pocket table shows pocket 0
    // and no category.
    r = {};
    r.tool = int16_t(i + 1);
    r.index = i;
    tool_list[i] = &r;
    // Sound form: the record past the 200 tools reads no table.
    if (i >= tool_offset_count) continue;
    r.coolant_position = coolant_positions[i];
    r.length_geometry = tool_offset_table[TOOL_LENGTH_GEOMETRY][i];
    r.length_wear = tool_offset_table[TOOL_LENGTH_WEAR][i];
    r.diameter_geometry = tool_offset_table[TOOL_DIAMETER_GEOMETRY][i];
    r.diameter_wear = tool_offset_table[TOOL_DIAMETER_WEAR][i];
    r.flutes = tool_flutes[i];
    r.actual_diameter = actual_diameter[i];
    r.type = tool_types[i] >= 0 && tool_types[i] <= 5 ? tool_types[i] : int16_t(0);
    for (int16_t p = 0; p <= pockets; ++p) {
      // The first pocket holding the tool wins; a second entry for the same tool is not looked at.
      if (pocket_tool_table[p] != r.tool) continue;
      r.pocket = p;
      char flag = ' ';
      if constexpr (is_mill) flag = pocket_flags[p];
      // A blank flag becomes x, which tells a tool in an ordinary pocket from one in no pocket,
      // whose category stays 0.
      r.category = flag == ' ' ? 'x' : flag;
      break;
    }
  }
}

void sort_tool_offset_list(int16_t column) {
  // Covers the tools only; a record past them keeps its place at the end of the list.
  constexpr int16_t n = tool_offset_count;
  // Exchange sort of neighbours; equal values keep their order.
  for (int16_t pass = 0; pass < n - 1; ++pass) {
    bool swapped = false;
    for (int16_t j = 0; j < n - 1 - pass; ++j)
      if (sort_key(tool_list[j], column) > sort_key(tool_list[j + 1], column)) {
        tool_record* t = tool_list[j];
        tool_list[j] = tool_list[j + 1];
        tool_list[j + 1] = t;
        swapped = true;
      }
    // A pass without an exchange means the list is in order, so a list already sorted costs a
    // single pass.
    if (!swapped) break;
  }
  // Tool numbers start at 1, so there are no zeros to move.
  if (column == 0) return;
  // The positive values in front of the zero values: the k-th positive
  // value changes places with the entry at the first zero's position + k.
  int16_t first_zero = -1, zeros = 0, positives = 0;
  // After the ascending sort the list holds negative values, then zeros, then positive ones; this
  // finds where the zeros begin and how long both later groups are.
  for (int16_t j = 0; j < n; ++j) {
    const int32_t v = sort_key(tool_list[j], column);
    if (v == 0) {
      if (first_zero < 0) first_zero = j;
      ++zeros;
    } else if (v > 0) {
      ++positives;
    }
  }
  if (first_zero < 0) return;
  // With -1 0 0 5 7 the zeros start at 1 and number two: the first exchange gives -1 5 0 0 7, the
  // second -1 5 7 0 0. Positive values stay ascending, but the zero entries can change their order
  // among themselves.
  for (int16_t k = 0; k < positives; ++k) {
    tool_record* t = tool_list[first_zero + k];
    tool_list[first_zero + k] = tool_list[first_zero + zeros + k];
    tool_list[first_zero + zeros + k] = t;
  }
}

// --- page 55 ---

void draw_tool_offsets_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // 1.
  if (!rec->drawn) {
    // The window is created once for each time the page is opened, and the sort order then returns
    // to tool number.
    create_window(w, get_heading_text(HEADING_TOOL_OFFSETS), 0, COLOUR_WINDOW, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
    tool_page_sort_column = 0;
    set_window_opaque_text(w, 0);
  }
  // Must be set before anything is drawn, since the rows, headings and scroll bars all take their
  // window from here.
  page_window = w;
  // 2.
  build_tool_offset_records();
  take_snapshot();
  // 3.
  if (rec->redraw) tool_page_full_redraw = -1;
  // 4. The help list takes the keys while it is open.
  if (!route_help_list_key(tool_page_pending_key, tool_page_deferred_key, tool_page_full_redraw, help_key)) return;
  // 5.
  if (bytes_differ(&snapshot_now, &snapshot_drawn, sizeof snapshot_now) ||
      bytes_differ(tool_records, records_drawn, sizeof tool_records))
    rows_changed = -1;
  // Copied whether or not anything is drawn in this pass; rows_changed remembers the difference
  // until then.
  std::memcpy(records_drawn, tool_records, sizeof tool_records);
  // 6.
  if (tool_page_pending_key) {
    handle_tool_offsets_key(tool_page_pending_key);
    // A key can change the prompt line without touching a record, so the rows are always drawn
    // after one.
    rows_changed = -1;
  }
  // 7.
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_JOG_OFFSETS));
  // 8.
  if (get_popup_depth() == 0) {
    // Nothing is drawn under an open popup; both flags keep their values and the drawing is made
    // up once it has closed.
    if (tool_page_full_redraw) {
      draw_window(w, -1);
      draw_tool_offsets_headers();
      draw_tool_offsets_rows();
      // Taken again because the key and the drawing itself can move the cursor; with the earlier
      // snapshot the next pass would find a difference and draw once more.
      take_snapshot();
      snapshot_drawn = snapshot_now;
      tool_page_full_redraw = 0;
      rows_changed = 0;
    } else if (rows_changed) {
      draw_tool_offsets_rows();
      take_snapshot();
      snapshot_drawn = snapshot_now;
      rows_changed = 0;
    }
  }
  // The key is used up even if a popup prevented the drawing, so it cannot act twice.
  tool_page_pending_key = 0;
}

// Returns 0 for a key the page keeps and the key itself for one that others should see. The help
// key is kept only while no popup is open.
int16_t filter_tool_offsets_key(int16_t key) {
  const bool taken = key == '.' || (key >= '0' && key <= '9') || (key >= KLEFT && key <= KPDOWN) || key == KZORIG ||
                     key == KWRITE || key == KCANCEL || key == KTLM || key == KXTL || (key >= KFUN1 && key <= KFUN4) ||
                     (key == KHELP && get_popup_depth() == 0);
  if (taken) {
    tool_page_pending_key = key;
    return 0;
  }
  // RESET is noted here and also passed on, so the page draws again without withholding the key
  // from the rest.
  if (key == KRESET) tool_page_pending_key = key;
  return key;
}

// Each table entry pairs a key text and a help line with the key that the choice stands for. Both
// tables have eight entries, which the loops and the count below rely on.
void fill_tool_offsets_help(popup_items_rec* area) {
  struct item {
    int16_t text, help, key;
  };
  if constexpr (is_mill) {
    static constexpr item items[] = {{2, 9, KSORT_BY_TOOL}, {3, 10, KZORIG}, {4, 11, KTLM}, {5, 12, KXTL},
                                     {14, 29, KFUN1},       {15, 13, KFUN2}, {6, 14, KFUN3}, {7, 15, KFUN4}};
    for (int i = 0; i < 8; ++i)
      area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
    area->x = 100;
    area->width = 430;
  } else {
    static constexpr item items[] = {{0, 23, KZORIG}, {9, 24, KTLM},   {10, 25, KZSET}, {11, 26, KTLR},
                                     {12, 27, KXTL},  {13, 28, KWRITE}, {14, 29, KFUN1}, {15, 30, KFUN2}};
    for (int i = 0; i < 8; ++i)
      area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
    area->x = 200;
    area->width = 400;
  }
  area->title = get_heading_text(HEADING_TOOL_OFFSETS);
  area->count = 8;
  area->y = 20;
  area->help_area = 1;
  area->help_rows = 3;
}

int16_t post_tool_offsets_help_key(int16_t key) {
  help_key = key;
  return 0;
}

// --- scroll bars ---

int16_t scroll_bar_thumb(int16_t start, int16_t end, int16_t length, int32_t total, int32_t visible, int32_t first,
                         int16_t* thumb_start, int16_t* thumb_end) {
  // Returns 0 when everything fits or nothing is visible, and leaves the two results untouched.
  // This also keeps a zero out of the divisions below.
  if (visible >= total || visible <= 0) return 0;
  // Rounded up: 800 units with 611 visible make two pages, and a bar length of 609 gives a thumb
  // of 304 pixels.
  int32_t pages = total / visible + (total % visible ? 1 : 0);
  int32_t thumb = length / pages;
  if (thumb < 2) thumb += 4;
  // Eight pixels at each end belong to the arrows, hence 16 off the length and 8 added. The
  // product is formed in 64 bits so that a large first value cannot overflow.
  int32_t s = start + int32_t(int64_t(first) * (length - 16) / total) + 8;
  int32_t e = s + thumb;
  // Holds the thumb clear of the end arrow without changing its size. For 500 of 800 on the bar
  // above, s is start + 378 and would end at start + 682; with end at start + 610 the thumb
  // becomes start + 297 to start + 601.
  if (e > end - 9 || first == total) {
    e = end - 9;
    s = e - thumb;
  }
  *thumb_start = int16_t(s);
  *thumb_end = int16_t(e);
  return -1;
}

namespace {

// Both bars along a main axis: "along" runs from start to end, "across" is the thickness.
void draw_scroll_bar_along(bool horizontal, int16_t start, int16_t end, int16_t across0, int16_t across1,
                           int16_t colour, int16_t length, int32_t total, int32_t visible, int32_t first) {
  int16_t ts = 0, te = 0;
  // When there is nothing to scroll, track and arrows are left out as well.
  if (scroll_bar_thumb(start, end, length, total, visible, first, &ts, &te) == 0) return;
  // The drawing below is written for a horizontal bar; for a vertical one these two helpers
  // exchange the coordinates.
  auto line = [&](int16_t a0, int16_t c0, int16_t a1, int16_t c1) {
    if (horizontal)
      draw_line(a0, c0, a1, c1);
    else
      draw_line(c0, a0, c1, a1);
  };
  auto fill = [&](int16_t a0, int16_t c0, int16_t a1, int16_t c1) {
    if (horizontal)
      fill_rect_foreground(a0, c0, a1, c1);
    else
      fill_rect_foreground(c0, a0, c1, a1);
  };
  const uint8_t previous = set_foreground(uint8_t(COLOUR_TRACK));
  // Track between the arrows.
  fill(int16_t(start + 8), across0, int16_t(end - 8), across1);
  // Thumb: inside, then its outline.
  set_foreground(uint8_t(COLOUR_THUMB));
  // The order matters from here on: the thumb covers the track, and outline, arrows and edge lines
  // go on top.
  fill(ts, across0, te, across1);
  set_foreground(uint8_t(colour));
  line(ts, across0, te, across0);
  line(te, across0, te, across1);
  line(te, across1, ts, across1);
  line(ts, across1, ts, across0);
  // Arrows: a line 7 pixels in from each end and a triangle pointing out.
  line(int16_t(start + 7), across0, int16_t(start + 7), across1);
  line(int16_t(end - 7), across0, int16_t(end - 7), across1);
  const int16_t middle = int16_t((across0 + across1) / 2);
  for (int16_t k = 0; k < 4; ++k) {
    // Four strokes widen from one pixel to seven, so the tip points to the start; the next line
    // mirrors them at the other end.
    line(int16_t(start + 2 + k), int16_t(middle - k), int16_t(start + 2 + k), int16_t(middle + k));
    line(int16_t(end - 2 - k), int16_t(middle - k), int16_t(end - 2 - k), int16_t(middle + k));
  }
  // The two edge lines along the bar.
  line(start, across0, end, across0);
  line(start, across1, end, across1);
  set_foreground(previous);
}

// Start, end and length of a bar as the drawers take them.
void bar_span(int16_t bar_start, int16_t bar_end, int16_t offset, int16_t* length, int16_t* start, int16_t* end) {
  *start = int16_t(bar_start + offset);
  *end = bar_end;
  // A negative length asks for the whole bar: from 2 to 612 it gives 609. One that is too long is
  // cut to the span, and any other moves the end to start + length.
  if (*length < 0)
    *length = int16_t(*end - *start - 1);
  else if (*length > *end - *start + 1)
    *length = int16_t(*end - *start + 1);
  else
    *end = int16_t(*start + *length);
}

}  // namespace

void draw_horizontal_scroll_bar(const scroll_bar_area* bar, int16_t colour, int16_t offset, int16_t length,
                                int32_t total, int32_t visible, int32_t first) {
  // Bar areas are given in client pixels, so the window's origin is added to reach screen
  // positions.
  const int16_t x0 = page_window ? page_window->client_x0 : 0, y0 = page_window ? page_window->client_y0 : 0;
  int16_t start, end;
  bar_span(int16_t(x0 + bar->x0), int16_t(x0 + bar->x1), offset, &length, &start, &end);
  const int16_t top = int16_t(y0 + bar->y0);
  draw_scroll_bar_along(true, start, end, top, int16_t(top + bar->thickness - 1), colour, length, total, visible, first);
}

void draw_vertical_scroll_bar(const scroll_bar_area* bar, int16_t colour, int16_t offset, int16_t length,
                              int32_t total, int32_t visible, int32_t first) {
  const int16_t x0 = page_window ? page_window->client_x0 : 0, y0 = page_window ? page_window->client_y0 : 0;
  int16_t start, end;
  bar_span(int16_t(y0 + bar->y0), int16_t(y0 + bar->y1), offset, &length, &start, &end);
  // The thickness is counted back from the right edge: ten pixels, from right - 9 to right.
  const int16_t right = int16_t(x0 + bar->x1);
  draw_scroll_bar_along(false, start, end, int16_t(right - 9), right, colour, length, total, visible, first);
}

// --- unused pieces ---

int16_t increment_counter(int16_t* counter) { return ++*counter; }

// Sorts values[first..last] in place, both ends included. A range of one element or none returns
// at once.
void quicksort_words(int16_t* values, int16_t first, int16_t last) {
  if (first >= last) return;
  // Kept as a value, because the exchanges can move the element it was read from.
  const int16_t pivot = values[(first + last) / 2];
  int16_t i = first, j = last;
  while (i <= j) {
    while (values[i] < pivot) ++i;
    while (values[j] > pivot) --j;
    // Equal elements are exchanged too, and both indexes then step on, so the loop also ends when
    // all values are the same. For 3 1 2 the pivot is 1; the first exchange gives 1 3 2 and leaves
    // 3 2 for the second call.
    if (i <= j) {
      const int16_t t = values[i];
      values[i] = values[j];
      values[j] = t;
      ++i;
      --j;
    }
  }
  if (first < j) quicksort_words(values, first, j);
  if (i < last) quicksort_words(values, i, last);
}

void reset_tool_offsets_page_words() {
  std::memset(tool_records, 0, sizeof tool_records);
  // The list now holds null pointers, and sort_tool_offset_list does not test for them, so the
  // records must be built before the rows are sorted or drawn.
  std::memset(tool_list, 0, sizeof tool_list);
  tool_page_cursor_row = 0;
  tool_page_cursor_column = 0;
  tool_page_column_set = 0;
  tool_page_sort_column = 0;
  tool_page_pending_key = 0;
  tool_page_deferred_key = 0;
  // Not 0 like the others: the first pass after a reset has to draw the whole page.
  tool_page_full_redraw = -1;
  tool_page_question_shown = 0;
  tool_page_refusal_key = 0;
  tool_pocket_columns_active = 0;
  page_window = nullptr;
  snapshot_now = {};
  snapshot_drawn = {};
  std::memset(records_drawn, 0, sizeof records_drawn);
  rows_changed = 0;
  help_key = 0;
}
