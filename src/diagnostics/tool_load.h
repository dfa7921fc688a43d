// Per-tool spindle load and vibration: the TOOL LOAD table drawn inside the
// TOOL LOAD frame (maxima and operator limits, a side panel of live readings
// and a help popup), and the vibration monitor that the periodic service
// runs. Runs on the CNC thread; the four per-tool tables are battery-backed.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

struct popup_items_rec;

// --- per-tool tables, tool t at index t - 1 ---
inline uint16_t* const tool_load_max = bbu_array<uint16_t>(bbu::tool_load_max);        // percent, shown AND 0x7FFF
inline uint16_t* const tool_load_limit = bbu_array<uint16_t>(bbu::tool_load_limit);    // percent, 0 none
inline uint16_t* const tool_vibration_max = bbu_array<uint16_t>(bbu::tool_vibration_max);      // 1/13107 g
inline uint16_t* const tool_vibration_limit = bbu_array<uint16_t>(bbu::tool_vibration_limit);  // 1/13107 g, 0 none

inline constexpr int32_t vibration_units_per_g = 13107;

// --- page state ---
extern int16_t tool_load_row;            // selected tool; 0 the header line (a whole column)
extern int16_t tool_load_column;         // 5 MAX%, 6 LIMIT%, 7 MAX(G), 8 LIMIT(G)
extern int16_t tool_load_help_request;   // -1: the next drawing opens the help popup
extern int16_t tool_load_key;            // key held for the table by the TOOL LOAD frame or its help popup

// --- table ---
// The highest tool the table shows and changes: the machine's, held within the 200 entries.
int16_t tool_load_last_tool();
// Moves the cursor, zeroes or writes a limit by key (0 none), for both
// configurations' pages: MILL columns 5-8, LATHE 5-6.
void take_tool_load_key(int16_t key);
// Acts on key (0 none), then draws the table, its side panel and, when asked, the help popup.
void draw_tool_load_table(int16_t key);
void fill_tool_load_help(popup_items_rec* popup);
// The help popup's closing callback: the chosen item's key becomes tool_load_key; returns 0.
int16_t take_tool_load_help_choice(int16_t key);

// --- vibration monitor ---
// Keeps the highest vibration of the tool in the spindle while it cuts and
// reacts when a limit is passed.
void check_tool_vibration();
// The effect of a tool group's vibration action: 0 alarm 174 and a hold,
// 1 a feed hold, 2 a beep, 3 the "VIBRATION LIMIT" message; -1 nothing.
void take_group_vibration_action(int16_t action);

// Puts this area's RAM words back to their values at program start.
void reset_tool_load_words();
