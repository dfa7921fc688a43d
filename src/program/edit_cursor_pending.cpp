// Stand-in for the edit cursor until the editor is built.
#include "program/edit_cursor.h"

int16_t screen_restart_flag;

// PENDING: scan the inserted items, place the cursor on the last one and
// scroll it into view.
int16_t show_inserted_items(int16_t, int32_t) {
  screen_restart_flag = -1;
  return 0;
}

void reset_edit_cursor_words() {
  screen_restart_flag = 0;
}
