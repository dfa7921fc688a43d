// The HELP/CALC page (display 6, page id 9): a tabbed page with three top
// tabs, HELP (nested: G CODES, M CODES, FEATURES, INDEX), DRILL TABLE and
// CALCULATOR (nested: the five calculators), its help texts, help index and
// drill size table, and the box routines that the timers pages and the
// offset and minimum-oil pages draw around a selected entry. The texts come
// by number from the installed language, so the tab sets are built again
// after a language change. Drawing is in viewport pixels and text cells of
// the page's window; the box routines draw in the colours the graphics driver
// holds. Runs on the CNC thread inside the screen pass; owns no
// battery-backed data (the calculators' values are theirs, calculators.h).
#pragma once
#include <cstdint>

#include "screen/tab_lists.h"

struct screen_window_rec;

// --- help views (help_view) ---
inline constexpr int32_t HELP_VIEW_NONE = -1;
inline constexpr int32_t HELP_VIEW_GCODES = 0;
inline constexpr int32_t HELP_VIEW_MCODES = 1;
inline constexpr int32_t HELP_VIEW_FEATURES = 2;
inline constexpr int32_t HELP_VIEW_STARTUP = 3;  // no tab shows it
inline constexpr int32_t HELP_VIEW_DRILL_TABLE = 4;
inline constexpr int32_t HELP_VIEW_INDEX = 5;
inline constexpr int32_t HELP_VIEW_INDEX_TOPIC = 6;

// --- help texts (help menu texts and help topics) ---
inline constexpr int16_t HELP_TOPIC_STARTUP = 0;
inline constexpr int16_t HELP_TOPIC_GCODES = 6;
inline constexpr int16_t HELP_TOPIC_MCODES = 7;
inline constexpr int16_t HELP_TOPIC_FEATURES = 17;
inline constexpr int16_t help_index_entries = 35;  // 34 shown, the last only ends the table
inline constexpr int16_t help_index_shown = 34;
inline constexpr int16_t help_text_cells = 77;     // a line of a help text on the screen
inline constexpr int16_t help_text_rows = 18;      // body lines on one page
inline constexpr int16_t drill_table_first_row = 2;  // reference texts 0 and 1 are the header
inline constexpr int16_t drill_table_last_text = 340;
inline constexpr int16_t drill_table_rows = 16;

// --- tab sets ---
extern tab_list_rec help_tabs;        // HELP, DRILL TABLE, CALCULATOR (tabs above)
extern tab_list_rec help_list_tabs;   // G CODES, M CODES, FEATURES, INDEX (below)
extern tab_list_rec calculator_tabs;  // TRIANGLE, CIRCLE, MILLING (LATHE: TURNING) AND TAPPING, CIRCLE-LINE-, CIRCLE-CIRCLE-TANGENT
extern int16_t help_page_built;       // 0 until the tab sets are built for the installed language

// --- help view state ---
extern int32_t help_view;             // HELP_VIEW_*, or the calculator number while a calculator tab shows
extern int16_t help_view_redraw;      // -1: draw the content in full at the next call
extern int32_t help_first_line;       // first text line or table row shown
extern int16_t help_text_line_count;  // lines of the shown text (count_help_text_lines); the editor has a help_line_count
extern int32_t help_index_selected;   // selected index entry
extern int32_t help_index_top;        // first index entry shown
extern int32_t help_index_count;      // index entries (34), or 342 while the drill table shows
extern int16_t help_topic_open;       // -1 while the topic chosen in the index is to be shown
extern int16_t help_topic_from_index; // 1 while that topic is shown (KCANCEL goes back to the index)
extern int16_t help_index_return;     // -1 asks the page to redraw the index
extern const char* help_hint;         // hint text of the current view
extern const int16_t help_index_table[help_index_entries][2];  // topic number, 0

// --- the page (draw/key pair of page-table row 24) ---
void draw_help_calc_page(screen_window_rec* rec);
int16_t filter_help_calc_key(int16_t key);  // KCANCEL in a topic from the index returns there; key unchanged
void invalidate_help_page();                // start-up and language change: the tab sets are built again
void reset_help_view();                     // select callback of every tab: nothing shown, cursor-keys hint
void enter_calculator(int16_t n);           // content callback of calculator tab n
void step_calculator_tab(int16_t delta);    // PgUp/PgDn on CALCULATOR: next or previous calculator tab, wrapping

// --- help texts, index and drill table ---
void enter_help_list(int16_t n);            // content of G CODES 0, M CODES 1, FEATURES 2, DRILL TABLE 4
void show_help_index();                     // content of INDEX
void show_help_text(int16_t topic, int16_t* redraw);
void draw_help_index();
void show_drill_size_table();
int16_t count_help_text_lines(int16_t topic);  // body lines + 2 (the title counts, and one more)
// Counts the lines of a help text (title piece, body piece, empty piece), 8- or 16-bit.
int16_t count_help_lines_of(const char* text);
void draw_help_page_indicator(int16_t first, int16_t last, int16_t position, int16_t per_page);
void select_help_hint();
void clear_help_text_area();
// Text routines nothing in the system calls.
void blank_code_20_chars(char* text);       // 8-bit text: characters of code 20 become blanks
void trim_help_leading_blanks(char* text);  // 8-bit text: leading blanks removed
void trim_help_leading_wide_blanks(char* text);  // 16-bit text after its mark: leading blanks removed

// --- box routines of other pages ---
// Erases (background colour) the pixel rows y1 + 1 .. y2 - 2 from x1 + 1 to
// x2 - 1, the inside of a box without its last row; returns y2 - 1.
int16_t fill_box_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Draws a frame in the style and erases the rows y1 + 1 .. y2 - 1 between
// x1 + 1 and x2 - 1.
void draw_box_with_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style);

// Put this area's RAM words back to their values at program start.
void reset_help_calc_page_words();
void reset_help_text_words();
