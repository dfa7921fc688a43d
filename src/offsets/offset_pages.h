// Offset and tool pages as the executive's keys see them: their selections
// put back by the home-all-screens key. Runs on the CNC thread.
#pragma once
#include <cstdint>

// The key that started an entry waiting for its confirmation; the input line
// hands it back to the page with the answer (yes_no_answer, executive/main_loop.h).
extern int16_t pending_answer_key;

// The offset pages' selections to 0, 0, 0, 1 and 13, the pocket tool table's to 0.
void reset_offset_page_selections();
// The row selections of the tool life and tool load pages and their table size classes to 1.
void reset_tool_life_load_selections();
void reset_tool_tables();              // clear memory: per-tool offsets, flags 2 and types
void clear_tool_life_tables();         // tool-management and spindle counters, tool-life tables
void clear_tool_group_counters();

// Puts this area's RAM words back to their values at program start.
void reset_offset_page_words();
