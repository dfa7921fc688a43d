// Stand-ins for the program view and editor state until the editor is built.
#include "program/program_view.h"

#include "executive/operating_modes.h"

int16_t program_view_follow;
int16_t help_topic;
// PENDING: the program display lays its lines out between these rows.
int16_t program_view_first_row;
int16_t program_view_last_rows[2];

// PENDING: change_display(DISPLAY_PROGRAM) and mark the program view for a redraw after another display.
void show_main_display() { change_display(DISPLAY_PROGRAM); }
// PENDING: pick the display of the operating mode (EDIT display in MODE_EDIT, else the program display).
void show_display_for_mode() {
  change_display(operating_mode == MODE_EDIT ? DISPLAY_EDIT : DISPLAY_PROGRAM);
}
// PENDING: operating mode EDIT and the EDIT-mode display; pressed again on it, toggle the edit page.
void enter_edit_mode(int16_t) {
  set_operating_mode(MODE_EDIT, MODE_REASON_KEY);
}
// PENDING: clear the drawn flag of the program view window.
void invalidate_program_view() {}
// PENDING: set the editor's graphics-simulation flag to -1.
void clear_edit_simulation_flag() {}
// PENDING: the editor's leave step of the remote program display.
void leave_remote_program_display() {}
// PENDING: remove the cursor and show the line of the current block.
void redraw_view_at_current_block() {}
// PENDING: remove the cursor mark and blank the cursor line area.
void remove_edit_cursor() {}
// PENDING: with a block-selection display, remove the cursor and redraw at the current block.
void refresh_editor_after_select() {}
// PENDING: clear the five marks of the program list.
void clear_program_list_marks() {}
// PENDING: clear the editor's cancel handler.
void clear_edit_cancel_handler() {}
// PENDING: call the editor's cancel handler.
void call_edit_cancel_handler() {}

void reset_program_view_words() {
  program_view_follow = 0;
  help_topic = 0;
  program_view_first_row = 0;
  for (auto& r : program_view_last_rows) r = 0;
}
