// The program view: outside EDIT the program display shows the program that
// runs or will run in the ACTIVE PROGRAM window (window row 13). In MEM the
// cursor keys move through it, in MDI the editor's keys edit the MDI
// program, a device-file program shows through a file view and DNC through
// the DNC display. While a subprogram runs the window splits: a few lines of
// the calling program above, the SUB PROGRAM window below. A title line
// names the mode, the program and the current N number. Also the editor
// state the executive's keys and mode changes see. Runs on the CNC thread;
// owns no battery-backed data.
#pragma once
#include <cstdint>

#include "program/edit_pages.h"    // the displays of the modes and the EDIT key
#include "program/editor_menus.h"  // help_topic
#include "screen/window_widget.h"

struct screen_window_rec;

// What the window showed at a drawing; two copies are compared byte for
// byte, so a snapshot is cleared (padding included) before it is filled.
struct program_view_state_rec {
  int16_t run_program;         // directory index of the tracked program
  int32_t run_position;        // its memory position
  int16_t view_kind;           // 1 while a cycle runs, else program_view_kind
  int32_t handle_count;        // jog_handle_count
  int32_t handle_cursor_count;
  int16_t display_record_changed;
  int16_t cycle_running;
  int16_t operating_mode;
  int16_t tracked_depth;       // 0: no subprogram
  int32_t top_level_position;  // position in the calling program
  int16_t current_page;
  int16_t current_display;
  int16_t file_view;
  int16_t line_width, text_column, first_text_row, last_text_row;
  int16_t execution_state;
};

// Split states of the window.
inline constexpr int16_t VIEW_SINGLE = 0;
inline constexpr int16_t VIEW_SPLIT_OPENS = 1;
inline constexpr int16_t VIEW_SPLIT = 2;
inline constexpr int16_t VIEW_SPLIT_CLOSES = 3;
inline constexpr int16_t VIEW_UNDECIDED = 4;  // after the windows are created

inline constexpr int16_t view_title_size = 64;
inline constexpr int16_t view_full_height = 468;
inline constexpr int16_t view_split_main_height = 166;
inline constexpr int16_t view_sub_y = 170;
inline constexpr int16_t view_sub_height = 298;
inline constexpr int16_t view_debug_1_height = 93;
inline constexpr int16_t view_debug_2_height = 189;

// --- the program view window ---
extern program_view_state_rec program_view_states[2];  // [0] this drawing, [1] the previous one
extern screen_window_rec* program_view_window;  // the screen window being drawn
extern window_rec program_view_main_window;     // "ACTIVE PROGRAM"
extern window_rec program_view_sub_window;      // "SUB PROGRAM"
extern int16_t program_view_split;              // VIEW_*
extern int16_t program_view_redraw;             // -1: redraw the lines
extern int16_t program_view_pending_key;        // key stored by program_view_key for the next draw
extern int16_t program_view_program;            // directory index named in the single window's title
extern int16_t program_view_edit_focus;         // -1 while page 33 shows and no cycle runs
extern int32_t view_sequence_number;            // the N number of the title
extern int32_t view_memory_display;             // display and mode at the last MEM-view drawing
extern int32_t view_memory_mode;

void draw_program_view(screen_window_rec* rec);
int16_t program_view_key(int16_t key);  // stores the key for the next draw; returns it
void snapshot_program_view();
int16_t update_program_view_split();    // -1 when the window must be rebuilt, else 0
void size_program_view_windows(int16_t single);
void set_program_view_rows(int16_t which, int16_t single);
void set_program_view_colours();
void set_narrow_program_layout();
void reset_program_view_state();
int16_t format_program_view_title(char* text, int16_t which, int16_t full);  // -1 after formatting
void format_view_program_number(int16_t index, char* text);
void format_device_file_title(int16_t with_path, char* text);
// The 20 title cells of a device path: after "FILESTOR", else from 6
// characters after the start of "mnt/", else from its start; the last 20
// characters of a longer rest; blanks to 20.
void cut_device_file_title(const char* name, char* text);
void update_program_view_lines(int16_t key);
void update_memory_program_view();
void draw_calling_program_lines();
void select_view_file(int16_t slot);
void wait_for_file_view();
// The MEM view's cursor keys (UP, DOWN, HOME, END, PAGE UP, PAGE DOWN) and
// its redraw; changed is set when the lines were redrawn.
void handle_program_cursor_key(int16_t key, int16_t flag, int16_t* changed);
// Puts the program view window's RAM words back to their values at program start.
void reset_program_window_words();

extern int16_t program_view_follow;  // the program view follows the run in MEM on DISPLAY_PROGRAM
extern int16_t program_view_first_row;     // text row of the program display's first line (2)
extern int16_t program_view_last_rows[2];  // its last rows: full view (rows - 5) and short view (rows - 7)

void invalidate_program_view();      // the program view's window is built again at its next drawing
void redraw_view_at_current_block(); // program view type 6: cursor off, the current block's line shown
void remove_edit_cursor();           // the editor's cursor mark removed
void refresh_editor_after_select();  // a block-selection display: cursor off, view at the current block
void clear_program_list_marks();     // the five editor menus open on their first item again
void clear_edit_cursor_words();        // the three edit-cursor words: cursor line, word and character
void clear_edit_cancel_handler();
void call_edit_cancel_handler();       // calls the editor's cancel handler when one is set
void set_program_line_width(int16_t width);
void clear_program_block_pointer();    // the editor's current block pointer := none

// Puts this area's RAM words back to their values at program start.
void reset_program_view_words();
