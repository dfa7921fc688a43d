// Stand-in for the block selection display until it is built.
#include "program/block_select.h"

// PENDING: true while the block-selection display (select text) is shown.
bool block_select_display_active() { return false; }
// PENDING: help topic 9, prompt 8 and the handler that extends the marks with the cursor keys.
void select_text_command() {}
// PENDING: take back the newest change of the undo ring.
void undo_command() {}
// PENDING: move the marked blocks after the cursor block.
void move_selected_command() {}
// PENDING: copy the marked blocks after the cursor block.
void copy_selected_command() {}
// PENDING: delete the marked blocks.
void delete_selected_command() {}
// PENDING: move the marked blocks into the clipboard program.
void cut_to_clipboard_command() {}
// PENDING: copy the marked blocks into the clipboard program.
void copy_to_clipboard_command() {}
// PENDING: insert the clipboard program's blocks after the cursor block.
void paste_clipboard_command() {}
