// Stand-in for the edit pages until the editor is built.
#include "program/edit_pages.h"

int16_t edit_focus = 1;

// PENDING: keep the pane's program, cursor, top offset and marks.
void save_pane_context(int16_t) {}
// PENDING: select the typed program through select_program_command or the
// SECOND EDIT copy, and hand the panes their programs.
int16_t select_program_for_pane(int16_t) { return 0; }
// PENDING: move the program to the end (or open its copy) and restore the pane.
void open_program_in_pane(int16_t) {}

// PENDING: the marks saved in the other pane's context form a selection.
bool other_pane_has_selection() { return false; }
// PENDING: the other pane's marks plus the start of its program.
void get_other_pane_selection(int32_t* begin, int32_t* end) {
  *begin = 0;
  *end = 0;
}
// PENDING: set the redraw countdown (kind 0) or the pane redraw mask (1..3).
void request_edit_redraw(int16_t) {}

void reset_edit_page_words() {
  edit_focus = 1;
}
