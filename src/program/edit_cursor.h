// The edit cursor and the edit window's redraw request: what the block store
// asks of the editor after it changed the program being edited. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

extern int16_t screen_restart_flag;  // -1 asks for a full redraw of the edit lines

// Puts the cursor on the last item of the length bytes inserted before end;
// 0, or -1 when the cursor cannot be placed.
int16_t show_inserted_items(int16_t length, int32_t end);

// Puts this area's RAM words back to their values at program start.
void reset_edit_cursor_words();
