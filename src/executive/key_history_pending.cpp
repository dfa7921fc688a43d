// Stand-ins for the KEY HISTORY page until the window widgets, the input line
// and the disk transfers exist.
#include "executive/key_codes.h"
#include "executive/key_history.h"
#include "executive/machine_state.h"

// PENDING: opaque text in colour 0; with with_title "KEY HISTORY PAGE %d:
// (Command CLR to clear history)" at (10, 30); while key_history_changed is
// set, entries key_history_page * 64 + 1 .. + 64 of the snapshot through
// format_key_history_line in 120-pixel fields, 16 rows per column from
// (10, 45), columns 162 pixels apart.
void draw_key_history_page(window_rec*, const key_history_snapshot_rec*, int16_t) {}

// PENDING: KWRITE with "CLR" as the first three characters of the input line
// runs clear_key_history and clears the line; KCANCEL clears the line.
int16_t handle_key_history_key(int16_t key) {
  if (key == KUP || key == KDOWN || key == KPUP || key == KPDOWN) key_history_page = int16_t(key_history_page ? 0 : 1);
  current_key = 0;
  return 0;
}

// PENDING: when the input line holds text, save_table_to_disk (9).
void write_key_history_to_disk() {}
