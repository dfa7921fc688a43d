// Tool life and tool load: the per-tool consumption counters the executive
// keeps (uses, feed time, total time, usage alarm values), the life of the
// spindle tool that the current-tool pane shows, the TOOL LIFE page (page 68),
// the TOOL LOAD frame (page 67) around the diagnostics' tool-load table, the
// current-tool pane and the minimum-oil setup page (page 71). Runs on the
// CNC thread; the counters are battery-backed.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

struct screen_window_rec;
struct popup_items_rec;

// --- per-tool counters, tool t at t-1 ---
inline int16_t* const tool_usage_counts = bbu_array<int16_t>(bbu::tool_usage_counts);  // uses, 15 bits
inline int16_t* const tool_usage_limits = bbu_array<int16_t>(bbu::tool_usage_limits);  // alarm value, 15 bits, 0 none
inline int32_t* const tool_feed_times = bbu_array<int32_t>(bbu::tool_feed_times);      // 20 ms ticks while feeding
inline int32_t* const tool_total_times = bbu_array<int32_t>(bbu::tool_total_times);    // 20 ms ticks while running

// The usage limit in force for the spindle tool (its group's when it was
// called by group) and its life left in percent, 100 without a limit.
void get_tool_life_percent(int16_t* limit, int16_t* percent);

// --- TOOL LIFE page state ---
extern int16_t tool_life_tool;     // selected tool, 0 the whole column
extern int16_t tool_life_column;   // 1 FEED TIME, 2 TOTAL TIME, 3 USAGE, 4 ALARM
extern int16_t tool_life_key;      // key kept for the next drawing pass
extern int16_t tool_life_help_request;  // -1: the next drawing opens the help popup

// --- pages ---
void draw_tool_life_page(screen_window_rec* rec);
int16_t filter_tool_life_key(int16_t key);
void set_tool_life_pending_key(int16_t key);
void fill_tool_life_help(popup_items_rec* popup);
void draw_tool_load_page(screen_window_rec* rec);
int16_t filter_tool_load_key(int16_t key);
void draw_current_tool_pane(screen_window_rec* rec);
void draw_nuv_setup_page(screen_window_rec* rec);
int16_t filter_nuv_setup_key(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_tool_life_words();
void reset_nuv_setup_page_words();  // the minimum-oil setup page's record
