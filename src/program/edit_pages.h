// The edit pages: the two program panes of EDIT mode with their saved
// contexts. What the program operations ask of them. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Saves the focused pane's cursor and top line with its program.
void save_pane_context(int16_t pane);
// Selects the program typed in the input line for the focused pane; -1 when
// selected, 0 when not.
int16_t select_program_for_pane(int16_t mode);
// Opens directory entry index in the focused pane.
void open_program_in_pane(int16_t index);
extern int16_t edit_focus;  // pane with the keys: 1 left, 2 right

// Puts this area's RAM words back to their values at program start.
void reset_edit_page_words();
