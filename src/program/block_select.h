// Block selection and the clipboard: the block-selection display (the QUICK
// CODE display, whose cursor word is the replace text), SELECT TEXT and its
// prompt handler, and the EDIT menu's commands on marked blocks and the
// clipboard program (the program numbered by parameter 226 EDITOR
// CLIPBOARD). Runs on the CNC thread.
#pragma once
#include <cstdint>

// True while the block-selection display (the QUICK CODE display) is active.
bool block_select_display_active();

// --- the EDIT menu's commands (items 6 to 13) ---
// UNDO: with marks only clears them, else takes back the newest change.
void undo_command();
// SELECT TEXT (also F2 on the edit page): marks whole blocks from the cursor
// block with the cursor keys or the jog handle until WRITE or F2.
void select_text_command();
// The marks: moved after the cursor block; without marks ALTER of the cursor word.
void move_selected_command();
// The marks: copied after the cursor block; without marks INSERT of the input line.
void copy_selected_command();
// The marks: deleted; without marks DELETE of the cursor word.
void delete_selected_command();
// The marks into the clipboard program, then removed from the edited program.
void cut_to_clipboard_command();
// The marks into the clipboard program.
void copy_to_clipboard_command();
// The clipboard's blocks after the cursor block, left marked; nothing while marks exist.
void paste_clipboard_command();

// SELECT TEXT's prompt handler (contract of the editor prompts).
int16_t on_select_text_key();
// Replaces the clipboard program by the header, the marked bytes and the
// program end, appended at memory_used_end; -1 when written, 0 when refused.
int16_t write_clipboard_program();
