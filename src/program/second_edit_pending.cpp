// Stand-in for the background editor's copies until they are built.
#include "program/second_edit.h"

int16_t second_edit_flag;

// PENDING: replace each source program by its copy and restore the panes.
void commit_second_edit_copies() { second_edit_flag = 0; }

void reset_second_edit_words() {
  second_edit_flag = 0;
}
