// Block selection and the clipboard as the edit cursor sees them: whether the
// block-selection display is showing, which takes the cursor word as its
// replace text; and the EDIT menu's commands. Runs on the CNC thread.
#pragma once

// True while the block-selection display is active.
bool block_select_display_active();
// --- the EDIT menu's commands ---
void undo_command();
// SELECT TEXT of the EDIT menu: marks blocks from the cursor with the cursor keys.
void select_text_command();
void move_selected_command();
void copy_selected_command();
void delete_selected_command();
void cut_to_clipboard_command();
void copy_to_clipboard_command();
void paste_clipboard_command();
