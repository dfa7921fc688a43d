// Stand-ins for the program view and editor state until the editor is built.
#include "program/program_view.h"

int16_t program_view_follow;
// PENDING: the program display lays its lines out between these rows.
int16_t program_view_first_row;
int16_t program_view_last_rows[2];

// PENDING: remove the cursor and show the line of the current block.
void redraw_view_at_current_block() {}
// PENDING: remove the cursor mark and blank the cursor line area.
void remove_edit_cursor() {}

void reset_program_view_words() {
  program_view_follow = 0;
  program_view_first_row = 0;
  for (auto& r : program_view_last_rows) r = 0;
}
