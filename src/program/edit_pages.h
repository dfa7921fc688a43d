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
// True when the pane without the focus (in JOG the right pane) has marked blocks.
bool other_pane_has_selection();
// The marks of the pane without the focus as absolute offsets.
void get_other_pane_selection(int32_t* begin, int32_t* end);
// Asks for a redraw: 0 both panes fully, 1 the focused pane, 2 the other, 3 both.
void request_edit_redraw(int16_t kind);

// Puts this area's RAM words back to their values at program start.
void reset_edit_page_words();
