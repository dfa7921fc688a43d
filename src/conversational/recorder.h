// The recorder: the F4 choice of the template screens that writes their
// output into a program instead of running it in MDI: a destination menu,
// the program list, the insertion point chosen with the editor's cursor in a
// window, and the copy of O90000's blocks after the cursor block. Common to
// both configurations; CNC thread.
#pragma once
#include <cstdint>

#include "screen/window_widget.h"

// States of recorder_state.
inline constexpr int16_t RECORDER_IDLE = 0;
inline constexpr int16_t RECORDER_MENU = 1;
inline constexpr int16_t RECORDER_PROGRAM_LIST = 2;
inline constexpr int16_t RECORDER_INSERT_POINT = 3;
inline constexpr int16_t RECORDER_OUTPUT = 4;  // the template writes its output into O90000
inline constexpr int16_t RECORDER_RESTORE = 5;

extern int16_t recorder_state;
extern int16_t recorder_owns_keys;    // -1 while the recorder's windows take the keys
extern int16_t recorder_menu_item;    // 0..2
extern int16_t recorder_list_cursor;  // directory index, at least 1
extern int16_t recorder_list_top;     // first directory index of the list window
extern int16_t run_prompt_owed;       // passes that still draw the run prompt (after a key or a full redraw)
extern window_rec recorder_menu_window;
extern window_rec recorder_list_window;
extern window_rec recorder_insert_window;

// The editor's view: program, cursor and marks, kept relative to the start
// of the program so they survive programs moving in memory.
struct editor_view_rec {
  int32_t tail;          // directory index of the tail program
  int32_t cursor_line;
  int32_t cursor_word;
  int32_t cursor_char;
  int16_t shown_lines;
  int32_t selected;      // current_program
  int32_t edit_offset;   // edit_position - start
  int32_t marks_begin;   // block_selection.begin - start
  int32_t marks_end;     // block_selection.end - start
  int32_t number;        // program number of the tail program
};
void save_editor_view(editor_view_rec* view);
void restore_editor_view(const editor_view_rec* view);

// The recorder's pass on the conversational page: active -1 with the key
// before the tab list sees it, 0 on full redraws (which close the recorder
// unless it is restoring). Returns recorder_owns_keys.
int16_t run_recorder(int16_t active, int16_t key);
// A full redraw of the page: the run prompt is drawn again over what it drew.
void owe_run_prompt();
// -1 while a screen whose output can be recorded runs, else 0 (the
// configuration's conversational page decides).
int16_t is_recordable_screen_active();
// Copies O90000 after its header block behind the cursor block of the
// current program, then deletes O90000. A refused copy keeps O90000.
void insert_recorded_blocks();
// O90000's text and directory entry deleted, the directory checked again.
void delete_recorder_program();
void create_recorder_windows();
// The template refused its output (its message is up): the recording ends
// without a copy, and the program and its view are put back.
void abandon_recorder_output();

// Puts this area's RAM words back to their values at program start.
void reset_recorder_words();
