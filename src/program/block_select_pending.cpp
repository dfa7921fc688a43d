// Stand-in for the block selection display until it is built.
#include "program/block_select.h"

// PENDING: true while the block-selection display (select text) is shown.
bool block_select_display_active() { return false; }
// PENDING: help topic 9, prompt 8 and the handler that extends the marks with the cursor keys.
void select_text_command() {}
