// The lathe's tool wear pane: its request codes, the drawing in text rows,
// the value and position texts, and its keys with NEXT TOOL; the state of
// the OFFSET display's third view.
#include "lathe/pages/wear_pane.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/execution_reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_control.h"
#include "lathe/pages/lathe_positions.h"
#include "lathe/pages/offsets_pane_redraw.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"

int16_t offset_view;
int16_t offset_page_redraw;
wear_pane_rec wear_pane;
wear_pane_rec pane_state;
int16_t wear_pane_warned;
int32_t wear_pane_warned_x, wear_pane_warned_z;
int16_t wear_pane_holds_screen;

namespace {

// --- texts ---
constexpr int16_t LABEL_NO = 3;                     // "NO"
constexpr int16_t LABEL_TOOL_WEAR = 5;              // "(TOOL WEAR)"
constexpr int16_t LABEL_POSITION = 64;              // " POSITION :"
constexpr int16_t LABEL_WRITE_ADD = 65;             // "  WRITE ADD/F1 SET/OFSET TOGGLE"
constexpr int16_t LABEL_RADIUS = 69;                // "(RADIUS)"
constexpr int16_t LABEL_CENTRE_LINE = 464;          // "F2 FOR X OFFSET TO CENTER LINE"
// The old file board's disk-key line; its text number of the lathe's own
// table is taken by the baud-rate list of the settings page.

constexpr int16_t tool_count = tool_offset_count;
constexpr int16_t pane_columns = 80;   // text cells a pane row fills
constexpr uint8_t screen_background = 255;

// Screen windows the pane holds off while it owns their area (bit i: record i).
uint32_t held_windows[3];
constexpr int16_t first_tool_row = 4;  // text row of the first tool
constexpr const char axis_letters[] = "XYZABCUVWS";

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool debug_shown() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
void message(int16_t n) { show_message(get_message_text(n), 0); }
// The text rows of the whole screen, whatever viewport a page has set.
int16_t whole_screen_rows() {
  int16_t x, y, width, height;
  get_viewport(&x, &y, &width, &height);
  reset_viewport();
  const int16_t rows = get_screen_metric(4);
  set_viewport(x, y, width, height);
  return rows;
}

// The pane draws in the text rows of the whole screen; the viewport of the
// page that called it comes back afterwards.
struct whole_screen {
  int16_t x, y, width, height;
  whole_screen() {
    get_viewport(&x, &y, &width, &height);
    reset_viewport();
  }
  ~whole_screen() { set_viewport(x, y, width, height); }
};

// The column of the jog axis: Z unless the handle is on X.
int16_t jog_column() { return last_jog_letter == 'X' ? 1 : 2; }

// The stored wear of column 1..3 of tool t.
int32_t wear_value(int16_t tool, int16_t column) {
  switch (column) {
    case 1: return tool_offset_table[TOOL_X_WEAR][tool];
    case 2: return scale_for_diameter(tool_offset_table[TOOL_Z_WEAR][tool], 2, 0);
    default: return tool_offset_table[TOOL_RADIUS_WEAR][tool];
  }
}

// The shared answers of both routines; true when the request was one of them.
bool common_request(wear_pane_rec& p, int16_t request, int16_t& result) {
  if (request >= 1 && request <= tool_count) {
    p.row = int16_t(request - 1);
    offset_page_redraw = -1;
    return true;
  }
  switch (request) {
    case PANE_ROWS:
      offset_page_redraw = -1;
      result = wear_pane_rows_per_page();
      return true;
    case PANE_JOG_COLUMN:
      p.column = jog_column();
      offset_page_redraw = -1;
      return true;
    case PANE_FLAG:
      result = p.flag;
      return true;
    default: return false;
  }
}

// The screen (the pane's text rows, their characters and pixels) cleared
// for another view, the pages drawn again over it. The fill stops at the
// status bar, which stays whole.
void clear_pane_screen() {
  int16_t x, y, width, height;
  wear_pane_area(&x, &y, &width, &height);
  const int16_t status_top = screen_window_table[status_bar_record].y;
  if (y + height > status_top) height = int16_t(status_top - y);
  if (height > 0) fill_screen_rect(x, y, width, height, screen_background);
  const whole_screen screen;
  clear_text_rect(0, 2, pane_columns, int16_t(whole_screen_rows() - 4));  // the end cell is not cleared
  screen_redraw_request = -1;
}

// --- drawing ---

void put_at(int16_t col, int16_t row, const char* text, bool inverse) {
  goto_text_cell(col, row);
  if (inverse)
    put_text_inverse(text);
  else
    put_text(text);
}

void draw_pane() {
  const whole_screen screen;
  wear_pane_rec& p = wear_pane;
  if (p.row < 0 || p.row >= tool_count) p.row = 0;
  if (p.column < 0 || p.column > 4) p.column = 1;
  const bool mm = metric();
  char line[96];
  // 1-2. The headings.
  std::snprintf(line, sizeof line, "%20s%-60.60s", "", get_label_text(LABEL_TOOL_WEAR));
  put_at(0, 2, line, false);
  std::snprintf(line, sizeof line, "%s%*s(X)%12s(Z)%9s%s", get_label_text(LABEL_NO), mm ? 12 : 11, "", "", "",
                get_label_text(LABEL_RADIUS));
  put_at(0, 3, line, false);
  // 3-4. The page of tools that holds the selected row.
  const int16_t per_page = wear_pane_rows_per_page();
  const int16_t first = per_page > 0 ? int16_t(p.row - p.row % per_page) : 0;
  for (int16_t r = 0; r < per_page; ++r) {
    const int16_t tool = int16_t(first + r);
    const int16_t y = int16_t(first_tool_row + r);
    if (tool >= tool_count) {
      std::snprintf(line, sizeof line, "%80s", "");
      put_at(0, y, line, false);
      continue;
    }
    std::snprintf(line, sizeof line, "%-3d   ", tool + 1);
    put_at(0, y, line, tool + 1 == current_tool);
    int16_t col = 6;
    for (int16_t c = 1; c <= 3; ++c) {
      put_at(col, y, "      ", false);
      col = int16_t(col + 6);
      char value[24];
      format_wear_value(wear_value(tool, c), value);
      put_at(col, y, value, tool == p.row && c == p.column);
      col = int16_t(col + int16_t(std::strlen(value)));
    }
  }
  // 5.
  offset_page_redraw = 0;
  show_pane_position_line(p.column == 1 ? 0 : 2, mm ? 1 : 0);
}

// --- keys ---

void entry_key(int16_t key) {
  offset_entry_key = key;
  enter_tool_offset_value(wear_pane.row, int16_t(wear_pane.column + 5), 0);
}

// UP and DOWN with a typed number: 1..50 that tool, 51..100 the tools view
// (only when setting 33 is not 0). True when a number was typed.
bool typed_number_key() {
  if (input_line_length <= 0) return false;
  const int32_t n = typed_row_number();
  const int32_t highest = get_setting(SETTING_COORDINATE_SYSTEM) != 0 ? 100 : 50;
  if (n < 1 || n > highest) {
    message(MESSAGE_INVALID_NUMBER);
    return true;
  }
  if (n <= tool_count) {
    wear_pane.row = int16_t(n - 1);
  } else {
    offset_view = OFFSET_VIEW_TOOLS;
    tool_offsets_pane_state(int16_t(n - tool_count));
    clear_pane_screen();
  }
  clear_input_line();
  return true;
}

// Steps the cursor to row; a row above the first goes over to the work
// offsets, one past the last to the tool offsets.
void step_row_to(int16_t row) {
  if (row < 0 || row >= tool_count) {
    offset_view = row < 0 ? OFFSET_VIEW_WORK : OFFSET_VIEW_TOOLS;
    clear_pane_screen();
    return;
  }
  wear_pane.row = row;
}

void move_row(int16_t key) {
  wear_pane_rec& p = wear_pane;
  const int16_t per_page = wear_pane_rows_per_page();
  switch (key) {
    case KUP:
    case KDOWN:
      if (typed_number_key()) return;
      return step_row_to(int16_t(p.row + (key == KUP ? -1 : 1)));
    case KPUP:
    case KPDOWN: return step_row_to(int16_t(p.row + (key == KPUP ? -per_page : per_page)));
    case KHOME:
    case KEND:
      p.row = key == KHOME ? int16_t(0) : int16_t(tool_count - 1);
      clear_pane_screen();
      return;
    default: return;
  }
}

// ORIGIN: after 'Y' the three wear columns the pane shows are cleared.
void zero_wear_columns() {
  show_message(get_message_text(MESSAGE_ZERO_ALL), 0);
  const int16_t answer = wait_key_serviced();
  show_message("", 0);
  if (answer != 'Y') return;
  for (int16_t t = 0; t < tool_count; ++t) {
    tool_offset_table[TOOL_X_WEAR][t] = 0;
    tool_offset_table[TOOL_Z_WEAR][t] = 0;
    tool_offset_table[TOOL_RADIUS_WEAR][t] = 0;
  }
  renew_offset_check_word();
  offset_page_redraw = -1;
}

// NEXT TOOL; false when the manual action is not allowed (the key stays for
// the other key handlers).
bool next_tool() {
  leave_manual_axis_mode();
  if (check_manual_action_allowed() == 0) return false;
  if (refuse_if_alarm_or_busy(2) != 0 || require_axes_zeroed() != 0) return true;
  // 1.
  if ((common_switch_1() & CS1_DISABLE_TOOL_CHANGER) && !(axis_switches(3) & SW_DISABLED)) {
    message(MESSAGE_TOOL_CH_LOCKED);
    return true;
  }
  // 2.
  if ((common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM) && read_input(INPUT_SKIP)) {
    message(LMESSAGE_PROBE_IN_WAY);
    return true;
  }
  // 3. Warn while X or Z is away from 0; go on once either moved after the warning.
  if (get_setting(SETTING_JOG_OR_HOME_BEFORE_TC) != 0) {
    const int32_t x = axis_position_regs[0][0].load(), z = axis_position_regs[2][0].load();
    if ((x != 0 || z != 0) && !wear_pane_warned) {
      message(LMESSAGE_CHK_TOOL_CLEAR);
      wear_pane_warned = -1;
      wear_pane_warned_x = x;
      wear_pane_warned_z = z;
      return true;
    }
    if (wear_pane_warned && x == wear_pane_warned_x && z == wear_pane_warned_z) {
      message(LMESSAGE_CHK_TOOL_CLEAR);
      return true;
    }
  }
  // 4.
  wear_pane_warned = 0;
  reset_program_execution();
  index_turret_to_tool(int16_t(current_tool + 1));
  // The row of the next tool while the turret still holds the old one.
  wear_pane.row = current_tool >= 0 && current_tool < tool_count ? current_tool : int16_t(0);
  const int16_t axis = last_jog_letter == 'Z' ? int16_t(2) : int16_t(0);
  wear_pane.column = axis == 2 ? int16_t(2) : int16_t(1);
  update_jog_handle_scale(axis, 100);
  queue_axis_jog_block(axis);
  return true;
}

// The key of this pass; true when it was consumed.
bool handle_key(int16_t key) {
  const bool list_prog = operating_mode == MODE_LIST_PROG;
  switch (key) {
    case KWRITE:
    case KFUN1: entry_key(key); return true;
    case KFUN2:
      if (list_prog) {
        save_table_to_disk(1);
        return false;
      }
      entry_key(key);
      return true;
    case KFUN3:
      if (!list_prog) return false;
      if (!offsets_locked()) load_table_from_disk(1);
      return false;
    case KFUN4:
      offset_tool_index = wear_pane.row;
      offset_entry_column = int16_t(wear_pane.column + 5);
      send_tool_offset_to_calculator();
      return true;
    case KSEND:
      if (list_prog)
        send_offsets_rs232();
      else
        message(MESSAGE_WRONG_MODE);
      return true;
    case KRECV:
      if (!list_prog) return false;
      if (offsets_locked()) return false;
      receive_offsets(1);
      return true;
    case KZORIG: zero_wear_columns(); return true;
    case KXTL: return next_tool();
    case KLEFT: wear_pane.column = wear_pane.column <= 1 ? int16_t(3) : int16_t(wear_pane.column - 1); return true;
    case KRIGHT: wear_pane.column = wear_pane.column >= 3 ? int16_t(1) : int16_t(wear_pane.column + 1); return true;
    case KUP:
    case KDOWN:
    case KPUP:
    case KPDOWN:
    case KHOME:
    case KEND: move_row(key); return true;
    default: return false;
  }
}

}  // namespace

int16_t wear_pane_rows_per_page() {
  const int16_t rows = int16_t(whole_screen_rows() - 10);
  return rows > 0 ? rows : int16_t(1);
}

void format_wear_value(int32_t value, char* out) { format_lathe_tool_value(value, out); }

void show_pane_position_line(int16_t axis, int16_t metric_mode) {
  if (axis < 0 || axis > 9) axis = 0;
  const whole_screen screen;
  const bool debug = debug_shown();
  const int16_t rows = whole_screen_rows();
  // The axis position in its units (X and Z from tenths, halves away from zero).
  int32_t value = 0;
  char number[32];
  const int32_t counts = axis_position_regs[axis][0].load();
  if (axis == 0 || axis == 2) {
    value = scale_for_diameter(counts_to_display_tenth_units(counts, axis), axis, 0);
    if (debug) {
      if (metric_mode)
        format_fixed4(value, number);
      else
        format_scaled_int(value, number, 5);
    } else {
      value = (value < 0 ? value - 5 : value + 5) / 10;
      if (metric_mode)
        format_fixed3(value, number);
      else
        format_fixed4(value, number);
    }
  } else {
    value = scale_for_diameter(counts_to_display_units(counts, axis), axis, 0);
    if (metric_mode)
      format_fixed3(value, number);
    else
      format_fixed4(value, number);
  }
  char line[128];
  const char* tail = current_display == DISPLAY_OFFSET ? get_label_text(LABEL_WRITE_ADD) : "                  ";
  std::snprintf(line, sizeof line, "%c%s%s%s", axis_letters[axis], get_label_text(LABEL_POSITION), number[0] ? number + 1 : number,
                tail);
  put_at(0, int16_t(rows - 6), line, false);
  if (operating_mode == MODE_LIST_PROG) {
    if (file_board_version_major <= 8) {
      put_at(0, int16_t(rows - 5), get_status_text(STATUS_DISK_KEYS), false);
    } else {
      char path[80];
      get_device_directory_path(path, sizeof path);
      std::snprintf(line, sizeof line, "%s%s", get_label_text(LABEL_DISK_KEYS), path);
      put_at(0, int16_t(rows - 5), line, false);
    }
  } else if (operating_mode == MODE_JOG && current_display == DISPLAY_OFFSET && offset_view == OFFSET_VIEW_TOOLS) {
    put_at(0, int16_t(rows - 5), get_label_text(LABEL_CENTRE_LINE), false);
  }
}

void wear_pane_area(int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
  const whole_screen screen;
  const int16_t rows = get_screen_metric(4), columns = get_screen_metric(3);
  const int16_t cell_h = rows > 0 ? int16_t(get_screen_metric(2) / rows) : int16_t(0);
  const int16_t cell_w = columns > 0 ? int16_t(get_screen_metric(1) / columns) : int16_t(0);
  *x = 0;
  *y = int16_t(2 * cell_h);
  *width = int16_t(pane_columns * cell_w);
  *height = int16_t((rows - 4 - 2) * cell_h);
}

namespace {

// The pane is up: view 2 of the OFFSET display on the WORK ZERO OFFSET page
// (MEM mode's OFFSET display is the program offsets page, which has no pane).
bool pane_view_shown() {
  return current_display == DISPLAY_OFFSET && offset_view == OFFSET_VIEW_WEAR && operating_mode != MODE_MEM &&
         get_current_page() == PAGE_WORK_OFFSETS;
}

bool overlaps(const screen_window_rec& r, int16_t x, int16_t y, int16_t w, int16_t h) {
  return r.x < x + w && x < r.x + desc_width(r.desc) && r.y < y + h && y < r.y + desc_height(r.desc);
}

// The title and status bars stay: the pane's rows only touch the status
// bar's top edge, and its run-state texts belong with the pane.
bool kept_window(int i) { return i == title_bar_record || i == status_bar_record; }

// Every other window that reaches into the pane's area stays out of the
// screen pass; a window held for the first time is cleared, so nothing of
// it shows between the pane's rows.
void hold_windows_under_pane() {
  int16_t x, y, w, h;
  wear_pane_area(&x, &y, &w, &h);
  for (int i = 0; i < screen_window_table_count && i < screen_window_count; ++i) {
    screen_window_rec& r = screen_window_table[i];
    const uint32_t bit = 1u << (i % 32);
    if (kept_window(i) || !overlaps(r, x, y, w, h) || (held_windows[i / 32] & bit)) continue;
    held_windows[i / 32] |= bit;
    r.disabled = 1;
    if (shown_windows_now[i / 32] & bit) fill_screen_rect(r.x, r.y, desc_width(r.desc), desc_height(r.desc), screen_background);
  }
}

// The held windows come back, and the next screen pass draws every window
// whole as after a display change (frames of framed windows included).
void release_windows() {
  int16_t x, y, w, h;
  wear_pane_area(&x, &y, &w, &h);
  for (int i = 0; i < screen_window_table_count && i < screen_window_count; ++i) {
    screen_window_rec& r = screen_window_table[i];
    const uint32_t bit = 1u << (i % 32);
    if (held_windows[i / 32] & bit) r.disabled = 0;
    // Counted as newly shown, so a framed window gets its frame again.
    if (overlaps(r, x, y, w, h)) shown_windows_before[i / 32] &= ~bit;
  }
  for (auto& word : held_windows) word = 0;
  screen_pass_key = 0;
  mark_page_for_redraw(-1);
}

}  // namespace

void run_offset_display() {
  if (pane_view_shown()) {
    if (!wear_pane_holds_screen) {
      // Entering view 2: the screen is cleared for the pane.
      wear_pane_holds_screen = -1;
      hold_windows_under_pane();
      clear_pane_screen();
      offset_page_redraw = -1;
    } else {
      hold_windows_under_pane();  // a mode change may place other windows there
    }
    // The pane takes the page keys; the held page would act on them unseen.
    page_key_handler = nullptr;
    run_tool_offsets_pane(PANE_DRAW);
    return;
  }
  if (!wear_pane_holds_screen) return;
  // Leaving view 2: the pane's rows go, every window is drawn again.
  wear_pane_holds_screen = 0;
  clear_pane_screen();
  release_windows();
  if (const screen_window_rec* r = find_screen_window(int16_t(get_current_page()))) page_key_handler = r->desc->key;
}

int16_t run_tool_offsets_pane(int16_t request) {
  wear_pane_rec& p = wear_pane;
  int16_t result = 0;
  if (request != PANE_DRAW) {
    if (request != PANE_FLAG) p.flag = 0;
    if (common_request(p, request, result)) return result;
    // Any other request: the first tool, X wear.
    p.row = 0;
    p.column = 1;
    return 0;
  }
  // Drawing when asked, on a change of display, and at least every 100th call.
  if (++p.calls >= 100 || offset_page_redraw || current_display != p.drawn_display) {
    p.calls = 0;
    p.drawn_display = current_display;
    draw_pane();
    p.flag = -1;
  }
  const int16_t key = current_key;
  if (key != 0 && handle_key(key)) {
    current_key = 0;
    p.flag = 0;
    offset_page_redraw = -1;
  }
  return 0;
}

int16_t tool_offsets_pane_state(int16_t request) {
  wear_pane_rec& p = pane_state;
  int16_t result = 0;
  if (request == PANE_ROW) return p.row;
  if (common_request(p, request, result)) return result;
  p.row = 0;
  p.column = 1;
  offset_view = OFFSET_VIEW_TOOLS;
  return 0;
}

void select_offsets_pane_redraw() {
  switch (offset_view) {
    case OFFSET_VIEW_WORK: enter_work_offset_value(work_offset_row, 0); break;  // the selected row's usable axis
    case OFFSET_VIEW_WEAR: run_tool_offsets_pane(PANE_DRAW); break;
    case OFFSET_VIEW_TOOLS: tool_offsets_pane_state(PANE_ROWS); break;  // asks the view for a redraw
    default: offset_view = OFFSET_VIEW_TOOLS; break;
  }
}

const char* enter_diam_status_text(int32_t tick) {
  if (tool_offsets_pane_state(PANE_FLAG) == 0 || (tick & 16) == 0) return nullptr;
  return get_message_text(LMESSAGE_ENTER_DIAM);
}

void reset_wear_pane_words() {
  offset_view = OFFSET_VIEW_WORK;
  offset_page_redraw = 0;
  wear_pane = {};
  wear_pane.column = 1;
  wear_pane.drawn_display = -1;
  pane_state = {};
  pane_state.column = 1;
  pane_state.drawn_display = -1;
  wear_pane_warned = 0;
  wear_pane_warned_x = 0;
  wear_pane_warned_z = 0;
  wear_pane_holds_screen = 0;
  for (auto& word : held_windows) word = 0;
}
