// The PROGRAM TOOL OFFSETS page (page 55): one row per tool with a cursor
// cell and two column sets that scroll sideways, the coolant position and
// the four tool offsets in the first, the flutes, actual diameter, tool type
// and (changer types 5 and up) the pocket and pocket code in the second.
// Values go through the offset value entry (offsets/offset_entry.h). The key
// function only keeps the key; the draw function carries it out in the same
// pass and redraws only what a snapshot shows has changed, and nothing while
// a popup is open. Also the two scroll-bar drawers the offset pages share.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"

struct screen_window_rec;
struct popup_items_rec;
struct window_rec;

// The offset pages' prompts: the question before a change larger than
// setting 142 allows, and the value request.
inline constexpr int16_t PROMPT_QUESTION = is_mill ? 406 : 100;     // "Changes the offset by more than Setting 142? Accept(Y/N)?"
inline constexpr int16_t PROMPT_ENTER_VALUE = is_mill ? 407 : 101;  // "ENTER A VALUE"

inline constexpr int16_t tool_record_count = 201;
inline constexpr int16_t tool_page_visible_rows = 10;
inline constexpr int16_t tool_page_last_column = 10;

// One row of the page as rebuilt on every pass.
struct tool_record {
  int16_t tool;               // tool number, index + 1
  int16_t coolant_position;
  int32_t length_geometry;
  int32_t length_wear;
  int32_t diameter_geometry;
  int32_t diameter_wear;
  int16_t flutes;
  int32_t actual_diameter;
  int16_t type;               // 0..5 (another stored value reads 0)
  int16_t pocket;             // pocket 0..number of tools holding the tool, 0 none
  char category;              // pocket code of that pocket ('x' for blank), 0 in no pocket
  int16_t index;              // tool index
};

// A scroll bar's rectangle in client pixels; thickness of a horizontal bar.
struct scroll_bar_area {
  int16_t x0, y0, x1, y1;
  int16_t thickness;
};

// --- state ---
extern tool_record tool_records[tool_record_count];
extern tool_record* tool_list[tool_record_count];  // display order as last drawn
extern int16_t tool_page_cursor_row;      // row of the list, 0-based
extern int16_t tool_page_cursor_column;   // 0..10
extern int16_t tool_page_column_set;      // 0: columns 0-5, 1: columns 6-10
extern int16_t tool_page_sort_column;     // 0 by tool number, 1..10 by that column
extern int16_t tool_page_pending_key;     // taken by the key function, carried out by the draw function
extern int16_t tool_page_deferred_key;    // ORIGIN handed back by the help list, for the next pass
extern int16_t tool_page_full_redraw;     // -1: draw the whole page
extern int16_t tool_page_question_shown;  // -1 while the setting 142 question is on the prompt line
extern int16_t tool_page_refusal_key;     // ORIGIN or WRITE: the prompt line shows the running refusal
extern int16_t tool_pocket_columns_active;  // -1 while the cursor is on the pocket columns (changer types 5 and up)

// --- page 55 ---
void draw_tool_offsets_page(screen_window_rec* rec);
int16_t filter_tool_offsets_key(int16_t key);
void fill_tool_offsets_help(popup_items_rec* area);
int16_t post_tool_offsets_help_key(int16_t key);  // the chosen help item's key becomes the pending key

// --- pieces, also for tests ---
int16_t tool_page_row_count();        // setting 90, at least 6 and at most 200
void build_tool_offset_records();     // the records and the list in tool order
void sort_tool_offset_list(int16_t column);

// --- cells the offset pages share ---
// An offset value as the pages show it: four decimals in inch, three in
// metric, the fixed zero texts "    0.    " and "     0.   " for zero.
void format_tool_offset(int32_t value, char* out);
// One cell at client (x, y): with the keys on the page, highlight 2 (the
// cursor cell: colour 192 on 127, framed with chamfered corners), 1 (the rest
// of the cursor row, on 246) or 0 (on 255); without them plain on the
// window's background. The text starts text_dy pixels down; flags as
// draw_window_field_text.
void draw_offset_cell(window_rec* w, int16_t x, int16_t y, int16_t width, int16_t height, int16_t text_dy,
                      const char* text, int16_t highlight, int16_t keys, int16_t flags);

// --- scroll bars ---
// Thumb of a bar from start to end (pixels) of the given length: 0 when
// nothing is drawn (visible >= total), else -1 with the thumb's ends.
int16_t scroll_bar_thumb(int16_t start, int16_t end, int16_t length, int32_t total, int32_t visible, int32_t first,
                         int16_t* thumb_start, int16_t* thumb_end);
void draw_horizontal_scroll_bar(const scroll_bar_area* bar, int16_t colour, int16_t offset, int16_t length,
                                int32_t total, int32_t visible, int32_t first);
void draw_vertical_scroll_bar(const scroll_bar_area* bar, int16_t colour, int16_t offset, int16_t length,
                              int32_t total, int32_t visible, int32_t first);

// Built as the page's code holds them; nothing calls them.
int16_t increment_counter(int16_t* counter);  // adds 1 and returns the new count
void quicksort_words(int16_t* values, int16_t first, int16_t last);  // ascending, values[first..last]

// Puts this area's RAM words back to their values at program start.
void reset_tool_offsets_page_words();
