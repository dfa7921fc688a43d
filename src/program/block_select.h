// Block selection and the clipboard as the edit cursor sees them: whether the
// block-selection display is showing, which takes the cursor word as its
// replace text. Runs on the CNC thread.
#pragma once

// True while the block-selection display is active.
bool block_select_display_active();
// SELECT TEXT of the EDIT menu: marks blocks from the cursor with the cursor keys.
void select_text_command();
