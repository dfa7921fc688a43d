// Stand-ins for the QUICK CODE template fields until QUICK CODE is built.
#include "program/quick_code.h"

// PENDING: QUICK CODE points this at its field record while a template block is filled in.
cursor_mark_rec* current_cursor_mark;

namespace {
// PENDING: the digit tests of the four field kinds (byte value, integer, 0.001 and 0.0001 units).
int16_t refuse_key() { return 0; }
}  // namespace

const cursor_kind_rec cursor_kind_ops[cursor_kind_count] = {
    {refuse_key, refuse_key, 0},
    {refuse_key, refuse_key, 1},
    {refuse_key, refuse_key, 2},
    {refuse_key, refuse_key, 3},
};

void restore_cursor_char() {
  cursor_mark_rec* mark = current_cursor_mark;
  if (!mark || !mark->text) return;
  mark->text[mark->index] = char(mark->saved_char);
  mark->text = nullptr;
}

void reset_quick_code_words() {
  current_cursor_mark = nullptr;
}
