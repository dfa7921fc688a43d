// The SETTINGS page: the operator settings in seven tabbed groups, one
// cursor per group, navigation across pages and groups with wrap-around,
// search by number or by name from the input line, and the keys that change
// the current setting (settings_changes.h). Drawn by the screen pass on the
// SETTING display; runs on the CNC thread.
#pragma once
#include <cstdint>

#include "pages/settings_changes.h"
#include "pages/settings_table.h"
#include "screen/tab_lists.h"

struct screen_window_rec;

extern tab_list_rec settings_tabs;
extern settings_cursor_rec settings_cursors[settings_group_count];  // one per group, kept for the whole run
extern int16_t settings_group;           // the current group
extern int32_t settings_page_background;  // 255 while the page is current, else setting 198
extern int16_t settings_name_width;      // pixels of the name column
extern int16_t settings_cursor_row;      // screen row of the current setting, -1 none drawn
extern int16_t settings_content_redraw;  // -1: draw the rows at the next content pass
extern int16_t settings_full_redraw;     // -1: draw the tab list in full at the next pass
extern int16_t settings_rebuild;         // -1: build the tab list again (language change)
extern int16_t settings_pending_key;
extern int16_t settings_blink_shown;     // phase of the pending choice as last drawn, -1 none

void draw_settings_page(screen_window_rec* rec);
int16_t filter_settings_key(int16_t key);  // stores the key for the next pass; returns it unchanged
void enter_settings_group();
void handle_settings_content(int16_t redraw);
void reset_settings_cursor();   // the current group to page 0, slot 0
void sync_settings_cursor();    // setting index and edit value from the cursor's slot
void change_settings_page(int16_t direction);  // -1 previous, +1 next, across groups with wrap
void search_settings();         // by number or by name from the input line
void draw_settings_page_heading(const settings_cursor_rec* cursor, int16_t kind);
// The value text of setting index as a row shows it (at most 9 characters).
void format_setting_value(int16_t index, int32_t value, char* out);
// The page of the current group, or null.
const settings_page_rec* current_settings_page();

void reset_settings_page_words();
