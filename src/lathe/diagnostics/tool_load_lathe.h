// The LATHE TOOL LOAD page (CNC thread): per tool the highest main-spindle
// load (MAX%) and the load limit (LIMIT%) with a cursor, and a right-hand
// column of live loads, the last M19 angle and live-tool speed and the X and Z
// temperatures. The common draw_tool_load_table hands over to this routine in
// the LATHE build; the keys (take_tool_load_key), the cursor words
// tool_load_row (the tool, 0 the header row) and tool_load_column (5 MAX%,
// 6 LIMIT%) and the help popup (fill_tool_load_help, its choice coming back
// through take_tool_load_help_choice) are common.
#pragma once
#include <cstdint>

// Acts on key (0 none), then draws the page and, when asked, the help popup.
void draw_lathe_tool_load_table(int16_t key);
