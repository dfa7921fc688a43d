// Stand-in for the background editor's copies until they are built.
#include "program/second_edit.h"

int16_t second_edit_flag;

// PENDING: copy the program under its number + 200000 (or open the existing
// copy), make it tail_program and set second_edit_flag.
int16_t open_second_edit_copy(int16_t) { return 0; }
// PENDING: replace each source program by its copy and restore the panes.
void commit_second_edit_copies() { second_edit_flag = 0; }

void reset_second_edit_words() {
  second_edit_flag = 0;
}
