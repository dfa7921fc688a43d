// The program view window (window row 13, CNC thread). The key function only
// stores the key; the draw, in the same pass, takes a snapshot of what the
// window depends on, decides the split, lays out the windows, writes the
// title and hands the key to the editor (EDIT, MDI), to the MEM view's
// cursor keys, to a file view or to the DNC display. The layout values the
// window sets are put back after every draw, so no other page inherits them.
#include "program/program_view.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "emulator/tick_count.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_tracking.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/editor_search.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/dnc.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"

program_view_state_rec program_view_states[2];
screen_window_rec* program_view_window;
window_rec program_view_main_window;
window_rec program_view_sub_window;
int16_t program_view_split;
int16_t program_view_redraw;
int16_t program_view_pending_key;
int16_t program_view_program;
int16_t program_view_edit_focus;
int16_t program_view_follow;
// Start-up sets the rows from the screen's text rows; the pane draws from its
// own window rectangle, so they only record the layout.
int16_t program_view_first_row;
int16_t program_view_last_rows[2];
int32_t view_sequence_number;
int32_t view_memory_display;
int32_t view_memory_mode;

namespace {

constexpr int program_view_desc = 13;  // row of window_desc_table
constexpr char active_window_title[] = "ACTIVE PROGRAM";
constexpr char sub_window_title[] = "SUB PROGRAM";
constexpr int16_t view_style = WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT;
constexpr int16_t focused_background = 255;
constexpr int16_t running_background = 191;
constexpr int16_t program_label = 374;     // "PROGRAM"
constexpr int16_t sequence_letter = 'N' - 'A';
constexpr int32_t sequence_limit = 99999999;
constexpr int16_t narrow_line_width = 44;
constexpr int16_t narrow_text_column = 2;
constexpr int16_t calling_lines = 9;
constexpr int16_t calling_lines_debug_1 = 5;
constexpr int16_t file_view_columns = 40;
constexpr int16_t file_view_wait_ticks = 15;
constexpr int16_t device_title_cells = 20;

// Keys the window keeps for its next draw.
constexpr int16_t stored_keys[] = {KLEFT, KRIGHT, KUP,     KDOWN,  KHOME,  KEND,   KPUP,   KPDOWN, KRESET,
                                   KINSERT, KALTER, KDELETE, KUNDO, KCOOL, KSPINO, KTOOLF, KTOOLR, KPROGF,
                                   KERASE, KWRITE, KFUN1,  KFUN2,  KFUN4};

int16_t view_previous_edit_focus;

program_view_state_rec& now_state() { return program_view_states[0]; }
program_view_state_rec& before_state() { return program_view_states[1]; }

bool debug_display(int16_t display) { return display == DISPLAY_DEBUG_1 || display == DISPLAY_DEBUG_2; }

bool device_program() { return (executing_source_flags & 0xC0) == 0x40; }

void show_text(int16_t n) { show_message(get_message_text(n), 0); }

int16_t window_width() {
  return program_view_window ? desc_width(program_view_window->desc) : int16_t(382);
}

// The four layout values of the snapshot put back.
void restore_layout(const program_view_state_rec& s) {
  program_line_width = s.line_width;
  text_column = s.text_column;
  first_text_row = s.first_text_row;
  last_text_row = s.last_text_row;
}

void set_title(window_rec* w, int16_t which) {
  char text[view_title_size];
  format_program_view_title(text, which, 0);
  set_window_title(w, text, 1);
}

// The whole window of a full drawing is drawn with the layout that follows
// it at once: only what the layout's own windows do not draw over.
bool whole_window_owed;

// The split: the calling program's lines above, the sub window below.
void lay_out_split() {
  // The whole window first: a text row that straddles the shorter main
  // window's bottom edge would keep a line of the single view. Only its
  // rows and cells that the two windows do not draw again at once are
  // drawn (the gap between them and their rounded corners there).
  size_program_view_windows(0);
  whole_window_owed = false;
  if (program_view_window)
    draw_window_under(&program_view_window->window, &program_view_main_window, &program_view_sub_window);
  draw_window(&program_view_main_window, -1);
  set_program_view_rows(0, 0);
  draw_calling_program_lines();
  set_program_view_rows(1, 0);
  draw_window(&program_view_sub_window, -1);
}

void lay_out_single() {
  size_program_view_windows(1);
  if (whole_window_owed && program_view_window)
    draw_window_under(&program_view_window->window, &program_view_main_window, nullptr);
  whole_window_owed = false;
  draw_window(&program_view_main_window, -1);
  set_program_view_rows(0, 1);
}

}  // namespace

// --- the window ---

void invalidate_program_view() {
  for (int16_t i = 0; i < screen_window_table_count; ++i)
    if (screen_window_table[i].desc == &window_desc_table[program_view_desc]) screen_window_table[i].drawn = 0;
}

// True when the window's state differs from the last drawing's at most in
// the run position (and the calling program's, which lays the window out
// again when it is split).
static bool only_run_position_moved() {
  program_view_state_rec s = now_state();
  s.run_position = before_state().run_position;
  s.top_level_position = before_state().top_level_position;
  return bytes_differ(&s, &before_state(), sizeof s) == 0;
}

void reset_program_view_state() {
  program_view_split = VIEW_UNDECIDED;
  program_view_redraw = -1;
  std::memset(&before_state(), 0xFF, sizeof(program_view_state_rec));
}

void snapshot_program_view() {
  program_view_state_rec& s = now_state();
  std::memset(&s, 0, sizeof s);
  int16_t index = 0;
  int32_t position = 0;
  get_tracked_position(&index, &position);
  s.run_program = index;
  s.run_position = position;
  s.view_kind = cycle_running ? int16_t(1) : program_view_kind;
  s.handle_count = jog_handle_count.load(std::memory_order_relaxed);
  s.handle_cursor_count = handle_cursor_count;
  s.display_record_changed = int16_t(get_display_record_changed());
  s.cycle_running = cycle_running;
  s.operating_mode = int16_t(operating_mode);
  s.tracked_depth = get_tracked_depth();
  s.top_level_position = get_top_level_position();
  s.current_page = int16_t(get_current_page());
  s.current_display = current_display;
  s.file_view = current_file_view;
  s.line_width = program_line_width;
  s.text_column = text_column;
  s.first_text_row = first_text_row;
  s.last_text_row = last_text_row;
  s.execution_state = execution_state.load(std::memory_order_relaxed);
}

int16_t update_program_view_split() {
  const program_view_state_rec& s = now_state();
  const program_view_state_rec& p = before_state();
  const int16_t old = program_view_split;
  if (s.tracked_depth == 0 || is_hidden_macro_active()) {
    if (old == VIEW_SPLIT) program_view_split = VIEW_SPLIT_CLOSES;
    else if (old != VIEW_SINGLE) program_view_split = VIEW_SINGLE;
  } else if (old == VIEW_SINGLE) {
    if (cycle_running && !debug_display(s.current_display)) program_view_split = VIEW_SPLIT_OPENS;
  } else if (old == VIEW_SPLIT) {
    if (was_program_end_seen() && !cycle_running) program_view_split = VIEW_SPLIT_CLOSES;
  } else {
    program_view_split = VIEW_SPLIT;
  }
  const bool rebuild =
      program_view_split != old || program_view_edit_focus != view_previous_edit_focus ||
      s.operating_mode != p.operating_mode || s.cycle_running != p.cycle_running || s.run_program != p.run_program ||
      s.tracked_depth != p.tracked_depth ||
      (s.current_display != p.current_display && (debug_display(s.current_display) || debug_display(p.current_display))) ||
      (program_view_split == VIEW_SPLIT && s.top_level_position != p.top_level_position);
  view_previous_edit_focus = program_view_edit_focus;
  return rebuild ? int16_t(-1) : int16_t(0);
}

void size_program_view_windows(int16_t single) {
  const int16_t display = current_display;
  const int16_t w = window_width();
  int16_t height = view_full_height;
  if (display == DISPLAY_DEBUG_1) height = view_debug_1_height;
  else if (display == DISPLAY_DEBUG_2) height = view_debug_2_height;
  else if (!single) height = view_split_main_height;
  set_window_rect(&program_view_main_window, 0, 0, w, height);
  if (!single && !debug_display(display)) set_window_rect(&program_view_sub_window, 0, view_sub_y, w, view_sub_height);
}

void set_program_view_rows(int16_t which, int16_t single) {
  const int16_t display = current_display;
  if (which == 1) {
    first_text_row = 14;
    last_text_row = 33;
  } else {
    first_text_row = 2;
    if (single && !debug_display(display)) last_text_row = 33;
    else if (display == DISPLAY_DEBUG_1) last_text_row = 7;
    else if (display == DISPLAY_DEBUG_2) last_text_row = 13;
    else last_text_row = 11;
  }
  if (device_program())
    place_file_view(current_file_view, 2, first_text_row, file_view_columns, int16_t(last_text_row - first_text_row));
}

void set_program_view_colours() {
  program_view_edit_focus = (get_current_page() == PAGE_PROGRAM && !cycle_running) ? int16_t(-1) : int16_t(0);
  int32_t background = get_setting(SETTING_BACKGROUND_COLOR);
  if (program_view_edit_focus) background = focused_background;
  else if (cycle_running) background = running_background;
  set_window_opaque_text(&program_view_main_window, 1);
  const int16_t frame = debug_display_mode == DEBUG_DISPLAY_MODE_ON ? HIGHLIGHT_FRAME_DEBUG : 0;
  set_window_highlight(&program_view_main_window, frame, background);
  set_window_highlight(&program_view_sub_window, frame, background);
  set_background(uint8_t(background));
  set_foreground(0);
}

void set_narrow_program_layout() {
  if (program_line_width != narrow_line_width) program_line_width = narrow_line_width;
  if (text_column != narrow_text_column) text_column = narrow_text_column;
}

static void draw_program_view_window(screen_window_rec* rec);

void draw_program_view(screen_window_rec* rec) {
  // The view of a device program, or of one a file called, may wait for
  // its lines from the file server within the draw: what it drew so far is
  // shown at once there.
  if (device_program() || (top_level_source_flags & 0xC0) == 0x40) {
    draw_program_view_window(rec);
    return;
  }
  // Drawn again for nearly every block of a run (frame, title, rows): the
  // window hears of the changes once.
  begin_screen_report_batch();
  draw_program_view_window(rec);
  end_screen_report_batch();
}

static void draw_program_view_window(screen_window_rec* rec) {
  program_view_window = rec;
  // 1. A hidden O9xxx program is not shown unless traced.
  if ((executing_source_flags & 1) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0) return;
  // 2. The windows, made once; a full drawing starts undecided.
  const bool full = !rec->drawn || rec->redraw;
  if (full) {
    const int16_t w = desc_width(rec->desc), h = desc_height(rec->desc);
    if (!rec->window.created) {
      create_window(&rec->window, active_window_title, 0, 255, 0, 0, w, h);
      create_window(&program_view_main_window, active_window_title, view_style,
                    int16_t(get_setting(SETTING_BACKGROUND_COLOR)), 0, 0, w, h);
      create_window(&program_view_sub_window, sub_window_title, view_style,
                    int16_t(get_setting(SETTING_BACKGROUND_COLOR)), 0, view_sub_y, w, view_sub_height);
    }
    set_window_highlight(&rec->window, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    // A full drawing always lays the windows out below, before anything
    // else is drawn: the whole window is drawn there, under them.
    whole_window_owed = true;
    reset_program_view_state();
  }
  // 3. What the window depends on, and its colours.
  snapshot_program_view();
  set_program_view_colours();
  // 4. Whether the lines are drawn again.
  bool redraw = full || program_view_pending_key != 0 ||
                bytes_differ(&now_state(), &before_state(), sizeof(program_view_state_rec)) != 0;
  if (device_program() && !file_view_loaded(current_file_view)) redraw = true;
  if (operating_mode == MODE_DNC && dnc_display_wants_redraw()) redraw = true;
  if (redraw) program_view_redraw = -1;
  // A file's lines that only followed the run to another line, in the window
  // as it was, may leave out the rows that show the same again. Without a
  // redraw the state is the last drawing's, so nothing but the run moved.
  bool keep_rows = !full && program_view_pending_key == 0 && operating_mode != MODE_DNC &&
                   (!redraw || only_run_position_moved());
  // 5. The narrow layout of this window.
  set_narrow_program_layout();
  // 6. Split, sizes and title.
  if (redraw) {
    const int16_t rebuild = update_program_view_split();
    if (rebuild) keep_rows = false;
    if (rebuild || full) {
      switch (program_view_split) {
        case VIEW_SPLIT_OPENS:  // the subprogram was called: caller above, sub window below
          lay_out_split();
          program_view_split = VIEW_SPLIT;
          break;
        case VIEW_SPLIT:  // still split: laid out again when rebuilt or first drawn
          lay_out_split();
          break;
        case VIEW_SPLIT_CLOSES:  // back in the calling program: one window again
          lay_out_single();
          program_view_split = VIEW_SINGLE;
          draw_calling_program_lines();
          break;
        default:
          program_view_split = VIEW_SINGLE;
          lay_out_single();
          program_view_program = now_state().run_program;
          break;
      }
    }
    if (program_view_split == VIEW_SPLIT) {
      set_title(&program_view_sub_window, 1);
      set_program_view_rows(1, 0);
    } else {
      set_title(&program_view_main_window, 0);
      set_program_view_rows(0, 1);
    }
  }
  if (whole_window_owed) {  // no layout took it (a full drawing always lays out)
    draw_window(&rec->window, -1);
    whole_window_owed = false;
  }
  // 7. The lines.
  if (keep_rows) allow_file_view_row_skip(current_file_view, 1);
  else forget_file_view_rows(current_file_view);
  if (redraw || program_view_pending_key != 0) update_program_view_lines(program_view_pending_key);
  allow_file_view_row_skip(current_file_view, 0);
  // 8. Remembered for the next draw; the layout put back.
  before_state() = now_state();
  program_view_redraw = 0;
  program_view_pending_key = 0;
  restore_layout(now_state());
}

int16_t program_view_key(int16_t key) {
  if (key == 0) {
    key = poll_handle_as_cursor_key();
    if (key != 0) current_key = key;
  }
  for (int16_t k : stored_keys)
    if (key == k) {
      program_view_pending_key = key;
      break;
    }
  // F3 after a file name starts DNC from the disk file (the DNC display's key).
  if (key == KFUN3 && operating_mode == MODE_DNC) program_view_pending_key = key;
  return key;
}

// --- the title ---

void format_view_program_number(int16_t index, char* text) {
  if (is_valid_directory_index(index) && index < program_count && program_numbers[index] >= 0)
    format_string_n(text, 8, "O%05d", program_numbers[index]);
  else
    std::strcpy(text, "      ");
}

void format_device_file_title(int16_t with_path, char* text) {
  char name[256];
  name[0] = 0;
  if (with_path) {
    std::strncat(name, get_file_view_name(current_file_view), sizeof name - 1);
    std::strncat(name, get_file_view_path(current_file_view), sizeof name - std::strlen(name) - 1);
  } else {
    std::strncat(name, get_file_program_path(), sizeof name - 1);
  }
  cut_device_file_title(name, text);
}

void cut_device_file_title(const char* name, char* text) {
  const size_t length = std::strlen(name);
  const char* start = name;
  if (const char* at = std::strstr(name, "FILESTOR")) {
    start = at + std::strlen("FILESTOR");
  } else if (const char* mnt = std::strstr(name, "mnt/")) {
    start = size_t(mnt - name) + 6 <= length ? mnt + 6 : name + length;
  }
  const size_t left = std::strlen(start);
  if (left > size_t(device_title_cells)) start += left - size_t(device_title_cells);
  int16_t i = 0;
  for (; i < device_title_cells && start[i]; ++i) text[i] = start[i];
  for (; i < device_title_cells; ++i) text[i] = ' ';
  text[device_title_cells] = 0;
}

namespace {
// The last title formatted from a program in memory, with what it was made
// of: a run moves the view on for every block, and the title's program and
// sequence number change far less often than that.
struct kept_title_rec {
  bool valid;
  int16_t which;
  const char* prefix;
  char label[8];
  int32_t number;  // the program's number, -1 none
  int32_t sequence;
  char text[view_title_size];
};
kept_title_rec kept_title;

int32_t program_number_of(int16_t index) {
  return (is_valid_directory_index(index) && index < program_count && program_numbers[index] >= 0)
             ? int32_t(program_numbers[index])
             : -1;
}
}  // namespace

int16_t format_program_view_title(char* text, int16_t which, int16_t) {
  if (cycle_running) {
    view_sequence_number = shown_word_values[sequence_letter];
    if (view_sequence_number < 0 || view_sequence_number > sequence_limit) view_sequence_number = 0;
  }
  char label[8];
  std::strncpy(label, get_label_text(program_label), 7);
  label[7] = 0;
  char name[device_title_cells + 1] = "";
  const char* prefix = "";
  const char* separator = "";
  // The program in memory whose number the title shows, or a device file's name.
  int16_t named = -1;
  bool numbered = false, device_name = false;
  if (which == 0) {
    named = program_view_program;
    numbered = true;
    if (operating_mode == MODE_DNC) {
      prefix = "DNC";
      separator = " ";
    } else if (operating_mode == MODE_MDI || now_state().view_kind == 2) {
      prefix = "MDI";
      separator = " ";
    } else if (device_program()) {
      prefix = "FNC";
      separator = " - ";
      device_name = true;
    } else {
      prefix = "MEM";
      separator = " - ";
    }
  } else if (which == 1) {
    prefix = "SUB";
    separator = " - ";
    device_name = device_program();
    numbered = !device_name;
    named = now_state().run_program;
  } else {
    label[0] = 0;
  }
  // The separator follows from the prefix; the name from the program's number.
  const int32_t number = numbered ? program_number_of(named) : -1;
  kept_title_rec& k = kept_title;
  if (!device_name && k.valid && k.which == which && k.prefix == prefix && k.number == number &&
      k.sequence == view_sequence_number && std::memcmp(k.label, label, sizeof label) == 0) {
    std::memcpy(text, k.text, view_title_size);
    return -1;
  }
  if (device_name) format_device_file_title(which, name);
  else if (numbered) format_view_program_number(named, name);
  format_string_n(text, view_title_size, "%3s %7s%3s%-20s (N%08ld)", prefix, label, separator, name,
                  view_sequence_number);
  k.valid = !device_name;
  if (k.valid) {
    k.which = which;
    k.prefix = prefix;
    k.number = number;
    k.sequence = view_sequence_number;
    std::memcpy(k.label, label, sizeof label);
    std::memcpy(k.text, text, view_title_size);
  }
  return -1;
}

// --- the lines ---

void update_program_view_lines(int16_t key) {
  const program_view_state_rec& s = now_state();
  const program_view_state_rec& p = before_state();
  if (screen_restart_flag == 0) screen_restart_flag = -1;
  const bool display_changed = s.current_display != p.current_display;
  const bool mode_changed = s.operating_mode != p.operating_mode;
  if (display_changed && device_program()) invalidate_file_view(current_file_view);
  // The handle does not move the cursor while running, unfocused or after JOG.
  if (cycle_running || !program_view_edit_focus || p.operating_mode == MODE_JOG)
    handle_cursor_count = jog_handle_count.load(std::memory_order_relaxed);
  if (operating_mode == MODE_DNC) {
    draw_dnc_program(key);
    return;
  }
  switch (s.view_kind) {
    case 0:  // EDIT
      if (display_changed || mode_changed) handle_cursor_count = jog_handle_count.load(std::memory_order_relaxed);
      handle_edit_key(key, screen_restart_flag, 0);
      break;
    case 1:
    case 3:  // MEM, and any view while a cycle runs
      update_memory_program_view();
      break;
    case 2:  // MDI: the editor on the MDI program
      handle_edit_key(key, program_view_redraw, 0);
      break;
    default: break;
  }
}

void update_memory_program_view() {
  if (!device_program()) {
    int16_t changed = 0;
    handle_program_cursor_key(program_view_pending_key, program_view_redraw, &changed);
    return;
  }
  const program_view_state_rec& s = now_state();
  const program_view_state_rec& p = before_state();
  if (program_view_pending_key != 0) handle_file_view_key(current_file_view, program_view_pending_key);
  if (program_view_split == VIEW_SPLIT_OPENS || program_view_split == VIEW_SPLIT_CLOSES)
    invalidate_file_view(current_file_view);
  if (s.run_program != p.run_program || s.run_position != p.run_position)
    set_file_view_line(current_file_view, s.run_position);
  update_file_view(current_file_view);
}

void draw_calling_program_lines() {
  set_window_colour(&program_view_main_window, 0);
  set_program_view_colours();
  // The caller's own source decides: a file may call a program in memory.
  if ((top_level_source_flags & 0xC0) == 0x40) {
    select_view_file(top_level_program_index);
    set_file_view_line(current_file_view, get_top_level_position());
    invalidate_file_view(current_file_view);
    update_file_view(current_file_view);
    wait_for_file_view();
    if (device_program()) select_view_file(now_state().run_program);
  } else {
    const int16_t lines = current_display == DISPLAY_DEBUG_1 ? calling_lines_debug_1 : calling_lines;
    draw_program_lines(get_top_level_position(), 0, 2, 2, lines);
    set_title(&program_view_main_window, 0);
  }
  // The lines' own width and column give way to the window's again.
  set_narrow_program_layout();
  set_program_view_rows(0, 0);
}

void select_view_file(int16_t slot) {
  if (slot < 0) return;
  set_file_view_name(current_file_view, get_file_slot_name(slot));
  set_file_view_path(current_file_view, get_file_slot_path(slot));
}

void wait_for_file_view() {
  const int32_t start = tick_count.load(std::memory_order_relaxed);
  update_file_view(current_file_view);
  while (uint32_t(tick_count.load(std::memory_order_relaxed)) - uint32_t(start) < uint32_t(file_view_wait_ticks))
    if (update_file_view(current_file_view)) return;
}

// --- the MEM view's cursor keys ---

void handle_program_cursor_key(int16_t key, int16_t flag, int16_t* changed) {
  if (key == 0 && get_current_page() == PAGE_PROGRAM) key = apply_handle_cursor_steps(1);
  const int32_t old_top = edit_position;
  const int16_t old_line = cursor_line;
  switch (key) {
    case KFUN1: show_text(MESSAGE_WRONG_MODE); break;
    case KFUN2:
      if (!debug_display(current_display)) show_text(MESSAGE_WRONG_MODE);
      break;
    default:
      if (!is_line_move_key(key)) break;
      if (is_machine_busy()) {
        show_text(MESSAGE_WAIT_OR_RESET);
        break;
      }
      if (key == KUP) {
        if (input_line_length == 0) cursor_block_up();
        else search_input_text(-1);
      } else if (key == KDOWN) {
        if (input_line_length == 0) cursor_block_down();
        else search_input_text(1);
      } else if (key == KHOME) {
        const int32_t start = (tail_program >= 0 && tail_program < program_count) ? program_offsets[tail_program] : 0;
        edit_position = start;
        screen_line_offsets[0] = start;
        cursor_line = 0;
        cursor_word = 0;
      } else if (key == KEND) {
        cursor_to_program_end();
      } else if (key == KPUP) {
        page_up();
      } else {
        page_down();
      }
      break;
  }
  const bool same_place = current_display == view_memory_display && operating_mode == view_memory_mode;
  if (key == KRESET || edit_position != old_top || cursor_line != old_line || *changed || flag || !same_place) {
    cursor_line = clamp_cursor_line(edit_position, cursor_line, int16_t(last_text_row - first_text_row));
    draw_edit_lines(0);
    view_memory_display = current_display;
    view_memory_mode = int32_t(operating_mode);
    *changed = -1;
  }
}

void reset_program_window_words() {
  std::memset(program_view_states, 0, sizeof program_view_states);
  program_view_window = nullptr;
  program_view_main_window = window_rec{};
  program_view_sub_window = window_rec{};
  program_view_split = VIEW_UNDECIDED;
  program_view_redraw = 0;
  program_view_pending_key = 0;
  program_view_program = 0;
  program_view_edit_focus = 0;
  view_sequence_number = 0;
  kept_title = kept_title_rec{};
  whole_window_owed = false;
  view_memory_display = -1;
  view_memory_mode = -1;
  view_previous_edit_focus = 0;
}

void reset_program_view_words() {
  program_view_follow = 0;
  program_view_first_row = 0;
  for (auto& r : program_view_last_rows) r = 0;
}
