// The conversational pages as the executive sees them: their one-pass flag,
// their reset and the rebuild of the program display. Runs on the CNC thread.
#pragma once
#include <cstdint>

void clear_conversational_pass_flag();  // the one-pass flag the global keys clear every pass
void reset_conversational_pages();      // clears a word and redraws the conversational display when shown
void rebuild_program_display();         // decodes blocks from the display's first block until the window is full
void invalidate_conversational_tabs();  // the conversational tabs are rebuilt
void reset_quick_code_state();

// --- the hint window below the tabbed pages ---
void show_hint_window();  // redraws the hint window in full: frame drawn and inside cleared
// Draws text wrapped in the hint window; with key -1 then the exit legend. Returns key.
int16_t show_hint_text(const char* text, int16_t key);
void show_cursor_keys_hint();  // how to move between tabs and enter one, with the exit legend
void show_tab_navigation_hint();  // the cursor-keys hint with the exit legend, over a tab's content
int16_t conversational_page_number();   // the conversational page shown, 0 its first

// --- what the remote jog handle's pages read of the conversational display ---
int16_t conversational_tab();      // the selected top-level tab of the conversational tab list
int16_t conversational_sub_tab();  // the selected nested tab
int16_t conv_setup_tool();         // the tool of the conversational tool setup
int16_t conv_setup_work_row();     // the work offset row of the conversational work setup
