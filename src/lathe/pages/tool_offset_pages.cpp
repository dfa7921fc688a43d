// The lathe's tool offset pages: value display, rows, headings and prompt
// line shared by the tool geometry page and the program offsets page's tool
// view, their cursor and entry keys, ZERO ALL, the measuring keys and NEXT
// TOOL of the tool geometry page, and the two page passes.
#include "lathe/pages/tool_offset_pages.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_control.h"
#include "lathe/pages/axis_states.h"
#include "lathe/pages/work_offsets_lathe.h"
#include "offsets/combined_offsets_page.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_offsets_page.h"
#include "pages/operator_pages.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// The two pages keep separate view records, so the cursor, the pending key and the shown question
// of one do not carry over to the other.
lathe_tool_view tool_geometry;
lathe_tool_view program_tool_view;
// Nonzero between an X measurement and the WRITE that completes it. While it is set, WRITE on the
// tool geometry page goes to diameter_write instead of the ordinary entry; NEXT TOOL also drops
// it.
int16_t tool_geometry_diameter_pending;
// Set and cleared together with the pending flag above, but read by draw_prompt to ask for the
// diameter in place of a value.
int16_t tool_geometry_enter_diam;
// Latch of the clearance warning in refuse_next_tool_if_not_clear. It stays set across refused
// presses and is cleared once next_tool goes ahead, so the next tool change warns again.
int16_t next_tool_warned;
// X and Z registers at the moment of the warning; a later press compares the live registers with
// them to tell whether an axis has moved.
int32_t next_tool_warned_x, next_tool_warned_z;

namespace {

// --- texts ---
constexpr int16_t HEADING_TOOL_GEOMETRY = 62;      // "TOOL GEOMETRY"
constexpr int16_t LABEL_PROGRAM_TOOL_OFFSETS = 385;
constexpr int16_t LABEL_PROGRAM_TOOL_HELP = 386;  // "PROGRAM TOOL OFFSET HELP"
constexpr int16_t LABEL_TOOL = 191;
constexpr int16_t LABEL_TOOL_WEAR = 376;
constexpr int16_t LABEL_RADIUS = 377;
constexpr int16_t LABEL_TAPER = 378;
constexpr int16_t LABEL_TIP = 379;
constexpr int16_t LABEL_X = 381;
constexpr int16_t LABEL_Z = 382;

// --- colours ---
constexpr int16_t COLOUR_WINDOW = 243;
constexpr int16_t COLOUR_TEXT = 0;
constexpr int16_t COLOUR_CURSOR = 192;
constexpr int16_t COLOUR_CURSOR_FILL = 22;
constexpr int16_t COLOUR_BAR = 23;

// --- layout (client pixels; the program offsets page's tool view lies
// one heading line lower) ---
constexpr int16_t title_y = 2;
constexpr int16_t heading_y = 4, column_heading_y = 20;
constexpr int16_t first_row_y = 38, row_height = 16;
constexpr int16_t label_x = 2, label_width = 100;
// Columns start 102 pixels apart but cells are 99 wide, which leaves a gap for the vertical grid
// line two pixels left of each column.
constexpr int16_t value_x = 106, value_width = 102, cell_width = 99;
// Last pixel line of the rows. With ten rows it is 38 + 160 - 1 = 197, which puts the prompt line
// at 210; both shift down by the view's top line when drawn.
constexpr int16_t rows_y1 = first_row_y + lathe_tool_rows * row_height - 1;
constexpr int16_t prompt_x = 20, prompt_y = rows_y1 + 13, prompt_width = 590;
constexpr int16_t program_view_top = 18;

constexpr int16_t tool_count = tool_offset_count;  // the turret's 50

// Which page a view belongs to: its page id, window and top line.
struct page_place {
  lathe_tool_view* view;
  int16_t page_id;
  int16_t top;
  // Null until the page's first pass and again after a reset, so code that a key can reach tests
  // it before drawing.
  window_rec* window;
  lathe_tool_shadow now, drawn;
};

page_place geometry_place = {&tool_geometry, PAGE_JOG_OFFSETS, 0, nullptr, {}, {}};
page_place program_place = {&program_tool_view, PAGE_OFFSETS_MEM, program_view_top, nullptr, {}, {}};
// Written by post_help_key and handed to route_help_list_key, so a key picked in the help list
// acts in a page pass and not inside the popup's callback.
int16_t help_key;            // the key the help list handed back
// Compared on each pass of the tool view: any value but 1 means that something else was drawn last
// and the tools must be drawn whole.
int16_t program_view_drawn;  // the view the program offsets page drew last: 1 tools, 0 work, -1 none

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool debug_shown() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
bool is_current(const page_place& p) { return get_current_page() == p.page_id; }
void message(int16_t n) { show_message(get_message_text(n), 0); }

// A column's stored values, one a tool; null for the tip, a byte a tool.
const int32_t* column_values(int16_t column) {
  // View columns count from 0 and the LATHE_ column numbers from 1, hence the + 1 here and
  // wherever a cursor column is compared with one. Columns 0 to 4 are the geometry view and 5 to 7
  // the wear view.
  switch (column + 1) {
    case LATHE_X_GEOMETRY: return tool_offset_table[TOOL_X_GEOMETRY];
    case LATHE_Z_GEOMETRY: return tool_offset_table[TOOL_Z_GEOMETRY];
    case LATHE_RADIUS_GEOMETRY: return tool_offset_table[TOOL_RADIUS_GEOMETRY];
    case LATHE_TAPER: return tool_offset_table[TOOL_TAPER];
    case LATHE_TIP: return nullptr;
    case LATHE_X_WEAR: return tool_offset_table[TOOL_X_WEAR];
    case LATHE_Z_WEAR: return tool_offset_table[TOOL_Z_WEAR];
    default: return tool_offset_table[TOOL_RADIUS_WEAR];
  }
}

// The null from column_values selects the byte table of tips. Neither index is checked here, so
// callers pass a tool below tool_count.
int32_t column_value(int16_t tool, int16_t column) {
  const int32_t* values = column_values(column);
  return values ? values[tool] : tool_tips[tool];
}

// --- drawing ---

int16_t cell_x(int16_t column) {
  // The wear columns reuse the places of the first three geometry columns: column 6 gives k = 1
  // and x = 106 + 102 = 208, the same as column 1.
  const int16_t k = column >= 5 ? int16_t(column - 5) : column;
  return int16_t(value_x + k * value_width);
}

// One cell: the cursor cell in the cursor colour and framed, filled while
// the page takes keys and shows no question or refusal.
void draw_cell(window_rec* w, int16_t x, int16_t y, int16_t width, const char* text, bool cursor, bool filled) {
  // The rectangle and the frame need screen coordinates, so the client origin is added here; the
  // text call below takes the window and client coordinates.
  const int16_t ax = int16_t(w->client_x0 + x), ay = int16_t(w->client_y0 + y);
  // Kept before the cell changes the window's background, and put back at the end; otherwise the
  // fill of the cursor cell would become the ground of the cells drawn after it.
  const int32_t background = w->background;
  const int16_t ground = cursor && filled ? COLOUR_CURSOR_FILL : int16_t(background);
  set_background(uint8_t(ground));
  fill_rect(ax, ay, width, row_height);
  set_window_background(w, ground);
  set_window_opaque_text(w, 1);
  set_window_colour(w, cursor ? COLOUR_CURSOR : COLOUR_TEXT);
  draw_window_field_text(w, x, int16_t(y + 1), text, width, FIELD_RIGHT);
  if (cursor) {
    const uint8_t previous = set_foreground(uint8_t(COLOUR_CURSOR));
    draw_frame(ax, ay, int16_t(ax + width - 1), int16_t(ay + row_height - 1), 0);
    set_foreground(previous);
  }
  set_window_background(w, background);
  set_window_opaque_text(w, 0);
}

// Picks one text by priority: the question first, then the diameter request, which belongs to the
// tool geometry page alone, then the plain value prompt. A refusal is drawn last, over whichever
// was chosen.
void draw_prompt(page_place& p) {
  window_rec* w = p.window;
  const lathe_tool_view& v = *p.view;
  const int16_t y = int16_t(prompt_y + p.top);
  // 590 / 8 = 73 characters of eight pixels, plus the terminating zero.
  char line[prompt_width / 8 + 1];
  const char* text = get_prompt_text(PROMPT_ENTER_VALUE);
  if (v.question_shown)
    text = get_prompt_text(PROMPT_QUESTION);
  else if (&v == &tool_geometry && tool_geometry_enter_diam)
    text = get_message_text(LMESSAGE_ENTER_DIAM);
  // Padding to the full 73 characters makes the opaque text cover the whole line, so a short
  // prompt leaves no tail of a longer one; snprintf cuts a text that is too long.
  std::snprintf(line, sizeof line, "%-*s", int(prompt_width / 8), text);
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_CURSOR);
  draw_window_field_text(w, prompt_x, y, line, prompt_width, 0);
  if (v.refusal_key) show_offset_refusal_message(w, int16_t(prompt_x - 10), y, v.refusal_key);
  set_window_opaque_text(w, 0);
}

void draw_frame_and_headings(page_place& p) {
  window_rec* w = p.window;
  const lathe_tool_view& v = *p.view;
  const int16_t top = p.top;
  set_window_opaque_text(w, 0);
  set_window_colour(w, COLOUR_TEXT);
  // A top line of 0 marks the tool geometry page, which has no title line of its own inside the
  // client area.
  if (top) {
    draw_window_field_text(w, 0, title_y, get_label_text(LABEL_PROGRAM_TOOL_OFFSETS), int16_t(w->client_x1 - w->client_x0),
                           FIELD_CENTRE);
  }
  const int16_t columns = v.wear_view ? 3 : 5;
  draw_window_field_text(w, label_x, int16_t(column_heading_y + top), get_label_text(LABEL_TOOL), label_width, FIELD_CENTRE);
  draw_window_field_text(w, value_x, int16_t(heading_y + top),
                         v.wear_view ? get_label_text(LABEL_TOOL_WEAR) : get_heading_text(HEADING_TOOL_GEOMETRY),
                         int16_t(columns * value_width), FIELD_CENTRE);
  // The wear view takes the first three names, as its columns are X, Z and radius too.
  const int16_t names[5] = {LABEL_X, LABEL_Z, LABEL_RADIUS, LABEL_TAPER, LABEL_TIP};
  for (int16_t k = 0; k < columns; ++k)
    draw_window_field_text(w, int16_t(value_x + k * value_width), int16_t(column_heading_y + top), get_label_text(names[k]),
                           cell_width, FIELD_CENTRE);
  // The grid: under the headings, above the prompt line, at the bottom, and
  // between the value columns.
  const uint8_t previous = set_foreground(uint8_t(COLOUR_TEXT));
  const int16_t x0 = w->client_x0, y0 = w->client_y0;
  // Right end of the grid at 106 - 2 + 5 * 102 = 614 from the client edge. It spans five columns
  // even in the wear view, so the grid is the same in both.
  const int16_t right = int16_t(x0 + value_x - 2 + 5 * value_width);
  draw_hline(int16_t(x0 + label_x), right, int16_t(y0 + top + first_row_y - 2));
  draw_hline(int16_t(x0 + label_x), right, int16_t(y0 + top + prompt_y - 2));
  draw_hline(int16_t(x0 + label_x), right, int16_t(y0 + top + prompt_y + 15));
  for (int16_t k = 0; k <= 4; ++k) {
    // Lines at 104, 206, 308, 410 and 512, each two pixels left of a value column. The 104 is
    // value_x - 2 written out and has to follow a change of value_x.
    const int16_t x = int16_t(x0 + 104 + k * value_width);
    draw_vline(x, int16_t(y0 + top + heading_y + 14), int16_t(y0 + top + rows_y1));
  }
  set_foreground(previous);
}

void draw_rows(page_place& p) {
  window_rec* w = p.window;
  lathe_tool_view& v = *p.view;
  const int16_t top = p.top;
  // A cursor outside the table goes back to the first tool before it is used for paging. This
  // writes to the view, which is why the pass takes its snapshot after drawing.
  if (v.cursor_row < 0 || v.cursor_row >= tool_count) v.cursor_row = 0;
  if (v.cursor_column < 0 || v.cursor_column > lathe_last_column) v.cursor_column = 0;
  // Rows are shown in fixed pages and do not scroll one by one: cursor row 23 gives 23 - 3 = 20,
  // so tools 21 to 30 are on screen.
  int16_t first = int16_t(v.cursor_row - v.cursor_row % lathe_tool_rows);
  if (v.cursor_row == tool_count) first = int16_t(v.cursor_row - lathe_tool_rows);
  const bool current = is_current(p);
  // The cursor loses its fill while a question or refusal is on the prompt line, or while another
  // page is the current one; its frame stays.
  const bool filled = current && !v.question_shown && !v.refusal_key;
  // With this setting at 1 the geometry rows are numbered from 51, so the first tool reads 51
  // there and 1 in the wear view. Only the label changes, not the table index.
  const bool numbered_51 = !v.wear_view && get_setting(SETTING_COORDINATE_SYSTEM) == 1;
  const int16_t first_column = v.wear_view ? 5 : 0, last_column = v.wear_view ? 7 : 4;
  char text[24];
  for (int16_t r = 0; r < lathe_tool_rows; ++r) {
    const int16_t tool = int16_t(first + r);
    const int16_t y = int16_t(top + first_row_y + r * row_height);
    if (tool < tool_count)
      std::snprintf(text, sizeof text, "%2d", tool + (numbered_51 ? 51 : 1));
    else
      text[0] = 0;
    draw_cell(w, label_x, y, label_width, text, false, false);
    for (int16_t c = first_column; c <= last_column; ++c) {
      if (tool < tool_count)
        format_lathe_tool_cell(tool, c, text);
      else
        text[0] = 0;
      const bool cursor = tool == v.cursor_row && c == v.cursor_column;
      draw_cell(w, cell_x(c), y, cell_width, text, cursor, filled);
    }
  }
  // Which ten of the tools and which view are shown.
  const scroll_bar_area vertical = {614, int16_t(top + first_row_y), 623, int16_t(top + rows_y1), 10};
  const scroll_bar_area horizontal = {2, int16_t(top + rows_y1 + 2), 612, int16_t(top + rows_y1 + 9), 8};
  draw_vertical_scroll_bar(&vertical, COLOUR_BAR, 0, -1, tool_count, lathe_tool_rows, first);
  // Eight columns in all with five in view: the bar starts at 0 for geometry and at 3 for wear,
  // and 3 + 5 = 8 puts it at the right end.
  draw_horizontal_scroll_bar(&horizontal, COLOUR_BAR, 0, -1, 8, 5, v.wear_view ? 3 : 0);
  // A page that is not the current one shows its rows without a prompt, since it takes no entry.
  if (current) draw_prompt(p);
}

// --- cursor ---

void move_column(lathe_tool_view& v, int16_t key) {
  // The eight columns form one ring across both views. Right from column 4 enters the wear view at
  // 5 and from 7 returns to geometry at 0; Left goes the opposite way, from 0 to 7 and from 5 to
  // 4.
  const int16_t before = v.wear_view;
  if (key == KLEFT) {
    if (--v.cursor_column < 0) {
      v.cursor_column = lathe_last_column;
      v.wear_view = 1;
    } else if (v.wear_view && v.cursor_column < 5) {
      v.wear_view = 0;
    }
  } else if (key == KRIGHT) {
    if (++v.cursor_column > lathe_last_column) {
      v.cursor_column = 0;
      v.wear_view = 0;
    } else if (!v.wear_view && v.cursor_column >= 5) {
      v.wear_view = 1;
    }
  } else {  // X/Z: the X column goes to Z, any other to X
    const int16_t x_column = v.wear_view ? 5 : 0;
    v.cursor_column = v.cursor_column == x_column ? int16_t(x_column + 1) : x_column;
  }
  // A change of view alters the headings and the number of columns. Drawing the rows alone would
  // leave the old headings and, in the wear view, the last two geometry columns standing.
  if (v.wear_view != before) v.full_redraw = -1;
}

// A tool number on the input line moves to that tool; true when it was there.
bool move_to_typed_tool(lathe_tool_view& v) {
  // An empty line returns false and lets the caller make its usual move. A number out of range
  // still returns true, so the key is used up and the cursor stays put.
  if (input_line_length <= 0) return false;
  const int32_t n = typed_row_number();
  if (n >= 1 && n <= tool_count) {
    v.cursor_row = int16_t(n - 1);
    clear_input_line();
  } else {
    // The line is left as typed after a bad number, so it can be corrected; only an accepted
    // number clears it.
    message(MESSAGE_INVALID_NUMBER);
  }
  return true;
}

// Up and Down: the program offsets page wraps, the tool geometry page stops.
void move_row(lathe_tool_view& v, int16_t key, bool wrap) {
  switch (key) {
    case KUP:
    case KDOWN: {
      // A typed number takes the place of the single step: with 12 on the line, Up and Down both
      // go to row 11. The other keys here ignore the line.
      if (move_to_typed_tool(v)) return;
      int16_t row = int16_t(v.cursor_row + (key == KUP ? -1 : 1));
      if (wrap) {
        if (row < 0) row = tool_count - 1;
        if (row >= tool_count) row = 0;
      } else {
        if (row < 0) row = 0;
        if (row >= tool_count) row = tool_count - 1;
      }
      v.cursor_row = row;
      break;
    }
    case KHOME: v.cursor_row = 0; break;
    case KEND: v.cursor_row = tool_count - 1; break;
    case KPUP: v.cursor_row = v.cursor_row < 10 ? int16_t(0) : int16_t(v.cursor_row - 10); break;
    // Paging stops at the ends on both pages, even where single steps wrap: from row 45 it goes to
    // 49, and KPUP from row 7 goes to 0.
    case KPDOWN: v.cursor_row = v.cursor_row + 10 >= tool_count ? int16_t(tool_count - 1) : int16_t(v.cursor_row + 10); break;
    default: break;
  }
}

// ZERO ALL of the 50 tools, refused while a cycle runs.
void zero_all_key(page_place& p) {
  if (cycle_running) {
    // Leaves only the key for draw_prompt to turn into a message; the next handled key clears it.
    p.view->refusal_key = KZORIG;
    return;
  }
  if (p.window) {
    set_window_background(p.window, p.window->background);
    show_zero_all_prompt(p.window, prompt_x, int16_t(prompt_y + p.top), 1);
  }
  confirm_and_zero_table(ZERO_TOOL_OFFSETS);
  // Set whatever the answer was, because the question has been drawn over the prompt line.
  p.view->full_redraw = -1;
}

// WRITE, F1 and F2 through the entry; the question of setting 142 when the
// entry held the change back.
void entry_key(lathe_tool_view& v, int16_t key) {
  if (offsets_locked()) return;
  const int16_t column = int16_t(v.cursor_column + 1);
  if (column != LATHE_TIP) offset_entry_key = key;
  // Cleared before the call so that the value tested below can only come from this entry.
  offset_confirm_needed = 0;
  enter_tool_offset_value(v.cursor_row, column, 0);
  // An earlier question ends with any new entry and is raised again below only if this one was
  // held back. The tip column never raises it.
  v.question_shown = 0;
  if (offset_confirm_needed && column != LATHE_TIP && get_setting(SETTING_OFFSET_CHNG_TOLERANCE) != 0) {
    offset_confirm_needed = 0;
    v.question_shown = -1;
    // The key is stored again after the call, so the held entry still knows whether WRITE, F1 or
    // F2 began it.
    offset_entry_key = key;
  }
}

// First half of the X measurement: it stores a geometry from the present position, then arms the
// diameter step that diameter_write finishes. Wear is zeroed because it belonged to the old
// geometry, and the check word is renewed after both table writes.
void measure_x(int16_t tool) {
  tool_geometry_enter_diam = -1;
  tool_offset_table[TOOL_X_GEOMETRY][tool] = measured_tool_geometry(0);
  tool_offset_table[TOOL_X_WEAR][tool] = 0;
  renew_offset_check_word();
  tool_geometry_diameter_pending = -1;
  prefill_measured_diameter();
}

// Z is complete in one step, with no diameter to follow. The 2 is the index of Z in the axis
// registers.
void measure_z(int16_t tool) {
  tool_offset_table[TOOL_Z_GEOMETRY][tool] = measured_tool_geometry(2);
  tool_offset_table[TOOL_Z_WEAR][tool] = 0;
  renew_offset_check_word();
}

// Second half of the X measurement: applies the typed diameter to the X geometry that measure_x
// stored. The last argument of -1 sets this call apart from an ordinary entry, which passes 0.
void diameter_write(int16_t tool) {
  tool_offset_table[TOOL_X_WEAR][tool] = 0;
  offset_entry_key = KWRITE;
  const int32_t result = enter_tool_offset_value(tool, LATHE_X_GEOMETRY, -1);
  // Remembered only from a valid entry, so that prefill_measured_diameter does not offer a bad
  // value at the next measurement.
  if (result != OFFSET_ENTRY_INVALID) last_measured_diameter = result;
  renew_offset_check_word();
  // The diameter step ends even when the entry was invalid, so the next WRITE is an ordinary entry
  // again.
  tool_geometry_diameter_pending = 0;
  tool_geometry_enter_diam = 0;
  clear_input_line();
}

// Runs its refusals first and changes the program state or turret only after the last of them. The
// order matters: once reset_program_execution has been called there is no way back out.
void next_tool(int16_t tool_index) {
  (void)tool_index;
  // 1-2.
  leave_manual_axis_mode();
  if (check_manual_action_allowed() == 0) return;
  if (refuse_if_alarm_or_busy(2) != 0 || require_axes_zeroed() != 0) return;
  // 3.
  if ((common_switch_1() & CS1_DISABLE_TOOL_CHANGER) && !(axis_switches(3) & SW_DISABLED)) {
    message(MESSAGE_TOOL_CH_LOCKED);
    return;
  }
  // 4-5.
  if (refuse_next_tool_if_not_clear() != 0) return;
  // 6.
  const int16_t n = read_typed_tool_number();
  // A negative number ends the key before anything has been reset or moved.
  if (n < 0) return;
  // 7.
  next_tool_warned = 0;
  reset_program_execution();
  // A number above 0 names the tool to index to; with 0 the turret goes one on, so tool 3 is
  // followed by tool 4.
  index_turret_to_tool(n > 0 ? n : int16_t(current_tool + 1));
  // 8.
  const int16_t axis = last_jog_letter == 'Z' ? int16_t(2) : int16_t(0);
  // Jogging is set up again after the turret move, on Z if that was the last axis jogged and
  // otherwise on X.
  update_jog_handle_scale(axis, 100);
  queue_axis_jog_block(axis);
  // A diameter still awaited belonged to the tool that was just indexed away, so the request is
  // dropped.
  tool_geometry_diameter_pending = 0;
  tool_geometry_enter_diam = 0;
}

void measuring_key(int16_t key) {
  lathe_tool_view& v = tool_geometry;
  if (key == KXTL) {
    // NEXT TOOL indexes the turret from the wear view as from the geometry.
    run_tool_measure_key(key, v.cursor_row);
    // The cursor follows a typed tool number, else the tool last commanded.
    if (!move_to_typed_tool(v) && current_tool >= 1 && current_tool <= tool_count) v.cursor_row = int16_t(current_tool - 1);
    return;
  }
  // NEXT TOOL has already returned above, so the lock, the view and the mode test below hold back
  // only the two measuring keys, which write geometry values.
  if (offsets_locked() || v.wear_view) return;
  if (get_operating_mode() != MODE_JOG) {
    message(MESSAGE_WRONG_MODE);
    return;
  }
  run_tool_measure_key(key, v.cursor_row);
  // Puts the cursor on the Z geometry just written, whichever geometry column it was in before.
  if (key == KZSET) v.cursor_column = 1;
}

// --- passes ---

// The part of a page pass both pages share once the window exists: shadow,
// help list, key, colours and drawing. False when a help list stays open.
void run_view_pass(page_place& p, screen_window_rec* rec, void (*handle)(int16_t)) {
  // One pass turns the reasons to redraw into the two flags, lets the pending key act, then draws
  // what the flags ask for. The key comes before the drawing so that its effect shows in the same
  // pass.
  lathe_tool_view& v = *p.view;
  window_rec* w = p.window;
  // The position sub-page display covers the pane: it draws nothing there
  // (a typed character would paint its rows over the large positions). The
  // display's closing redraws every window in full.
  if (position_text_flag && current_display == DISPLAY_POSITION) {
    // The key is dropped, not kept, so it does not act unseen when the display closes.
    v.pending_key = 0;
    return;
  }
  if (rec->redraw) v.full_redraw = -1;
  // Compares the live data with what was last drawn, which catches changes made elsewhere, such as
  // offsets written by a running program.
  if (tool_geometry_page_differs(&v, &p.drawn)) v.rows_redraw = -1;
  if (!route_help_list_key(v.pending_key, v.deferred_key, v.full_redraw, help_key)) return;
  if (v.pending_key) {
    handle(v.pending_key);
    // Rows are redrawn after any key, because a refusal is not part of the shadow and would
    // otherwise neither appear nor disappear.
    if (get_popup_depth() == 0) v.rows_redraw = -1;
  }
  set_window_highlight(w, page_frame_colour(), page_background(p.page_id));
  // Nothing is drawn beneath an open popup. The flags are left set, so the drawing is made up for
  // in the first pass after it closes.
  if (get_popup_depth() == 0) {
    if (v.full_redraw) {
      draw_window(w, -1);
      draw_frame_and_headings(p);
      draw_rows(p);
    } else if (v.rows_redraw) {
      draw_rows(p);
    }
    if (v.full_redraw || v.rows_redraw) {
      // Taken after drawing, so the shadow holds the cursor as draw_rows may have corrected it;
      // taken earlier, the correction would count as a difference on the next pass.
      snapshot_tool_geometry_page(&v, &p.now);
      p.drawn = p.now;
      v.full_redraw = 0;
      v.rows_redraw = 0;
    }
  }
  v.pending_key = 0;
}

window_rec* make_window(screen_window_rec* rec) {
  // The window lives inside the screen's record and is created again when that record is marked as
  // not drawn. Both pages fetch it on each pass and do not hold on to an old one.
  window_rec* w = &rec->window;
  if (!rec->drawn || !w->created)
    create_window(w, get_label_text(LABEL_PROGRAM_TOOL_OFFSETS), 0, COLOUR_WINDOW, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  return w;
}

// Callback of the help lists; it only stores the key, which the next page pass routes to the
// handler.
int16_t post_help_key(int16_t key) {
  help_key = key;
  return 0;
}

// The first two numbers index the key texts and the help lines; the key is what the list hands
// back when the line is chosen.
struct help_item {
  int16_t text, help, key;
};

// Fills the popup's own item array without a bound check, so count must fit both that array and
// the items passed in.
void fill_help(popup_items_rec* area, const help_item* items, int16_t count, const char* title) {
  for (int16_t i = 0; i < count; ++i)
    area->items[i] = {get_key_help_text(items[i].text), get_help_line_text(items[i].help), items[i].key};
  area->title = title;
  area->count = uint8_t(count);
  area->x = 200;
  area->y = 20;
  area->width = 400;
  area->help_area = 1;
  area->help_rows = 3;
}

}  // namespace

// Returns 0 to go ahead and -1 after showing a message. It changes nothing but the warning latch
// and its two positions.
int16_t refuse_next_tool_if_not_clear() {
  // All three must hold: the probe option switched on and both inputs reading true. With the
  // option off the inputs are not read.
  if ((common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM) && read_input(INPUT_SKIP)) {
    message(LMESSAGE_PROBE_IN_WAY);
    return -1;
  }
  // Warn once while X or Z is away from home; go on once either moved.
  if (get_setting(SETTING_JOG_OR_HOME_BEFORE_TC) != 0) {
    const int32_t x = axis_position_regs[0][0].load(), z = axis_position_regs[2][0].load();
    // First press away from home: with X at 5000 and Z at 0 it stores both, warns and refuses.
    // With both at 0 there is no warning.
    if ((x != 0 || z != 0) && !next_tool_warned) {
      message(LMESSAGE_CHK_TOOL_CLEAR);
      next_tool_warned_x = x;
      next_tool_warned_z = z;
      next_tool_warned = -1;
      return -1;
    }
    // Pressing again at 5000 and 0 is refused again. Once X reads 4000 the positions differ and
    // the check passes, with the latch still set until next_tool clears it.
    if (next_tool_warned && x == next_tool_warned_x && z == next_tool_warned_z) {
      message(LMESSAGE_CHK_TOOL_CLEAR);
      return -1;
    }
  }
  return 0;
}

// --- shared pieces ---

namespace {

// The X and Z of the work offset row the active code names (setting 64),
// else 0.
int32_t measuring_work_value(int16_t axis) {
  if (get_setting(SETTING_T_OFS_MEAS_USES_WORK) == 0) return 0;
  const int16_t code = modal_codes[GROUP_WORK_OFFSET];
  int16_t row = work_offset_row_of_code(code, g154_p);
  // For the codes that are not listed the row follows from the number itself: 54 gives row 1 and
  // 59 gives row 6. The listed ones keep the row looked up above, which for 154 depends on g154_p.
  if (code != 110 && code != 111 && code != 154 && (code < 114 || code > 129)) row = int16_t(code - 53);
  // A code that leads outside the table counts as no work offset instead of reading past its ends.
  if (row < 0 || row >= work_offset_row_count) return 0;
  return work_offset_table[row][axis];
}

}  // namespace

// Gives the geometry value that fits the present axis position, in tenths of the display unit like
// the table. It only reads; measure_x and measure_z store the result.
int32_t measured_tool_geometry(int16_t axis) {
  const int32_t position = counts_to_display_tenth_units(axis_position_regs[axis][0].load(), axis);
  const int32_t work = measuring_work_value(axis);
  const int32_t g50 = g92_offset[axis] * work_offset_factor(axis);
  // With a position of -50000, a work value of -20000 and the other terms 0, this gives -30000.
  // The other coordinate system returns 30000 for the same position, and leaves out the g50 term.
  if (get_setting(SETTING_COORDINATE_SYSTEM) == 0) return position - work + g50 - common_work_offset[axis];
  return -(position - work + common_work_offset[axis]);
}

void prefill_measured_diameter() {
  // Typed text is not overwritten, and a remembered value of 0 means there is none to offer.
  if (input_line_length != 0 || last_measured_diameter == 0) return;
  // The remembered diameter as an X word, without its letter.
  char word[32];
  format_address_value(word, last_measured_diameter, metric() ? 88 : 123, -1);
  char* s = word;
  // The letter becomes a blank so that the loop below skips it together with any leading blanks;
  // the copy then starts at the first character of the number.
  if (*s) *s = ' ';
  while (*s == ' ') ++s;
  int16_t n = 0;
  // Stops at the first blank, so padding behind the number is not taken over, and leaves room for
  // the terminating zero.
  while (s[n] && s[n] != ' ' && n < input_line_size - 1) {
    input_line[n] = s[n];
    ++n;
  }
  input_line[n] = 0;
  input_line_length = n;
}

// Stored values carry one digit more than is shown. 12346 becomes 12351, and with its last digit
// blanked reads as 0.1235 in inches. Debug display skips both the rounding and the blanking.
void format_lathe_tool_value(int32_t value, char* out) {
  const bool debug = debug_shown();
  if (!debug && value != 0) {
    value = value < 0 ? value - 5 : value + 5;  // halves away from zero
    // A value that rounds to nothing is shown as plain zero, without a sign: 4 becomes 9 and then
    // 0, while 5 becomes 10 and shows as one unit.
    if (value / 10 == 0) value = 0;
  }
  if (value == 0) {
    std::strcpy(out, metric() ? "    0.    " : "   0.     ");
    return;
  }
  if (metric())
    format_fixed4(value, out);
  else
    format_scaled_int(value, out, 5);
  if (debug) return;
  // The last digit (the tenth of the shown unit) becomes a blank.
  const size_t n = std::strlen(out);
  // The blank replaces the digit and does not shorten the text, so the right-aligned columns keep
  // their decimal points in line.
  if (n > 5) out[n - 1] = ' ';
}

void format_lathe_tool_cell(int16_t tool, int16_t column, char* out) {
  if (tool < 0 || tool >= tool_count) {
    out[0] = 0;
    return;
  }
  int32_t v = column_value(tool, column);
  if (column + 1 == LATHE_TIP) {
    // The tip is a plain number with no scaling or rounding. The 12 means the caller's buffer must
    // hold at least that many bytes; draw_rows passes 24.
    std::snprintf(out, 12, "%2d", int(v));
    return;
  }
  // Only the two geometry columns go through the diameter scaling; X wear is shown as it is
  // stored.
  if (column + 1 == LATHE_X_GEOMETRY) v = scale_for_diameter(v, 0, 0);
  if (column + 1 == LATHE_Z_GEOMETRY) v = scale_for_diameter(v, 2, 0);
  format_lathe_tool_value(v, out);
}

// The offset columns and the tips lie together; the shadow copies and
// compares them whole.
static_assert(bbu::tool_tips + 50 - bbu::tool_offsets == uint32_t(lathe_tool_offset_bytes));
// Seven columns of 50 four-byte values make 1400 bytes ahead of the tips. A change of the layout
// stops the build here instead of making the shadow copy the wrong bytes.
static_assert(bbu::tool_offset_column_size == 50 * 4 && bbu::tool_offset_int_columns == 7);

// Starts at the first column, but callers read on through the other columns and the tips, relying
// on the layout asserted above.
static const uint8_t* tool_offset_bytes() { return reinterpret_cast<const uint8_t*>(tool_offset_table[0]); }

// Records everything that decides how the page looks. A field added here must also be compared in
// tool_geometry_page_differs, or its change will not cause a redraw.
void snapshot_tool_geometry_page(const lathe_tool_view* view, lathe_tool_shadow* s) {
  std::memset(s, 0, sizeof *s);
  s->tool_count = tool_count;
  s->setting_40 = int16_t(get_setting(SETTING_TOOL_OFFSET_MEASURE));
  s->setting_33 = int16_t(get_setting(SETTING_COORDINATE_SYSTEM));
  s->running = cycle_running;
  std::memcpy(s->offsets, tool_offset_bytes(), sizeof s->offsets);
  s->current_tool = current_tool;
  s->input_length = input_line_length;
  s->cursor_row = view->cursor_row;
  s->cursor_column = view->cursor_column;
  s->wear_view = view->wear_view;
  s->question_shown = view->question_shown;
  s->metric = metric() ? 1 : 0;
  s->debug = debug_shown() ? 1 : 0;
}

bool tool_geometry_page_differs(const lathe_tool_view* view, const lathe_tool_shadow* s) {
  // Field by field in place of a snapshot and a compare of the records, and
  // the offsets in one compare: the pages ask this every pass, a run's
  // included.
  if (s->tool_count != tool_count || s->setting_40 != int16_t(get_setting(SETTING_TOOL_OFFSET_MEASURE)) ||
      s->setting_33 != int16_t(get_setting(SETTING_COORDINATE_SYSTEM)) || s->running != int16_t(cycle_running) ||
      s->current_tool != int16_t(current_tool) || s->input_length != int16_t(input_line_length) ||
      s->cursor_row != view->cursor_row || s->cursor_column != view->cursor_column ||
      s->wear_view != view->wear_view || s->question_shown != view->question_shown ||
      s->metric != (metric() ? 1 : 0) || s->debug != (debug_shown() ? 1 : 0))
    return true;
  // Reached only when the small fields all match, so the long compare is skipped whenever one of
  // them already shows a difference.
  return std::memcmp(s->offsets, tool_offset_bytes(), sizeof s->offsets) != 0;
}

// --- the tool geometry page ---

void run_tool_measure_key(int16_t key, int16_t tool_index) {
  // The one range check for the measuring steps, which index the offset table with this number
  // unchecked.
  if (tool_index < 0 || tool_index >= tool_count) return;
  switch (key) {
    case KTLM: measure_x(tool_index); break;
    case KZSET: measure_z(tool_index); break;
    case KXTL: next_tool(tool_index); break;
    // WRITE means the diameter step here; the caller decides by the pending flag whether it comes
    // this way or goes to entry_key.
    case KWRITE: diameter_write(tool_index); break;
    default: break;
  }
}

void set_x_offset_to_centre_line(int16_t tool_index) {
  if (tool_index < 0 || tool_index >= tool_count) return;
  // The parameter is in counts and is converted to the tenths of the display unit that the table
  // holds. The sign follows the coordinate system as in measured_tool_geometry: with setting value
  // 0 the distance is stored negative.
  int32_t x = counts_to_display_tenth_units(par<LPAR_X_CENTRE_LINE_DIST>(), 0);
  if (get_setting(SETTING_COORDINATE_SYSTEM) == 0) x = -x;
  tool_offset_table[TOOL_X_GEOMETRY][tool_index] = x;
  tool_offset_table[TOOL_X_WEAR][tool_index] = 0;
  renew_offset_check_word();
}

void handle_tool_geometry_key(int16_t key) {
  lathe_tool_view& v = tool_geometry;
  // A refusal lasts until the next key that reaches this handler.
  v.refusal_key = 0;
  switch (key) {
    case KLEFT:
    case KRIGHT:
    case KTLR: move_column(v, key); break;
    case KUP:
    case KDOWN:
    case KHOME:
    case KEND:
    case KPUP:
    case KPDOWN: move_row(v, key, false); break;
    case KHELP: open_popup(fill_tool_geometry_help, post_help_key, -1, 0); break;
    case KZORIG: zero_all_key(geometry_place); break;
    case KWRITE:
      if (tool_geometry_diameter_pending) {
        // Ends here with or without the lock, so a locked WRITE does not fall through to the
        // ordinary entry; the diameter then stays pending.
        if (!offsets_locked()) run_tool_measure_key(KWRITE, v.cursor_row);
        break;
      }
      entry_key(v, key);
      break;
    case KFUN2:
      // The centre-line step comes before the lock test.
      if (get_operating_mode() == MODE_JOG && v.cursor_column == 0 && input_line_length == 0) {
        set_x_offset_to_centre_line(v.cursor_row);
        offsets_locked();
        break;
      }
      entry_key(v, key);
      break;
    case KFUN1: entry_key(v, key); break;
    case KTLM:
    case KZSET:
    case KXTL: measuring_key(key); break;
    default: break;  // '.', CANCEL, F3, F4: taken, nothing more
  }
}

int16_t filter_tool_geometry_key(int16_t key) {
  // The two ranges rely on the numeric order of the key codes, so every code from KLEFT to KPDOWN
  // and from KFUN1 to KZSET is taken.
  const bool taken = key == '.' || (key >= KLEFT && key <= KPDOWN) || key == KZORIG || key == KWRITE || key == KCANCEL ||
                     key == KTLM || key == KXTL || key == KTLR || (key >= KFUN1 && key <= KZSET) ||
                     (key == KHELP && get_popup_depth() == 0);
  if (!taken) return key;
  // Only stored here; the page's next pass acts on it. There is one slot, so a second key before
  // that pass replaces the first. Returning 0 marks the key as taken.
  tool_geometry.pending_key = key;
  return 0;
}

void draw_tool_geometry_page(screen_window_rec* rec) {
  geometry_place.window = make_window(rec);
  run_view_pass(geometry_place, rec, handle_tool_geometry_key);
}

void fill_tool_geometry_help(popup_items_rec* area) {
  static constexpr help_item items[] = {{0, 23, KZORIG}, {9, 24, KTLM},    {10, 25, KZSET}, {11, 26, KXTL},
                                        {12, 27, KTLR},  {13, 28, KWRITE}, {14, 29, KFUN1}, {15, 30, KFUN2}};
  // The count is given by hand and must match the table above.
  fill_help(area, items, 8, get_heading_text(HEADING_TOOL_GEOMETRY));
}

// --- the program offsets page ---

void handle_program_tool_offsets_key(int16_t key) {
  lathe_tool_view& v = program_tool_view;
  v.refusal_key = 0;
  switch (key) {
    case KLEFT:
    case KRIGHT: move_column(v, key); break;
    case KUP:
    case KDOWN:
    case KHOME:
    case KEND:
    case KPUP:
    // Same movement as on the tool geometry page, but a single step past either end wraps round.
    case KPDOWN: move_row(v, key, true); break;
    case KHELP: open_popup(fill_program_tool_offsets_help, post_help_key, -1, 0); break;
    case KZORIG: zero_all_key(program_place); break;
    case KWRITE:
    case KFUN1:
    case KFUN2: entry_key(v, key); break;
    case KTLM:
    case KXTL:
    case KFUN3:
    case KFUN4:
    // These keys are taken and answered with a message, since measuring and indexing belong to the
    // tool geometry page.
    case KZSET: message(MESSAGE_WRONG_MODE); break;
    default: break;
  }
}

int16_t filter_program_offsets_key(int16_t key) {
  // The same physical page shows tools or work offsets, and the keys go to whichever view is up.
  if (!combined_view_is_tools) return filter_active_work_offset_key(key);
  // Unlike the tool geometry filter, this one passes on the point and KTLR, which have no use in
  // this view.
  const bool taken = (key >= KLEFT && key <= KPDOWN) || key == KZORIG || key == KWRITE || key == KCANCEL || key == KTLM ||
                     key == KXTL || (key >= KFUN1 && key <= KZSET) || (key == KHELP && get_popup_depth() == 0);
  if (!taken) return key;
  program_tool_view.pending_key = key;
  return 0;
}

void draw_program_offsets_page(screen_window_rec* rec) {
  const int16_t view = combined_view_is_tools ? 1 : 0;
  if (!view) {
    draw_active_work_offset_view(rec);
    // Noted so that the tool view draws itself whole when it returns, as the work view has painted
    // over the same pane.
    program_view_drawn = 0;
    return;
  }
  program_place.window = make_window(rec);
  // The work view draws itself whole when it comes back.
  active_work_full_redraw = -1;
  // True on the first pass after the work view or after a reset; later passes redraw only what
  // changed.
  if (program_view_drawn != 1) program_tool_view.full_redraw = -1;
  program_view_drawn = 1;
  run_view_pass(program_place, rec, handle_program_tool_offsets_key);
}

void fill_program_tool_offsets_help(popup_items_rec* area) {
  static constexpr help_item items[] = {{0, 23, KZORIG}, {13, 28, KWRITE}, {14, 29, KFUN1}, {15, 30, KFUN2}};
  fill_help(area, items, 4, get_label_text(LABEL_PROGRAM_TOOL_HELP));
}

// Brings both pages back to their start-up state: cursors on the first tool, no measurement or
// warning pending and no window known. The full redraw flags must be set after the views are
// cleared, or the clearing would wipe them.
void reset_lathe_tool_page_words() {
  tool_geometry = {};
  program_tool_view = {};
  tool_geometry.full_redraw = -1;
  program_tool_view.full_redraw = -1;
  tool_geometry_diameter_pending = 0;
  tool_geometry_enter_diam = 0;
  next_tool_warned = 0;
  next_tool_warned_x = 0;
  next_tool_warned_z = 0;
  geometry_place.window = nullptr;
  program_place.window = nullptr;
  geometry_place.now = geometry_place.drawn = {};
  program_place.now = program_place.drawn = {};
  help_key = 0;
  // -1 stands for neither view, so the tool view is drawn whole on its first pass.
  program_view_drawn = -1;
}
