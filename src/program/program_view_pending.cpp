// Stand-ins for the program view and editor state until the editor is built.
#include "program/program_view.h"

int16_t program_view_follow;
// PENDING: the program display lays its lines out between these rows.
int16_t program_view_first_row;
int16_t program_view_last_rows[2];

void reset_program_view_words() {
  program_view_follow = 0;
  program_view_first_row = 0;
  for (auto& r : program_view_last_rows) r = 0;
}
