// The rebuild of the program display's line tables after lines were
// inserted by the conversational screens or a mode change: the blocks from
// the display's first block are decoded one after the other until the rows
// of the window are used up or the program ends. Runs on the CNC thread.
#include "conversational/conversational.h"

#include "program/detokenizer.h"
#include "program/edit_cursor.h"

int16_t rebuild_program_display() {
  int32_t position = edit_position;
  int16_t line = 0;
  int16_t row = first_text_row;
  bool ended = false;
  while (row < last_text_row && !ended && line < screen_line_rows_max) {
    const int32_t next = block_to_text(position, line, 0);
    if (next == position) {
      ended = true;
      break;
    }
    // The block's text takes as many rows as its length needs, as far as
    // the window goes; a text cut by the window's end keeps the length shown.
    int16_t used = 0;
    while (screen_line_lengths[line] > used && row < last_text_row) {
      used = int16_t(used + program_line_width);
      ++row;
    }
    if (screen_line_lengths[line] > used) screen_line_lengths[line] = used;
    position = next;
    ++line;
  }
  screen_line_count = line;
  screen_line_word_counts[line] = -1;
  screen_line_offsets[line] = -1;
  screen_line_lengths[line] = ended ? -2 : -1;
  if (cursor_line >= line) cursor_line = int16_t(line - 1);
  return line;
}
