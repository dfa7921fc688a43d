// The combined offsets page of MEM mode (page 53): one of two views at a
// time, chosen by combined_view_is_tools (executive/display_keys.h, set by
// MEM and toggled by OFFSET): the tool offsets view (coolant position and the
// four offsets of each tool in tool order) and the active work offset view
// (the rows of the WORK ZERO OFFSET page). Both store through the offset value
// entry. A key is carried out on the pass it arrives; the comparison of the
// shown values with what was drawn runs at most once every six ticks. Runs on
// the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "offsets/work_offsets_page.h"

struct screen_window_rec;
struct popup_items_rec;

inline constexpr int16_t combined_throttle_ticks = 5;  // a comparison at most every sixth tick

// The tool offsets view's cursor and prompt state.
struct combined_tool_view {
  int16_t cursor_row;      // row r is tool r + 1
  int16_t cursor_column;   // 0 coolant position, 1 length geometry, 2 length wear, 3 diameter geometry, 4 diameter wear
  int16_t question_shown;  // -1 while the setting 142 question is on the prompt line
  int16_t refusal_key;     // ORIGIN or WRITE: the prompt line shows the running refusal once
};

// --- state ---
extern combined_tool_view combined_tools;   // the tool offsets view
extern work_offset_view combined_work;      // the active work offset view
extern int16_t combined_pending_key;        // taken by the key function or handed back by a help list
extern int16_t combined_deferred_key;       // ORIGIN handed back by a closing help list, for the next pass
extern int16_t combined_full_redraw;        // -1: draw the whole page
extern int32_t combined_next_compare_tick;  // tick_count after which the next comparison runs

// --- pieces, also for tests ---
int16_t combined_lowest_column();    // 0 with COOLANT SPIGOT, else 1

// --- page 53 ---
void draw_combined_offsets_page(screen_window_rec* rec);
int16_t filter_combined_offsets_key(int16_t key);
void handle_combined_tool_key(int16_t key);
void handle_active_work_key(int16_t key);
void fill_combined_tool_help(popup_items_rec* area);
void fill_active_work_help(popup_items_rec* area);
int16_t post_combined_tool_help_key(int16_t key);
int16_t post_active_work_help_key(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_combined_offsets_page_words();
