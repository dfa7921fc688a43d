// The program view and editor state as the executive's keys and mode changes
// see them: the edit cursor, the view's follow flag and the program-list
// marks (the display of each mode and the EDIT key are the edit pages').
// Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "program/edit_pages.h"    // the displays of the modes and the EDIT key
#include "program/editor_menus.h"  // help_topic

extern int16_t program_view_follow;  // the program view follows the run in MEM on DISPLAY_PROGRAM
extern int16_t program_view_first_row;     // text row of the program display's first line (2)
extern int16_t program_view_last_rows[2];  // its last rows: full view (rows - 5) and short view (rows - 7)

void invalidate_program_view();      // the program view's window is built again at its next drawing
void redraw_view_at_current_block(); // program view type 6: cursor off, the current block's line shown
void remove_edit_cursor();           // the editor's cursor mark removed
void refresh_editor_after_select();  // a block-selection display: cursor off, view at the current block
void clear_program_list_marks();     // the five program-list marks cleared
void clear_edit_cursor_words();        // the three edit-cursor words: cursor line, word and character
void clear_edit_cancel_handler();
void call_edit_cancel_handler();       // calls the editor's cancel handler when one is set
void set_program_line_width(int16_t width);
void clear_program_block_pointer();    // the editor's current block pointer := none

// Puts this area's RAM words back to their values at program start.
void reset_program_view_words();
