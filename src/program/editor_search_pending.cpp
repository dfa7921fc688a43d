// Stand-in for the editor's search until it is built.
#include "program/editor_search.h"

char replace_text[replace_text_size];

// PENDING: search program memory from the cursor for the input line's text
// (direction -1 backward, 1 forward), place the cursor on the match and keep
// search_position; "NOT FOUND" when there is none.
int16_t search_input_text(int16_t) { return -1; }

void reset_editor_search_words() {
  replace_text[0] = 0;
}
