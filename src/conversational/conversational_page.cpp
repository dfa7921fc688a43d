// The conversational page's own functions: its draw function (the tab
// tree's pass), its key filter, which keeps every key it sees in
// conversational_key for the screens, and the small windows every
// conversational screen shares with the settings and help pages: the hint
// window with its exit legend, the tab-navigation and activate hints, the
// message window and the run prompt. Runs on the CNC thread within the main
// loop's pass.
#include "conversational/conversational.h"

#include <cstring>

#include "config.h"
#include "conversational/probing.h"
#include "conversational/quick_code.h"
#include "conversational/recorder.h"
#include "conversational/shape_creator.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_entry.h"
#include "program/edit_cursor.h"
#include "screen/dual_text.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"

int16_t conversational_key;
uint8_t shape_creator_running;
int16_t shape_selector_open;
window_rec conv_hint_window;
window_rec conv_message_window;
int16_t conv_message_window_created = -1;
char conv_message_kept_text[conv_message_text_size + 1];
int16_t conv_message_shown;

namespace {

char hint_text[hint_text_size];  // the text show_hint_text draws

// Status texts of the hint windows.
constexpr int16_t ST_PRESS = is_mill ? 138 : 174;    // "Press"
constexpr int16_t ST_TO_EXIT = is_mill ? 139 : 176;  // "to exit current mode"
constexpr int16_t ST_CANCEL = is_mill ? 139 : 179;   // LATHE: "CANCEL" (the MILL draws a fixed text)
// The tab-navigation hint's pieces: MILL numbers, then the LATHE block's own.
constexpr int16_t ST_USE_THE = is_mill ? 93 : 104;         // "Use the "
constexpr int16_t ST_CURSOR_KEYS_TO = is_mill ? 94 : 112;  // " cursor keys to "
constexpr int16_t ST_NAVIGATE = is_mill ? 95 : 106;        // "navigate between tabs. Press         "
constexpr int16_t ST_TO_ACTIVATE = is_mill ? 96 : 108;     // " to activate mode.      "
constexpr int16_t ST_LEFT_RIGHT = is_mill ? 97 : 114;      // "LEFT / RIGHT"
constexpr int16_t ST_WRITE_ENTER = is_mill ? 98 : 110;     // "WRITE / ENTER"

constexpr int16_t legend_row = 54;  // y of the exit legend in the hint window's client area
constexpr int16_t hint_area_x = 0, hint_area_y = 5, hint_area_w = 300, hint_area_h = 50;
constexpr int16_t cell_pixels = 8;
constexpr int16_t text_max = 80;  // characters of one line drawn by draw_window_text

constexpr int16_t COLOUR_TEXT = 0, COLOUR_MESSAGE = 7, COLOUR_LEGEND_KEY = 192;

// Copies a dual text into dst of `size` bytes, cut to what fits and always
// ended: an 8-bit text by a 0 byte, a 16-bit one by a 0 word.
void copy_dual_bounded(char* dst, const char* src, size_t size) {
  if (!src) src = "";
  if (is_wide_text(src)) {
    const size_t units = size / 2 - 1;  // the ending 0 word included below
    size_t i = 0;
    for (; i < units; ++i) {
      const char16_t u = get_text_unit(src, i);
      if (i > 0 && u == 0) break;
      set_text_unit(dst, i, u);
    }
    set_text_unit(dst, i, 0);
  } else {
    const size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
  }
}

// The hint window exists from program start with fixed contents.
void set_up_hint_window() {
  window_rec* w = &conv_hint_window;
  create_window(w, "", 0, 0, 320, 400, 300, 70);
  w->shown = -1;
  set_window_highlight(w, 255, 255);
  set_window_opaque_text(w, 1);
}

void set_up_message_window() {
  window_rec* w = &conv_message_window;
  create_window(w, "", 0, 0, 0, 400, 305, 70);
  set_window_highlight(w, 255, 255);
  set_window_opaque_text(w, 1);
  conv_message_window_created = 0;
}

}  // namespace

bool append_text_if_fits(char* dst, size_t size, const char* piece) {
  if (!piece) return true;
  // Bytes in use, the ending included, once both texts are in dst's form
  // (an 8-bit dst is widened when a 16-bit piece joins it).
  const bool wide = is_wide_text(dst) || is_wide_text(piece);
  const size_t used = wide ? size_t(2 * (get_text_length(dst) + 2)) : std::strlen(dst) + 1;
  const size_t more = wide ? size_t(2 * get_text_length(piece)) : std::strlen(piece);
  if (used + more > size) return false;
  append_string(dst, piece);
  return true;
}

void draw_conversational_page(screen_window_rec* rec) { run_conversational_page(rec->redraw); }

int16_t filter_conversational_key(int16_t key) {
  int16_t left = key;
  switch (key) {
    case KLEFT: case KRIGHT: case KUP: case KDOWN: case KHOME: case KEND: case KPUP: case KPDOWN:
    case KINSERT: case KALTER: case KDELETE: case KUNDO: case KTOOLF: case KTOOLR: case KZORIG:
    case KWRITE: case KCANCEL: case KTLM: case KXTL: case KFUN1: case KFUN2: case KFUN3: case KFUN4:
    case KZSET:
      left = 0;
      break;
    case KJOGXP: case KJOGXM: case KJOGYP: case KJOGYM:
    case KJOG1: case KJOG10: case KJOGH: case KJOGT:
      if (shape_creator_running) left = 0;  // the creator moves its cursor with them
      break;
    case KHELP:
      if (shape_creator_running && get_popup_depth() == 0) left = 0;  // the creator's help popup
      break;
    default:
      break;
  }
  conversational_key = key;
  return left;
}

void clear_conversational_pass_flag() { shape_creator_running = 0; }

void show_hint_window() { draw_window(&conv_hint_window, -1); }

int16_t show_hint_text(const char* text, int16_t legend) {
  set_window_colour(&conv_hint_window, COLOUR_TEXT);
  copy_dual_bounded(hint_text, text, sizeof hint_text);
  draw_window_wrapped_text(&conv_hint_window, hint_area_x, hint_area_y, hint_area_w, hint_area_h, hint_text, 0);
  if (legend == -1) draw_exit_legend();
  return legend;
}

void draw_exit_legend() {
  // MILL: " CANCEL " is a fixed text and the pieces follow without a gap;
  // LATHE: all three are language texts with one cell between them.
  static const char cancel_key[] = " CANCEL ";
  const char* cancel = is_mill ? cancel_key : get_status_text(ST_CANCEL);
  constexpr int16_t gap = is_mill ? 0 : cell_pixels;
  window_rec* w = &conv_hint_window;
  const char* press = get_status_text(ST_PRESS);
  const int16_t press_cells = int16_t(get_text_cells(press));
  set_window_colour(w, COLOUR_TEXT);
  draw_window_text(w, 0, legend_row, press, text_max);
  set_window_colour(w, COLOUR_LEGEND_KEY);
  draw_window_text(w, int16_t(cell_pixels * press_cells + gap), legend_row, cancel, text_max);
  set_window_colour(w, COLOUR_TEXT);
  draw_window_text(w, int16_t(cell_pixels * (press_cells + get_text_cells(cancel)) + gap), legend_row,
                   get_status_text(ST_TO_EXIT), text_max);
}

void show_activate_tabs_hint() {
  set_window_colour(&conv_hint_window, COLOUR_TEXT);
  draw_window_text(&conv_hint_window, 2, 1, "Press PRGRM/CONVRS to Activate", text_max);
  draw_window_text(&conv_hint_window, 2, 15, "the JXD/KWZ tab(s)", text_max);
}

void show_cursor_keys_hint() {
  set_window_opaque_text(&conv_hint_window, 1);
  set_window_colour(&conv_hint_window, COLOUR_TEXT);
  char text[256] = {};
  const char* pieces[] = {get_status_text(ST_USE_THE),   "[",       get_status_text(ST_LEFT_RIGHT),
                          "]",                           get_status_text(ST_CURSOR_KEYS_TO), " ",
                          get_status_text(ST_NAVIGATE),  "    [",   get_status_text(ST_WRITE_ENTER),
                          "]",                           get_status_text(ST_TO_ACTIVATE)};
  for (const char* p : pieces)
    if (!append_text_if_fits(text, sizeof text, p)) break;
  show_hint_text(text, -1);
}

void show_tab_navigation_hint() {
  show_cursor_keys_hint();
  draw_exit_legend();
}

void show_conv_message(const char* text, int16_t kind) {
  if (!text) text = "";
  if (conv_message_window_created == -1) set_up_message_window();
  window_rec* w = &conv_message_window;
  // A text longer than the kept 255 characters never compares equal.
  const bool too_long = get_text_length(text) > conv_message_text_size;
  if (too_long || compare_string(text, conv_message_kept_text) != 0 || conv_message_shown == 0) {
    draw_window(w, -1);
    copy_dual_bounded(conv_message_kept_text, text, sizeof conv_message_kept_text);
    conv_message_shown = -1;
  }
  set_window_colour(w, COLOUR_MESSAGE);
  if (kind != 1) {
    draw_window_wrapped_text(w, 10, 10, 285, 50, text, 0);
  } else {
    draw_window_text(w, 10, 10, "Changes the offset by more than", text_max);
    draw_window_text(w, 10, 26, "Setting 142? Accept(Y/N)?", text_max);
  }
}

void hide_conv_message() {
  // Erasing needs the window's rectangle: made on first use like the show.
  if (conv_message_window_created == -1) set_up_message_window();
  draw_window(&conv_message_window, 0);
  conv_message_shown = 0;
}

void show_run_prompt() {
  if (current_page != PAGE_CONVERSATIONAL || shape_creator_open || shape_selector_open) return;
#ifdef ZELK_MILL
  // An open probing window lies over the legend's place.
  if (probe_ops.current_op != 0) return;
#endif
  window_rec* w = &conversational_tabs[0]->window;
  set_window_colour(w, COLOUR_MESSAGE);
  draw_window_wrapped_text(w, 420, 200, 175, 80,
                           "Press <CYCLE START> to run in MDI or <F4> to record output to a program. ", 0);
}

namespace {

// Redraw memory of the tab tree: what its last full draw saw.
int16_t drawn_display;
int16_t drawn_alarm_count;
int16_t drawn_machine_ready;
// -1: the whole tree drawn again at the next pass (a screen's popup window was
// erased over it; the edit pane may take the screen-restart flag first).
int16_t tree_redraw_requested;

bool may_handle_key(int16_t full) {
  if (full) return false;
  if (tree_redraw_requested) return false;
  if (current_display != drawn_display) return false;
  if (screen_restart_flag == -2) return false;
  if (conv_redraw_after_zero && all_axes_zeroed() && !is_machine_busy()) return false;
  if (alarm_count != drawn_alarm_count) return false;
  if (machine_ready.load() != drawn_machine_ready) return false;
  return true;
}

}  // namespace

void reset_conversational_page_words() {
  conversational_key = 0;
  shape_creator_running = 0;
  shape_selector_open = 0;
  std::memset(hint_text, 0, sizeof hint_text);
  set_up_hint_window();  // conv_hint_window: fixed contents from program start
  std::memset(&conv_message_window, 0, sizeof conv_message_window);
  conv_message_window_created = -1;
  std::memset(conv_message_kept_text, 0, sizeof conv_message_kept_text);
  conv_message_shown = 0;
  drawn_display = 0;
  drawn_alarm_count = 0;
  drawn_machine_ready = 0;
  tree_redraw_requested = 0;
}

// --- the tab tree's pass ---

void run_conversational_tree(int16_t full, void (*redraw_covered)()) {
  tab_list_rec* const top = conversational_tabs[0];
  if (full) owe_run_prompt();
  if (may_handle_key(full)) {
    filter_conversational_cancel();
    if (run_recorder(-1, conversational_key) == 0) handle_tab_list_key(top, conversational_key);
    conversational_key = 0;
    return;
  }
  run_recorder(0, conversational_key);
  draw_tab_list(top);
  if (current_display != drawn_display) redraw_covered();
  drawn_display = current_display;
  drawn_alarm_count = alarm_count;
  drawn_machine_ready = machine_ready.load();
  screen_restart_flag = 0;
  conv_redraw_after_zero = 0;
  tree_redraw_requested = 0;
}

void request_conversational_redraw() { tree_redraw_requested = -1; }

void invalidate_conversational_tabs() { conversational_tabs[0]->built = 0; }

int16_t conversational_tab() { return conversational_tabs[0]->current_tab; }

int16_t conversational_sub_tab() {
  const tab_list_rec* const top = conversational_tabs[0];
  const tab_list_rec* n = top->tabs[top->current_tab].nested;
  return n ? n->current_tab : 0;
}

int16_t conversational_page_number() { return conversational_tabs[0]->current_tab; }

void filter_conversational_cancel() {
  if (conversational_key != KCANCEL) return;
  if (is_machine_busy() || cycle_running) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), -1);
    conversational_key = 0;
    return;
  }
  if (shape_creator_open == -1) {
    if (get_popup_depth() != 0) {
      close_shape_help();
    } else if constexpr (is_mill) {
      goto_text_cell(41, 33);
      put_text("                                      ");  // cells 41 to 78 of row 33
    } else {
      clear_text_rect(41, 33, 78, 33);
    }
    conversational_key = 0;
    return;
  }
  // MILL: an open probing window takes CANCEL.
  if constexpr (is_mill) {
    if (dispatch_probe_request(54, 0) != 0) {
      conversational_key = 0;
      return;
    }
  }
  if (conversational_tabs[0]->tabs[quick_code_tab_index].content_shown)
    conversational_key = filter_quick_code_cancel(conversational_key);
}

void ask_offset_change(int16_t key, bool keep_answer_in_cycle) {
  if (get_setting(SETTING_OFFSET_CHNG_TOLERANCE) != 0 && offset_confirm_needed) {
    offset_confirm_needed = 0;
    if (!cycle_running) {
      show_conv_message("", 1);
      offset_entry_key = key;
    } else {
      if (!keep_answer_in_cycle) offset_confirm_answer = 0;
      clear_input_line();
    }
  } else {
    hide_conv_message();
  }
}
