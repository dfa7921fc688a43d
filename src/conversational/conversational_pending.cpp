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
// PENDING: draw the conversational hint window in full, frame drawn and inside cleared.
void show_hint_window() {}
// PENDING: draw text wrapped in the hint window's 300 x 50 area; with key -1 add the exit legend.
int16_t show_hint_text(const char*, int16_t key) { return key; }
// PENDING: the LEFT / RIGHT and WRITE / ENTER hint of the tabs, with the exit legend.
void show_cursor_keys_hint() {}
// PENDING: the cursor-keys hint followed by the exit legend, shown over a tab's content.
void show_tab_navigation_hint() {}
// PENDING: the conversational display's page number; until its pages exist, the first.
int16_t conversational_page_number() { return 0; }
// PENDING: the selected top-level tab of the conversational page's tab list.
int16_t conversational_tab() { return 0; }
// PENDING: the selected nested tab of the conversational page's tab list.
int16_t conversational_sub_tab() { return 0; }
// PENDING: the tool of the conversational tool setup.
int16_t conv_setup_tool() { return 1; }
// PENDING: the work offset row of the conversational work setup.
int16_t conv_setup_work_row() { return 0; }
