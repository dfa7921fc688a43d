// The editor's search as the cursor and the commands use it: the search for
// the text of the input line and the replace text the block-selection display
// fills from the cursor word. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t replace_text_size = 81;  // a word of at most 80 characters and its end
extern char replace_text[replace_text_size];      // text a replace puts in place of a match

// Searches for the input line's text backward (-1) or forward (1) from the
// cursor and puts the cursor on the match; 0 found, -1 not found.
int16_t search_input_text(int16_t direction);

// Puts this area's RAM words back to their values at program start.
void reset_editor_search_words();
