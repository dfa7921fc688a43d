// The combined offsets page of MEM mode: the pass with its comparison
// throttle, the tool offsets view (headings, rows, prompt line, keys) and the
// active work offset view (drawn here, keyed through the WORK ZERO OFFSET
// page's keys), and the two help lists.
#include "offsets/combined_offsets_page.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/devices/spigot.h"
#include "executive/display_keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/execution.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_page_look.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_offsets_page.h"
#include "screen/draw_primitives.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Runs one page with two views, tool offsets and active work offsets, chosen by
// combined_view_is_tools. The key filter stores a key in combined_pending_key, and the draw pass
// hands it to the handler of the view on show. The pass also compares a snapshot of the shown data
// with the last one drawn, at a limited rate, and redraws the rows when they differ or the whole
// view when the view has changed. While a popup is open nothing is drawn, but the redraw flags
// stay set. The help lists return their chosen key through help_key, which the pass routes before
// handling a pending key.
combined_tool_view combined_tools;
work_offset_view combined_work;
int16_t combined_pending_key;
int16_t combined_deferred_key;
int16_t combined_full_redraw;
// The comparison is due once the tick count has passed this value, which is then moved on from the
// current tick rather than from the old value, so missed comparisons are not made up.
int32_t combined_next_compare_tick;

namespace {

using namespace offset_page_look;

// --- texts ---
constexpr int16_t HEADING_TOOL_HELP = 89;      // "PROGRAM TOOL OFFSET HELP"
constexpr int16_t HEADING_ACTIVE_WORK = 56;    // "ACTIVE WORK OFFSET"
constexpr int16_t LABEL_WORK_ZERO = 66;
constexpr int16_t STATUS_SPINDLE = 112;

// --- layout (client pixels) ---
constexpr int16_t visible_rows = 10, row_height = 20;
constexpr int16_t title_y = 10, kwz_x = 22, kwz_y = 25;
constexpr int16_t heading_y1 = 38, heading_y2 = 54;
constexpr int16_t tool_first_row_y = 72, work_first_row_y = 70;
constexpr int16_t tool_x0 = 2, value_x0 = 104, column_width = 102;
constexpr int16_t work_heading_y = 48, work_label_x = 12, work_axis_x = 129;
constexpr int16_t prompt_x = 20, prompt_width = 500;
// With ten rows of 20 pixels from y 72 the rows end at 271 and the prompt stands at 274. The work
// view starts two pixels higher, so its prompt is at 272; each view must use its own.
constexpr int16_t tool_prompt_y = tool_first_row_y + visible_rows * row_height + 2;
constexpr int16_t work_prompt_y = work_first_row_y + visible_rows * row_height + 2;
constexpr scroll_bar_area tool_bar = {614, tool_first_row_y, 623, tool_first_row_y + visible_rows * row_height - 1, 10};
constexpr scroll_bar_area work_bar = {614, work_first_row_y, 623, work_first_row_y + visible_rows * row_height - 1, 10};

// What the tool offsets view shows.
struct tool_view_snapshot {
  int16_t diameters, row_count, running, spindle_tool, spigot_on, spigot_position, spigot_positions;
  int16_t has_keys, cursor_row, cursor_column, question_shown;
  int16_t coolant[offset_tool_count];
  int32_t offsets[4][offset_tool_count];
};
// What the active work offset view shows.
struct work_view_snapshot {
  int16_t coordinate_system, running, has_keys, cursor_row, cursor_column, question_shown;
  int32_t values[work_offset_row_count + 1][work_offset_axis_count];
};
// One view is on show at a time, so the two layouts share storage. Their bytes cannot tell one
// view from the other; drawn_view_tools does that.
union view_snapshot {
  tool_view_snapshot tools;
  work_view_snapshot work;
};

window_rec* page_window;
view_snapshot snapshot_now, snapshot_drawn;
// Set by a comparison or a key and cleared by a drawing, so a change found while a popup is open
// is not forgotten.
int16_t rows_changed;
int16_t help_key;          // the key a help list handed back
int16_t drawn_view_tools;  // the view last drawn: -1 tools, 0 work, 1 none yet

bool has_keys() { return get_current_page() == PAGE_OFFSETS_MEM; }
bool tools_view() { return combined_view_is_tools != 0; }
// Decides whether the coolant column shows numbers and can be reached by the cursor.
bool spigot_fitted() { return (common_switch_1() & CS1_COOLANT_SPIGOT) != 0; }

// Fills the layout of the current view. Whatever the page shows from outside must be copied here,
// or a change to it will not cause a redraw.
void take_snapshot() {
  // The whole union is cleared because the whole union is compared: bytes the current view does
  // not use must be equal in both copies.
  std::memset(&snapshot_now, 0, sizeof snapshot_now);
  if (tools_view()) {
    tool_view_snapshot& s = snapshot_now.tools;
    s.diameters = get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0 ? 1 : 0;
    s.row_count = tool_page_row_count();
    s.running = cycle_running;
    s.spindle_tool = tool_in_spindle.load();
    s.spigot_on = spigot_fitted() ? 1 : 0;
    // Shown in the prompt line of the coolant column, so a movement of the spigot has to count as
    // a change.
    s.spigot_position = current_spigot_position();
    s.spigot_positions = int16_t(par<PAR_SPIGOT_POSITIONS>());
    s.has_keys = has_keys() ? 1 : 0;
    s.cursor_row = combined_tools.cursor_row;
    s.cursor_column = combined_tools.cursor_column;
    s.question_shown = combined_tools.question_shown;
    for (int16_t t = 0; t < offset_tool_count; ++t) {
      s.coolant[t] = coolant_positions[t];
      // The snapshot may have room for more tools than the offset table holds; the extra entries
      // are 0 instead of a read past the table.
      for (int16_t c = 0; c < 4; ++c) s.offsets[c][t] = t < tool_offset_count ? tool_offset_table[c][t] : 0;
    }
  } else {
    work_view_snapshot& s = snapshot_now.work;
    s.coordinate_system = int16_t(get_setting(SETTING_COORDINATE_SYSTEM));
    s.running = cycle_running;
    s.has_keys = has_keys() ? 1 : 0;
    s.cursor_row = combined_work.cursor_row;
    s.cursor_column = combined_work.cursor_column;
    s.question_shown = combined_work.question_shown;
    int16_t axes[work_offset_axis_count];
    const int16_t shown = shown_work_axes(axes);
    // Values are stored by axis number, not by screen column, and axes that are not shown keep
    // their 0.
    for (int16_t row = 0; row < work_offset_page_rows(); ++row)
      for (int16_t i = 0; i < shown; ++i) s.values[row][axes[i]] = work_offset_value(row, axes[i]);
  }
}

void draw_centred_title(int16_t heading, int16_t width) {
  const font_query_rec query = {17, width, 1, {0, 0, 0}, 0};
  set_window_colour(page_window, COLOUR_TEXT);
  draw_window_centred_text(page_window, title_y, get_heading_text(heading), &query);
}

// The prompt line: the question while it is shown, else the refusal once or "ENTER A VALUE".
void draw_prompt(int16_t y, int16_t question_shown, int16_t* refusal_key) {
  window_rec* w = page_window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_CURSOR_TEXT);
  // 500 / 8 gives 62 characters and one more for the terminator. Padding to the full 62 wipes a
  // longer text left from the drawing before.
  char line[prompt_width / 8 + 1];
  if (question_shown || !*refusal_key) {
    const char* text = get_prompt_text(question_shown ? PROMPT_QUESTION : PROMPT_ENTER_VALUE);
    std::snprintf(line, sizeof line, "%-*s", int(prompt_width / 8), text);
    draw_window_field_text(w, prompt_x, y, line, prompt_width, 0);
  } else {
    show_offset_refusal_message(w, prompt_x, y, *refusal_key);
  }
  *refusal_key = 0;
  set_window_opaque_text(w, 0);
}

// --- tool offsets view ---

void draw_tool_headings() {
  // Part of a full redraw only. The diameter or radius heading is read from the setting here, so
  // the row redraw that follows a change of that setting leaves the heading as it was drawn.
  window_rec* w = page_window;
  set_window_opaque_text(w, 0);
  draw_centred_title(HEADING_TOOL_OFFSETS, 10);
  set_window_colour(w, COLOUR_TEXT);
  const char* diameter = get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0 ? "D(DIA)" : "R(RAD)";
  // The upper line names a pair of columns and the lower line each column. A null leaves the upper
  // cell blank, as over both WEAR columns.
  const char* first[6] = {nullptr, get_label_text(LABEL_COOLANT), get_label_text(LABEL_LENGTH), nullptr, diameter, nullptr};
  const char* second[6] = {get_label_text(LABEL_TOOL), get_label_text(LABEL_POSITION), get_label_text(LABEL_GEOMETRY),
                           get_label_text(LABEL_WEAR), get_label_text(LABEL_GEOMETRY), get_label_text(LABEL_WEAR)};
  for (int16_t c = 0; c < 6; ++c) {
    const int16_t x = c == 0 ? tool_x0 : int16_t(value_x0 + column_width * (c - 1));
    const int16_t width = int16_t(c == 0 ? value_x0 - tool_x0 - 1 : column_width - 2);
    if (first[c]) draw_window_field_text(w, x, heading_y1, first[c], width, FIELD_CENTRE);
    draw_window_field_text(w, x, heading_y2, second[c], width, FIELD_CENTRE);
  }
  const uint8_t previous = set_foreground(uint8_t(COLOUR_GRID));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  const int16_t bottom = int16_t(y0 + tool_first_row_y + visible_rows * row_height);
  draw_hline(int16_t(x0 + tool_x0), int16_t(x0 + value_x0 + 5 * column_width - 1), int16_t(y0 + tool_first_row_y - 2));
  // The six lines run from 103 to 613 in steps of 102, one pixel left of each value cell; the last
  // lies just before the scroll bar at 614.
  for (int16_t i = 0; i <= 5; ++i) draw_vline(int16_t(x0 + value_x0 - 1 + column_width * i), int16_t(y0 + heading_y1), bottom);
  set_foreground(previous);
}

void draw_tool_rows() {
  window_rec* w = page_window;
  combined_tool_view& v = combined_tools;
  const int16_t count = tool_page_row_count();
  // A cursor outside the list goes to the first tool here, for example after the row count has
  // become smaller.
  if (v.cursor_row < 0 || v.cursor_row >= count) v.cursor_row = 0;
  // The page is the block of ten that holds the cursor: row 37 gives 37 - 7 = 30, so tools 31 to
  // 40 are listed.
  int16_t first = int16_t(v.cursor_row - v.cursor_row % visible_rows);
  if (first + visible_rows > count && count >= visible_rows && v.cursor_row == count) first = int16_t(count - visible_rows);
  const int16_t bar_length = int16_t(tool_bar.y1 - tool_bar.y0 + 1);
  draw_vertical_scroll_bar(&tool_bar, COLOUR_BAR, 0, -1, int32_t(count) * 10, bar_length, int32_t(first) * 10);
  const int16_t keys = has_keys() ? 1 : 0;
  set_window_opaque_text(w, 1);
  for (int16_t r = 0; r < visible_rows; ++r) {
    const int16_t row = int16_t(first + r), y = int16_t(tool_first_row_y + r * row_height);
    const bool listed = row < count;
    const bool cursor_row = listed && row == v.cursor_row;
    char text[32];
    // The tool cell: on the cursor row it is framed whatever the column.
    if (!listed)
      text[0] = 0;
    else if (row + 1 == tool_in_spindle.load())
      std::snprintf(text, sizeof text, "%2d %s", row + 1, get_status_text(STATUS_SPINDLE));
    else
      std::snprintf(text, sizeof text, "%2d", row + 1);
    draw_offset_cell(w, tool_x0, y, int16_t(value_x0 - tool_x0 - 1), int16_t(row_height - 1), 3, text,
                     cursor_row ? 2 : 0, keys, 0);
    // Column 0 is the coolant position and columns 1 to 4 are table columns 0 to 3, hence the c -
    // 1 below. Without a spigot the coolant cell is filled with ten blanks.
    for (int16_t c = 0; c <= 4; ++c) {
      if (!listed)
        text[0] = 0;
      else if (c == 0 && spigot_fitted())
        std::snprintf(text, sizeof text, "   %2d    ", coolant_positions[row]);
      else if (c == 0)
        std::snprintf(text, sizeof text, "%10s", "");
      else
        format_tool_offset(tool_offset_table[c - 1][row], text);
      // 2 for the cursor cell, 1 for the other cells of its row, 0 elsewhere.
      int16_t highlight = cursor_row ? (c == v.cursor_column ? 2 : 1) : 0;
      // The coolant cell is not filled while the question is shown.
      if (highlight == 2 && c == 0 && v.question_shown) highlight = 1;
      draw_offset_cell(w, int16_t(value_x0 + column_width * c), y, int16_t(column_width - 2), int16_t(row_height - 1), 3,
                       text, highlight, keys, FIELD_CENTRE);
    }
  }
  // "KWZ ON" at the top left, on the cursor colour while the page has the keys.
  set_window_colour(w, COLOUR_CURSOR_TEXT);
  // The window's background is changed for this one text and put back afterwards; without that,
  // later drawing in this window would use the cursor's fill colour.
  const int32_t background = w->background;
  if (keys) {
    set_background(uint8_t(COLOUR_CURSOR_FILL));
    set_window_background(w, COLOUR_CURSOR_FILL);
  }
  draw_window_field_text(w, kwz_x, kwz_y, get_heading_text(HEADING_KWZ_ON), 56, 0);
  set_window_background(w, background);
  set_window_opaque_text(w, 0);
  // The prompt line is drawn only while the page has the keys. A refusal not yet shown keeps its
  // value on this way out.
  if (!keys) return;
  // The prompt line.
  if (!v.question_shown && spigot_fitted() && v.cursor_column == 0) {
    set_window_opaque_text(w, 1);
    set_window_colour(w, COLOUR_CURSOR_TEXT);
    clear_window_cells(w, prompt_x, tool_prompt_y, int16_t(prompt_width / 8));
    if (v.refusal_key) {
      show_offset_refusal_message(w, prompt_x, tool_prompt_y, v.refusal_key);
    } else {
      draw_window_field_text(w, prompt_x, tool_prompt_y, get_label_text(LABEL_CLNT_POS), 64, 0);
      const int16_t position = current_spigot_position();
      char text[16];
      // A position outside 1 to the number of positions in the parameter is shown as blanks.
      if (position >= 1 && position <= par<PAR_SPIGOT_POSITIONS>())
        std::snprintf(text, sizeof text, "   %d    ", position);
      else
        std::snprintf(text, sizeof text, "   ");
      draw_window_field_text(w, 90, tool_prompt_y, text, 64, 0);
    }
    v.refusal_key = 0;
    set_window_opaque_text(w, 0);
    return;
  }
  draw_prompt(tool_prompt_y, v.question_shown, &v.refusal_key);
}

// A typed number takes priority over the step: with 25 on the input line, either arrow moves to
// row 24, which is tool 25. A number out of range gives a message and leaves both the cursor and
// the typed text alone. With nothing typed, the step wraps at both ends of the list.
void move_tool_row(int16_t step) {
  combined_tool_view& v = combined_tools;
  const int16_t count = tool_page_row_count();
  if (input_line_length > 0) {
    const int32_t n = typed_row_number();
    if (n >= 1 && n <= count) {
      v.cursor_row = int16_t(n - 1);
      clear_input_line();
    } else {
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    }
    return;
  }
  int16_t row = int16_t(v.cursor_row + step);
  if (row < 0) row = int16_t(count - 1);
  if (row >= count) row = 0;
  v.cursor_row = row;
}

// The entry routine takes its tool, column and key from shared words, so these are set before the
// call. Its result comes back the same way, through offset_confirm_needed.
void tool_entry_key(int16_t key) {
  combined_tool_view& v = combined_tools;
  if (offsets_locked()) return;
  offset_tool_index = v.cursor_row;
  offset_entry_column = v.cursor_column;
  offset_entry_key = key;
  enter_tool_data_value();
  v.question_shown = 0;
  // Only a length or diameter value can lead to the question, and only when the tolerance setting
  // is not 0; the coolant column is left out.
  if (v.cursor_column != 0 && get_setting(SETTING_OFFSET_CHNG_TOLERANCE) != 0 &&
      offset_confirm_needed == OFFSET_CONFIRM_WAITING) {
    // The waiting state is taken over by the view: question_shown carries it from here, or it ends
    // in a refusal.
    offset_confirm_needed = 0;
    if (!cycle_running) {
      v.question_shown = -1;
      offset_entry_key = key;
    } else {
      // No question is asked during a running cycle. The refusal is shown, the answer is reset and
      // the typed value is thrown away, so the next key starts afresh.
      v.refusal_key = KWRITE;
      offset_confirm_answer = 0;
      clear_input_line();
    }
  }
}

// --- active work offset view ---

void draw_work_headings() {
  window_rec* w = page_window;
  set_window_opaque_text(w, 0);
  draw_centred_title(HEADING_ACTIVE_WORK, 12);
  set_window_colour(w, COLOUR_TEXT);
  draw_work_offset_headings(w, work_label_x, work_axis_x, work_heading_y, column_width);
  const uint8_t previous = set_foreground(uint8_t(COLOUR_GRID));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  const int16_t bottom = int16_t(y0 + work_first_row_y + visible_rows * row_height);
  draw_hline(int16_t(x0 + tool_x0), int16_t(x0 + value_x0 + 5 * column_width - 1), int16_t(y0 + work_first_row_y - 2));
  for (int16_t i = 0; i <= 5; ++i) draw_vline(int16_t(x0 + value_x0 - 1 + column_width * i), int16_t(y0 + work_heading_y), bottom);
  set_foreground(previous);
}

void draw_work_rows() {
  window_rec* w = page_window;
  work_offset_view& v = combined_work;
  const int16_t rows = work_offset_page_rows();
  // Unlike the tool rows, this does not check the cursor's range; it relies on the shared key
  // handling to keep cursor_row within the list.
  const int16_t first = int16_t(v.cursor_row - v.cursor_row % visible_rows);
  const int16_t bar_length = int16_t(work_bar.y1 - work_bar.y0 + 1);
  // The first row is scaled by 30, so a page starting at row 20 stands at 600 of 3210.
  draw_vertical_scroll_bar(&work_bar, COLOUR_BAR, 0, -1, 3210, bar_length, int32_t(first) * 30);
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  const int16_t keys = has_keys() ? 1 : 0;
  set_window_opaque_text(w, 1);
  for (int16_t r = 0; r < visible_rows; ++r) {
    const int16_t row = int16_t(first + r), y = int16_t(work_first_row_y + r * row_height);
    const bool listed = row < rows;
    const bool cursor_row = listed && row == v.cursor_row;
    char text[24];
    if (listed)
      work_offset_row_label(row, text);
    else
      text[0] = 0;
    draw_offset_cell(w, tool_x0, y, int16_t(value_x0 - tool_x0 - 1), int16_t(row_height - 1), 3, text,
                     cursor_row ? 2 : 0, keys, FIELD_CENTRE);
    for (int16_t i = 0; i < work_offset_axis_count; ++i) {
      if (listed && i < shown)
        format_work_offset(work_offset_value(row, axes[i]), axes[i], text, sizeof text);
      else
        text[0] = 0;
      // Columns without an axis are never highlighted, even on the cursor row, and their text is
      // empty.
      const int16_t highlight = cursor_row && i < shown ? (i == v.cursor_column ? 2 : 1) : 0;
      draw_offset_cell(w, int16_t(value_x0 + column_width * i), y, int16_t(column_width - 2), int16_t(row_height - 1), 3,
                       text, highlight, keys, FIELD_CENTRE);
    }
  }
  set_window_opaque_text(w, 0);
  if (keys) draw_prompt(work_prompt_y, v.question_shown, &v.refusal_key);
  // Cleared even when the prompt was not drawn, so that a refusal does not appear after the page
  // has the keys again.
  v.refusal_key = 0;
}

// The rows are drawn in both cases and the headings and grid only on a full drawing. Recording the
// view at the end lets the next pass notice a switch between the two.
void draw_view(bool full) {
  if (full) {
    draw_window(page_window, -1);
    if (tools_view())
      draw_tool_headings();
    else
      draw_work_headings();
  }
  if (tools_view())
    draw_tool_rows();
  else
    draw_work_rows();
  drawn_view_tools = tools_view() ? -1 : 0;
}

}  // namespace

// Column 0 exists for the cursor only with a spigot fitted; otherwise the first column is length
// geometry.
int16_t combined_lowest_column() { return spigot_fitted() ? 0 : 1; }

void handle_combined_tool_key(int16_t key) {
  combined_tool_view& v = combined_tools;
  const int16_t count = tool_page_row_count();
  const int16_t lowest = combined_lowest_column();
  // Corrects a cursor left on the coolant column when no spigot is fitted, before any key uses the
  // column.
  if (v.cursor_column < lowest) v.cursor_column = lowest;
  switch (key) {
    // Left and right wrap within lowest to 4: without a spigot, left from column 1 goes to 4 and
    // right from 4 goes back to 1.
    case KLEFT: v.cursor_column = v.cursor_column <= lowest ? int16_t(4) : int16_t(v.cursor_column - 1); break;
    case KRIGHT: v.cursor_column = v.cursor_column >= 4 ? lowest : int16_t(v.cursor_column + 1); break;
    case KUP: move_tool_row(-1); break;
    case KDOWN: move_tool_row(1); break;
    case KHOME: v.cursor_row = 0; break;
    case KEND: v.cursor_row = int16_t(count - 1); break;
    case KPUP: v.cursor_row = v.cursor_row < 10 ? int16_t(0) : int16_t(v.cursor_row - 10); break;
    case KPDOWN: {
      // The first row of the last page. With 25 tools it is 24 - 4 = 20: row 12 moves to 22, while
      // row 17 would reach 27 and stops at 24, the last tool. From row 20 on, the key goes
      // straight to 24.
      const int16_t last_block = int16_t((count - 1) - (count - 1) % visible_rows);
      v.cursor_row = v.cursor_row < last_block && v.cursor_row + 10 < count ? int16_t(v.cursor_row + 10)
                                                                               : int16_t(count - 1);
      break;
    }
    case KHELP: open_popup(fill_combined_tool_help, post_combined_tool_help_key, -1, 0); break;
    case KZORIG:
      // Zeroing the table is refused during a running cycle. Otherwise the prompt is drawn first,
      // so that it is on screen when the confirmation routine is called.
      if (cycle_running) {
        v.refusal_key = KZORIG;
      } else {
        show_zero_all_prompt(page_window, prompt_x, tool_prompt_y, 1);
        confirm_and_zero_table(ZERO_TOOL_OFFSETS);
      }
      break;
    case KWRITE:
    case KFUN1:
    case KFUN2: tool_entry_key(key); break;
    case KTLM:
    case KXTL: show_message(get_message_text(MESSAGE_WRONG_MODE), 0); break;
    case KFUN4:
      // The calculator routine takes no arguments; the tool and column have to be in the shared
      // words before the call.
      offset_tool_index = v.cursor_row;
      offset_entry_column = v.cursor_column;
      send_tool_offset_to_calculator();
      break;
    default: break;  // CANCEL: nothing
  }
}

// The shared handler works on the view it is given, so the window and prompt position are set
// first. A result other than 0 opens the help list.
void handle_active_work_key(int16_t key) {
  combined_work.window = page_window;
  combined_work.prompt_y = work_prompt_y;
  if (handle_work_view_key(&combined_work, key, 1) != 0)
    open_popup(fill_active_work_help, post_active_work_help_key, -1, 0);
  // No global key handler sees a key this view took.
  current_key = 0;
}

// The order matters: comparison and view check, help list routing, pending key, drawing. A key
// therefore shows its effect in the pass that carries it out.
void draw_combined_offsets_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // 1.
  if (!rec->drawn) {
    create_window(w, get_heading_text(HEADING_TOOL_OFFSETS), 0, COLOUR_WINDOW, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
    set_window_opaque_text(w, 0);
  }
  page_window = w;
  combined_work.window = w;
  combined_work.prompt_y = work_prompt_y;
  // 2-3. The comparison with what was drawn runs at most once every six
  // ticks; a key is carried out on the pass it arrives, so none is lost.
  const int32_t now = tick_count.load();
  if (rec->redraw || now > combined_next_compare_tick) {
    // A forced redraw may compare early; it moves the next due tick only if that tick has already
    // passed.
    if (now > combined_next_compare_tick) combined_next_compare_tick = now + combined_throttle_ticks;
    take_snapshot();
    if (bytes_differ(&snapshot_now, &snapshot_drawn, sizeof snapshot_now)) rows_changed = -1;
  }
  // Views are compared as yes or no, where -1 counts as tools and 0 as work. The value 1, nothing
  // drawn yet, would also count as tools, so it needs the second test.
  if ((drawn_view_tools != 0) != tools_view() || drawn_view_tools == 1) combined_full_redraw = -1;
  // 4.
  if (!route_help_list_key(combined_pending_key, combined_deferred_key, combined_full_redraw, help_key)) return;
  if (combined_pending_key) {
    if (tools_view())
      handle_combined_tool_key(combined_pending_key);
    else
      handle_active_work_key(combined_pending_key);
    // The refusal text is not in the snapshot, so a key forces the rows to be redrawn. A key that
    // opened a popup does not.
    if (get_popup_depth() == 0) rows_changed = -1;
  }
  // 5.
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_OFFSETS_MEM));
  // 6.
  if (rec->redraw) combined_full_redraw = -1;
  // Drawing now would paint over the popup; the flags keep the work for a later pass.
  if (get_popup_depth() == 0) {
    if (combined_full_redraw || rows_changed) {
      draw_view(combined_full_redraw != 0);
      // The key may have moved the cursor after the first snapshot. Keeping a fresh copy stops the
      // next comparison from reporting what has just been drawn.
      take_snapshot();
      snapshot_drawn = snapshot_now;
      combined_full_redraw = 0;
      rows_changed = 0;
    }
  }
  combined_pending_key = 0;
}

// One filter serves both views; the draw pass decides which handler gets the key. It returns 0 for
// a taken key and holds only the latest one. HELP passes through while a popup is open.
int16_t filter_combined_offsets_key(int16_t key) {
  const bool taken = (key >= KLEFT && key <= KPDOWN) || key == KZORIG || key == KWRITE || key == KCANCEL ||
                     key == KTLM || key == KXTL || key == KFUN1 || key == KFUN2 || key == KFUN4 ||
                     (key == KHELP && get_popup_depth() == 0);
  if (!taken) return key;
  combined_pending_key = key;
  return 0;
}

namespace {
struct help_item {
  int16_t text, help, key;
};
// Fills the entries and the settings common to both lists; the title, position and width are left
// to the caller.
void fill_help(popup_items_rec* area, const help_item* items, int count) {
  for (int i = 0; i < count; ++i)
    area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
  area->count = uint8_t(count);
  area->help_area = 1;
  area->help_rows = 3;
}
}  // namespace

void fill_combined_tool_help(popup_items_rec* area) {
  if constexpr (is_mill) {
    static constexpr help_item items[] = {
        {0, 10, KZORIG}, {1, 28, KWRITE}, {14, 29, KFUN1}, {15, 13, KFUN2}, {7, 15, KFUN4}};
    fill_help(area, items, 5);
    area->title = get_heading_text(HEADING_TOOL_HELP);
    area->x = 100;
    area->y = 20;
    area->width = 430;
  } else {
    // The LATHE's work offset page uses this list with its own items.
    static constexpr help_item items[] = {
        {0, 31, KZORIG}, {8, 32, KZSET}, {13, 28, KWRITE}, {14, 29, KFUN1}, {15, 30, KFUN2}};
    // The count is passed by hand and must match the table above it.
    fill_help(area, items, 5);
    area->title = get_label_text(LABEL_WORK_ZERO);
    area->x = 200;
    area->y = 50;
    area->width = 404;
  }
}

void fill_active_work_help(popup_items_rec* area) {
  static constexpr help_item items[] = {{0, 31, KZORIG}, {8, 34, KZSET},  {13, 28, KWRITE},
                                        {14, 29, KFUN1}, {15, 30, KFUN2}, {7, 15, KFUN4}};
  fill_help(area, items, 6);
  area->title = get_heading_text(HEADING_ACTIVE_WORK);
  area->x = 100;
  area->y = 45;
  area->width = 430;
}

// Only stores the key: it is acted on by a later draw pass, not while the help list is handing it
// over.
int16_t post_combined_tool_help_key(int16_t key) {
  help_key = key;
  return 0;
}

int16_t post_active_work_help_key(int16_t key) {
  help_key = key;
  return 0;
}

void reset_combined_offsets_page_words() {
  combined_tools = {};
  // Column 1 can be used with or without a spigot, so the cursor starts there and not on the
  // coolant column.
  combined_tools.cursor_column = 1;
  combined_work = {};
  combined_pending_key = 0;
  combined_deferred_key = 0;
  combined_full_redraw = -1;
  combined_next_compare_tick = 0;
  page_window = nullptr;
  std::memset(&snapshot_now, 0, sizeof snapshot_now);
  std::memset(&snapshot_drawn, 0, sizeof snapshot_drawn);
  rows_changed = 0;
  help_key = 0;
  // The value for no view drawn yet forces a full drawing on the first pass.
  drawn_view_tools = 1;
}
