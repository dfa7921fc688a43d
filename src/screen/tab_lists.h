// Tabbed lists and tab strips: a row of up to 15 tabs with slanted corners
// along the top (or bottom) edge of a content rectangle, each tab possibly
// carrying a nested tabbed list on the opposite edge. Keys drive it through
// four states: not entered, on the tab strip, on the nested strip, inside a
// tab's content. Each tab has a content and a focus operation supplied by
// its owner. Every key handled records the current tab and nested tab in two
// globals that the remote jog handle and cycle start read. Tabs are drawn in
// screen pixels with the current foreground and background. Runs on the CNC
// thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "screen/window_widget.h"

inline constexpr int tab_count_max = 15;
inline constexpr int tab_title_size = 52;   // bytes: 50 8-bit characters, or a 16-bit title of 24
inline constexpr int tab_title_cells = 50;
inline constexpr int tab_strip_height = 21;

// Tab list states.
inline constexpr int32_t TAB_STATE_NOT_ENTERED = 0;
inline constexpr int32_t TAB_STATE_STRIP = 1;
inline constexpr int32_t TAB_STATE_NESTED = 2;
inline constexpr int32_t TAB_STATE_CONTENT = 3;

struct tab_list_rec;
using tab_content_fn = void (*)(int16_t full);  // full -1 for a full drawing, 0 for an update
using tab_focus_fn = void (*)();

struct tab_entry_rec {
  int16_t content_request;  // -1: clear and draw the content in full at the next content call
  int16_t content_shown;    // -1 after the content operation ran, 0 when the content is left
  int16_t side;             // 1 tabs above the rectangle, -1 below, 0 absent
  int16_t width;            // pixels
  char title[tab_title_size];  // dual text; empty marks an absent tab
  int16_t line_x0, line_y0, line_x1, line_y1;  // tab line on the strip's baseline
  int16_t shape[13][2];     // point 0 title position, 1..12 the ends of the six edges
  tab_content_fn content;
  tab_focus_fn focus;
  tab_list_rec* nested;     // or null
};

struct tab_list_rec {
  tab_entry_rec tabs[tab_count_max];
  int32_t state;            // TAB_STATE_*
  int16_t current_tab;
  int16_t tab_count;        // one past the last present tab
  int16_t x0, y0, x1, y1;   // content rectangle; the tabs lie in the 21 pixels above (side 1) or below
  int16_t built;            // -1 after create_tab_list; owners set 0 to build again
  int16_t underline_off;    // non-zero suppresses select_tab's underline
  int16_t outline_colour;   // scroll-bar outline colour byte, 0 at creation
  int16_t track_colour;     // scroll-bar track colour byte, 255 at creation
  window_rec window;        // frames the list; text window of the content area
};

extern int32_t tab_list_last_tab;      // current tab when the last key arrived
extern int32_t tab_list_last_sub_tab;  // nested current tab then (state 2 or 3 after the key), else -1

// --- owner operations ---
// Builds the list from 15 title pointers (null: absent tab). Draws nothing.
void create_tab_list(tab_list_rec* tabs, const char* const* titles, int16_t side, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1);
// Lays a built strip out again without overlapping its tabs when its titles,
// without the blanks around them, fit the strip's width: each tab is its
// title plus an even share of the room left (at most the usual 16 pixels),
// so no tab covers a neighbour's title. A strip whose titles do not fit
// keeps its overlapping layout.
void fit_tab_titles(tab_list_rec* tabs);
void handle_tab_list_key(tab_list_rec* tabs, int16_t key);
void draw_tab_list(tab_list_rec* tabs);
void clear_tab_list_area(tab_list_rec* tabs);
void draw_tab_list_scroll_bar(tab_list_rec* tabs, int16_t ignored, int16_t top, int16_t height, int32_t total,
                              int32_t per_page, int32_t position);
void select_tab_list_page(tab_list_rec* tabs, int16_t tab, int16_t sub_tab, int16_t draw);

// --- inside the widget ---
int16_t select_tab(tab_list_rec* tabs, int16_t index, int16_t raise);  // the tab made current
void focus_tab(tab_list_rec* tabs, int16_t index);
void draw_tab_strip(tab_list_rec* tabs);
void draw_tab_outline(tab_list_rec* tabs, int16_t index, int16_t raised);
void draw_tab_title(const tab_entry_rec* entry, int16_t highlight);
void draw_tab_underline(tab_list_rec* tabs);
int16_t handle_tab_strip_key(tab_list_rec* tabs, int16_t key);
int16_t is_tab_present(const tab_list_rec* tabs, int16_t index);  // -1 when the title is not empty
int16_t has_nested_tab_list(const tab_list_rec* tabs);            // -1 when the current tab has a nested list
// Overlap of neighbouring tabs in pixels for the rectangle's x range and the titles.
int16_t compute_tab_overlap(int16_t x0, int16_t x1, const char* const* titles);

// Puts this area's RAM words back to their values at program start.
void reset_tab_list_words();
