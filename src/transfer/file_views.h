// File views: part of a program file on a device shown in a text window,
// following the line the interpreter executes when the program runs from
// that file. Each of the three views keeps up to 32 lines in a cache that is
// filled a few lines a pass, so the control stays responsive while the device
// answers slowly; the operator scrolls and searches the file with the cursor
// keys. View 0 is the FNC program's. CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "transfer/remote_program.h"

inline constexpr int16_t file_view_count = 3;
inline constexpr int16_t file_view_cache_lines = 32;
// A cached line: 500 characters, its " ;" and the NUL.
inline constexpr int16_t file_view_line_size = 503;
inline constexpr int16_t file_view_lines_per_pass = 6;

// Pending work of a view.
inline constexpr int16_t VIEW_REOPEN = 1;
inline constexpr int16_t VIEW_FIND_START = 2;
inline constexpr int16_t VIEW_FILLING = 4;
inline constexpr int16_t VIEW_DRAW = 8;
inline constexpr int16_t VIEW_DRAW_LINE = 0x10;
inline constexpr int32_t VIEW_SELECTED_BIT = 1 << 28;

struct file_view_rec {
  int32_t column, row, width, lines, mode;  // the window: first cell, characters a row, rows; mode 1 framed
  char path[file_path_size];         // the file
  char name[file_path_size];         // put in front of the path on boards of version 10 or more
  char opened_path[file_path_size];  // the path last opened; empty after a reset
  int32_t file_size;                 // taken when the start is found
  int32_t first_offset;              // file offset of cache line 0
  int32_t next_offset;               // offset after the last cached line
  int32_t file_start;                // offset of the line after the first '%' line; -1 after a reset
  int32_t end_offset;                // offset of the closing '%' line once reached, the file size until then
  int32_t current_offset;            // the line shown as current
  int16_t slot;                      // file request slot, 0 when closed
  int32_t offsets[file_view_cache_lines + 1];  // file offset of each cached line
  int16_t lengths[file_view_cache_lines + 1];  // after the last line: -2 the '%' was reached, -1 more follow
  char text[file_view_cache_lines][file_view_line_size];
  int16_t line_count;      // cached lines
  int16_t current_index;   // the current line in the cache
  int16_t complete;        // -1 once a fill has finished
  int16_t not_loaded;      // -1: fill the cache again
  int16_t pending;         // VIEW_* bits
  int16_t run_word;        // kept by the run-position tracking
  int16_t keep_position;   // 1: the next start search keeps the current offset
  int32_t flags;           // VIEW_SELECTED_BIT for the selected view
  int16_t fill_lines;      // fill state: lines cached so far
  int16_t fill_row;        // next screen row
  int16_t fill_last_row;   // last screen row
  int32_t fill_offset;     // read offset
  int16_t fill_kept;       // lines of the last cache that the fill still takes over
  int16_t fill_shift;      // cache index of the first line taken over
  int32_t fill_read_at;    // where the file is read on after them
};

// --- state ---
extern file_view_rec file_view_table[file_view_count];
extern int16_t current_file_view;  // 0..2
extern int16_t second_file_view;   // set with the current view by select_file_view
extern int16_t view_free_mode;     // non-zero: the view keys work while the machine moves

// --- fields ---
void set_file_view_path(int16_t view, const char* path);  // requests a reopen when it differs from the opened path
void set_file_view_name(int16_t view, const char* name);
const char* get_file_view_path(int16_t view);
const char* get_file_view_name(int16_t view);
void set_file_view_window(int16_t view, int16_t column, int16_t row, int16_t width, int16_t lines, int16_t mode);
// The program view's text area (mode 0).
void place_file_view(int16_t view, int16_t column, int16_t row, int16_t columns, int16_t rows);
void set_file_view_search(int16_t view, int16_t value);  // the keep-position flag
void set_file_view_start(int16_t view, int32_t offset);  // the cache begins at offset
int32_t get_file_view_end(int16_t view);                  // the current offset
int32_t get_file_view_top(int16_t view);                  // the file start
int16_t get_file_view_slot(int16_t view);
void clear_file_view_slot(int16_t view);                  // forgets the slot without closing it
int16_t set_file_view_run_word(int16_t view, int16_t value);  // the previous value
int16_t get_file_view_run_word(int16_t view);
void mark_file_view_changed(int16_t view);                // reopen
void invalidate_file_view(int16_t view);                  // fill again
int16_t file_view_is_current(int16_t view);               // -1 when nothing is pending, else 0
int16_t file_view_loaded(int16_t view);                   // the same, as the program view asks it
void reset_file_view(int16_t view, int16_t keep_position);
int16_t select_file_view(int16_t view);                   // the previous view

// --- work and keys ---
// Does the view's pending work (reopen, find the start, fill, draw); then file_view_is_current.
int16_t update_file_view(int16_t view);
void set_file_view_line(int16_t view, int32_t offset);
void set_current_file_view_line(int32_t offset);  // set_file_view_line for the current view
int16_t handle_file_view_key(int16_t view, int16_t key);  // 0 when used, else the key
void close_file_view(int16_t view);
void close_all_file_views();
int32_t step_view_line_back(int16_t view, int32_t offset);
void draw_file_view(int16_t view);
// The view remembers what each of its rows last showed (text, inverse,
// colours, screen cell and the text map there). A caller that knows nothing
// else drew in the view's window since the view's last drawing allows the
// next drawing to leave out the rows that would show the same again; the
// permission lasts until withdrawn. Forgetting makes the next drawing print
// every row.
void allow_file_view_row_skip(int16_t view, int16_t allow);
void forget_file_view_rows(int16_t view);
void draw_file_view_lines(int16_t view, int16_t previous_index);  // the previous and the new current line (no caller)
void draw_file_view_frame(int16_t view, int16_t on);             // mode-1 frame and title (no caller)
// Rows a cached line of length characters takes at width.
inline int16_t file_view_rows(int32_t length, int32_t width) {
  return width <= 0 ? int16_t(1) : int16_t(length <= 0 ? 1 : (length - 1) / width + 1);
}

// --- the program view's names for a device-file record ---
void leave_device_program();                 // closes the program files and the views' slots
const char* get_file_slot_name(int16_t record);  // the prefix the view puts before the path ("" on this host)
const char* get_file_slot_path(int16_t record);  // the record's path

// --- without a caller in this system ---
const char* get_current_line_text(int16_t view);
void print_text_slice(int16_t start, int16_t end, int16_t width);
int32_t parse_o_number(const char* text, int16_t length);
int16_t get_current_file_view();
int16_t get_view_free_mode();
char* get_pocket_text_area();
void set_file_view_state_word(int16_t view, int16_t value);
int32_t get_file_view_first(int16_t view);
void set_file_view_top(int16_t view, int32_t offset);
void set_second_file_view_line(int32_t offset);

// Puts this area's RAM words back to their values at program start.
void reset_file_view_words();
