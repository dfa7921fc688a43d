// Stand-ins for the conversational pages until they are built.
#include "conversational/conversational.h"

// PENDING: clear the conversational pages' one-pass flag.
void clear_conversational_pass_flag() {}
// PENDING: clear the page word and redraw the conversational display (21) while shown.
void reset_conversational_pages() {}
// PENDING: decode program blocks into the display line tables until the window is full.
void rebuild_program_display() {}
// PENDING: mark the conversational tabs for rebuilding.
void invalidate_conversational_tabs() {}
// PENDING: reset the quick-code state.
void reset_quick_code_state() {}
// PENDING: the conversational display's page number; until its pages exist, the first.
int16_t conversational_page_number() { return 0; }
