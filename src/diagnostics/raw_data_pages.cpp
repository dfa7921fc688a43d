// DEBUG RAW DATA and DEBUG HELP. The raw data page redraws its table when
// the values change or a recorded key asks for it; the key action moves
// between the axis groups and the boards. Runs on the CNC thread.
#include "diagnostics/raw_data_pages.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "offsets/tool_offsets_page.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// Shows nine servo values for three axes at a time and redraws them when a value, the window or a
// key calls for it. A pass takes a live snapshot, compares it byte for byte with the copy shown
// last, and draws the table from the live copy. The key filter moves nothing itself: it records
// the key, and the next page pass changes the board or axis group and draws the result. The help
// page works apart from this and keeps its own pending flag.
raw_data_rec raw_data_live;
raw_data_rec raw_data_shown;
int16_t raw_data_board;
int16_t raw_data_group;
// What the table on the screen shows, as against the board and group asked for. run_raw_data_key
// steps from this pair, so a move starts from what the operator sees.
int16_t raw_data_drawn_board;
int16_t raw_data_drawn_group;
int16_t raw_data_key;
// Starts at -1 because the live and shown copies both start as zeros: with every value zero, the
// comparison alone would not draw the table.
int16_t raw_data_redraw = -1;
int16_t debug_help_pending = -1;

namespace {

// The grid and the scroll bar are drawn in the page's viewport pixels (the
// grid's top line at y 35); the texts in the window's client area.
constexpr int16_t table_y = 35;
constexpr int16_t text_y = 18;  // client y of the first row's texts
constexpr int16_t row_pitch = 19;
constexpr uint8_t COLOUR_TABLE = 192;
constexpr int16_t COLOUR_TEXT = 7;
constexpr const char* axis_letters = is_mill ? "XYZABCUVWT" : "XYZABCUVWS";
// Axes of the first board the page shows: MILL 0-4, LATHE 0-5 (the lathe's
// second board carries axes 6-11).
constexpr int16_t board1_shown_axes = is_mill ? 5 : 6;

constexpr const char* row_labels[9] = {"(END_PT )", "(COMMAND)", "(ACTUAL )", "(ERROR  )", "(TARGET )",
                                       "(INTEG  )", "(CURR   )", "(FUSE   )", "(LAG    )"};

// Waits for the next tick, at most one tick's time (20 pauses of 1 ms), so a
// stopped tick cannot hold the screen pass.
void wait_for_tick() {
  const int32_t start = tick_count.load(std::memory_order_relaxed);
  for (int i = 0; i < 20 && tick_count.load(std::memory_order_relaxed) == start; ++i) wait_pause_hw();
}

// Clears the cells first, so a shorter text leaves nothing of a longer one before it.
void text_at(window_rec* win, int16_t x, int16_t y, const char* text, int16_t cells) {
  clear_window_cells(win, x, y, cells);
  draw_window_text(win, x, y, text, cells);
}

// The axes of the three columns for a board and group: the board's first
// three axes, or its last three.
void column_axes(int16_t board, int16_t group, int16_t axes[3]) {
  // The second group is counted back from the board's last axis, so the groups can overlap. The
  // mill's first board shows 5 axes: group 0 gives 0, 1, 2, and group 1 starts at 0 + 5 - 3 = 2
  // and gives 2, 3, 4, with Z in both. The lathe's 6 axes give 0-2 and 3-5.
  const int16_t base = board == 0 ? 0 : board2_first_axis;
  const int16_t count = board == 0 ? board1_shown_axes : board2_axis_count;
  const int16_t first = int16_t(group == 0 ? base : base + count - 3);
  for (int16_t c = 0; c < 3; ++c) axes[c] = int16_t(first + c);
}

void draw_raw_table(window_rec* win) {
  wait_for_tick();  // 1: a drawing starts on a tick
  const uint8_t keep = set_foreground(COLOUR_TABLE);  // 2
  for (int16_t i = 0; i < 10; ++i) draw_line(0, int16_t(table_y + row_pitch * i), 379, int16_t(table_y + row_pitch * i));
  for (int16_t x : {80, 180, 280}) draw_line(x, table_y, x, 206);
  const scroll_bar_area bar = {80, 206, 380, 216, 11};  // 3
  draw_horizontal_scroll_bar(&bar, COLOUR_TABLE, 0, -1, 700, 299, 500 * int32_t(raw_data_group));
  set_foreground(COLOUR_TABLE);
  draw_line(80, 206, 380, 206);
  draw_line(80, 206, 80, 216);
  set_foreground(keep);
  // The board is checked again at each drawing; without a second board the first one's axes are
  // drawn, while raw_data_board keeps its value.
  const int16_t board = raw_data_board == 1 && second_board_present.load() ? 1 : 0;  // 4
  for (int16_t r = 0; r < 9; ++r) text_at(win, 2, int16_t(text_y + row_pitch * r), row_labels[r], 9);
  int16_t axes[3];
  column_axes(board, raw_data_group, axes);
  const raw_data_rec& d = raw_data_live;
  for (int16_t col = 0; col < 3; ++col) {  // 5
    const int16_t a = axes[col];
    // axis_letters holds ten letters, so axes 10 and 11 of the lathe's second board get a blank
    // heading instead of a read past the string.
    const char letter[2] = {a < 10 ? axis_letters[a] : ' ', 0};
    text_at(win, int16_t(130 + 100 * col), 0, letter, 1);
    char text[48];
    for (int16_t r = 0; r < 9; ++r) {
      const int32_t fixed[5] = {d.end_point[a], d.command[a], d.actual[a], d.error[a], d.target[a]};
      if (r < 5) {
        format_fixed4(fixed[r], text);
        // The areas overlap, hence memmove. The length of the whole text is just enough to bring
        // the end mark along: for "-12" it moves 3 bytes, '1', '2' and the zero.
        std::memmove(text, text + 1, std::strlen(text));  // without its first character
      } else if (r == 5) {
        format_string(text, "%6ld", d.integrator[a]);
      } else if (r == 6) {
        format_string(text, "%6d", d.current[a]);
      } else if (r == 7) {
        format_string(text, "%6ld", d.fuse[a]);
      } else {
        format_string(text, "%6ld", d.lag[a]);
      }
      text_at(win, int16_t(82 + 100 * col), int16_t(text_y + row_pitch * r), text, 11);
    }
  }
  raw_data_drawn_board = raw_data_board;  // 6
  raw_data_drawn_group = raw_data_group;
}

// Moves stop at the ends: KRIGHT in group 1 stays there, and the page keys do nothing without a
// second board. A board or group set elsewhere and not yet drawn is replaced by the drawn one.
void run_raw_data_key() {
  raw_data_board = raw_data_drawn_board;
  raw_data_group = raw_data_drawn_group;
  const bool board2 = second_board_present.load() != 0;
  switch (raw_data_key) {
    case KLEFT: if (raw_data_group == 1) raw_data_group = 0; break;
    case KRIGHT: if (raw_data_group == 0) raw_data_group = 1; break;
    case KPUP: if (board2 && raw_data_board == 1) raw_data_board = 0; break;
    case KPDOWN: if (board2 && raw_data_board == 0) raw_data_board = 1; break;
    default: break;
  }
  raw_data_key = 0;
}

}  // namespace

void take_raw_data_snapshot(raw_data_rec* rec) {
  // An axis skipped below must read 0 and not hold old data, because the page compares the whole
  // record.
  std::memset(rec, 0, sizeof *rec);
  const bool board2 = second_board_present.load() != 0;
  for (int16_t a = 0; a < raw_data_axis_count; ++a) {
    const bool first_board = a < board1_shown_axes;
    const bool second = a >= board2_first_axis && a < board2_first_axis + board2_axis_count;
    if (!first_board && !(second && board2)) continue;
    rec->end_point[a] = axis_motion_word(a, 2);
    rec->command[a] = axis_motion_word(a, 1);
    rec->actual[a] = axis_motion_word(a, 0);
    rec->error[a] = get_capture_channel(a);
    rec->target[a] = a < axis_target_count ? axis_target_counts[a] : 0;
    if (first_board) {
      // The upper 16 bits are kept: a word of 655360 gives 10. The fuse word loses its low 8 bits
      // in the same way, so 2560 gives 10.
      rec->integrator[a] = axis_integrator_words[a] >> 16;
      rec->current[a] = axis_current_words[a];
      rec->fuse[a] = axis_fuse_words[a] >> 8;
    } else {
      const int16_t i = int16_t(a - board2_first_axis);
      rec->integrator[a] = board2_integrator_words[i] >> 16;
      rec->current[a] = board2_current_words[i];
      rec->fuse[a] = board2_fuse_words[i] >> 8;
    }
    // Needs the target set above. A target of 1000 and a command of 950 give 50; an axis without a
    // target word has target 0 and so shows its command negated.
    rec->lag[a] = rec->target[a] - rec->command[a];
  }
}

void draw_raw_data_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (!win->created)  // 1
    create_window(win, "DEBUG RAW DATA", WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 255, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  take_raw_data_snapshot(&raw_data_live);  // 2
  // Changed values are drawn with the board and group as they stood before a waiting key. The key
  // is run in step 5, so one pass can draw the table twice.
  if (bytes_differ(&raw_data_live, &raw_data_shown, sizeof raw_data_live)) {  // 3
    draw_raw_table(win);
    raw_data_shown = raw_data_live;
  }
  if (raw_data_key) raw_data_redraw = -1;  // 4
  // Painting the window covers the table, so it must be drawn again even when no value has
  // changed.
  if (rec->redraw) {
    set_window_highlight(win, page_frame_colour(), page_background(PAGE_DEBUG_RAW));
    draw_window(win, -1);
    raw_data_redraw = -1;
  }
  if (raw_data_redraw) {  // 5
    set_window_colour(win, COLOUR_TEXT);
    run_raw_data_key();
    draw_raw_table(win);
    raw_data_shown = raw_data_live;
    raw_data_redraw = 0;
  }
  raw_data_key = 0;  // 6
}

// One key is held, so of several keys between two passes the last one counts. Keys without a move,
// such as KHOME, still force a redraw.
int16_t filter_raw_data_key(int16_t key) {
  switch (key) {
    case KLEFT: case KRIGHT: case KUP: case KDOWN: case KHOME: case KEND: case KPUP: case KPDOWN:
    case KRESET: case KINSERT: case KALTER: case KDELETE: case KUNDO: case KCOOL: case KSPINO:
    case KTOOLF: case KTOOLR: case KPROGF: case KERASE: case KWRITE: case KFUN1: case KFUN2: case KFUN4:
      raw_data_key = key;
      current_key = key;
      break;
    default: break;
  }
  return key;
}

void draw_debug_help_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (!win->created)
    create_window(win, "DEBUG HELP", WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 243, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  if (rec->redraw) {
    set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    draw_window(win, -1);
    debug_help_pending = -1;
  }
  // The flag stays set while the display mode is off, so the texts appear on the first pass after
  // it is turned on.
  if (!debug_help_pending || debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  static constexpr struct { const char* text; int16_t y; } lines[4] = {
      {"F1 : ACTIVATE SERVO HISTORY DISPLAYS", 15},
      {"F2 : TOGGLE BETWEEN DEBUG SCREENS", 33},
      {"F3 : ACTIVATE ACTIVE PROGRAM BOX", 51},
      {"F4 : ACTIVATE POS RAW DATA BOX", 69},
  };
  set_window_colour(win, 0);
  for (const auto& l : lines) draw_window_text(win, 5, l.y, l.text, int16_t(std::strlen(l.text)));
  debug_help_pending = 0;
}

void reset_raw_data_words() {
  raw_data_live = {};
  raw_data_shown = {};
  raw_data_board = 0;
  raw_data_group = 0;
  raw_data_drawn_board = 0;
  raw_data_drawn_group = 0;
  raw_data_key = 0;
  raw_data_redraw = -1;
  debug_help_pending = -1;
}
