// Text-cell screens of the older 640 x 480 layout: the editor of the
// operator message text and the format error line. Nothing in the system
// starts them. Runs on the CNC thread; edits the message area of
// battery-backed memory in place.
#pragma once
#include <cstdint>

extern int16_t message_editor_cursor;  // 0..639 in the 640-character message text
// Draws the editor of the message text ("G-CODE ERRORS" with the error
// record's program and line, the 8 lines of 80 characters) in text cells.
void draw_message_text_editor();
// A key of that editor: cursor keys, DELETE (the cursor's line), CANCEL (the
// character before the cursor in its line), printable keys overwrite; 0 when
// used, else the key.
int16_t message_text_editor_key(int16_t key);
// In the debug display mode, "SP ERR %s " with the format error text at the text cell.
void draw_format_error_line(int16_t col, int16_t row);

// Puts this area's RAM words back to their values at program start.
void reset_message_text_editor_words();
