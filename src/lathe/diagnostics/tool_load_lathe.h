// The LATHE TOOL LOAD page (CNC thread): per tool the highest main-spindle
// load (MAX%) and the load limit (LIMIT%) with a cursor, and a right-hand
// column of live loads, the last M19 angle and live-tool speed and the X and Z
// temperatures. The common draw_tool_load_table and fill_tool_load_help hand
// over to these routines in the LATHE build; the cursor words are the common
// tool_load_row (the tool, 0 the header row) and tool_load_column (5 MAX%,
// 6 LIMIT%), and the help popup's choice comes back through
// take_tool_load_help_choice.
#pragma once
#include <cstdint>

struct popup_items_rec;

// Acts on key (0 none), then draws the page and, when asked, the help popup.
void draw_lathe_tool_load_table(int16_t key);
void fill_lathe_tool_load_help(popup_items_rec* popup);
