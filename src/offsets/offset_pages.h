// Offset and tool pages as the executive's keys see them: their selections
// put back by the home-all-screens key and the per-tool tables of a memory
// clear. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t offset_page_selection_count = 5;
// The offset pages' five selection words, 0, 0, 0, 1 and 13 after the home-all-screens key.
extern int16_t offset_page_selections[offset_page_selection_count];

// The offset pages' selections to 0, 0, 0, 1 and 13, the offset selection
// to tool 0, entry code 1, row 0, axis 0, and the pocket table's cursor to 0.
void reset_offset_page_selections();
// The row selections of the tool life and tool load pages and their table size classes to 1.
void reset_tool_life_load_selections();
// Clear memory: every tool's offsets and coolant position 0, two flutes, type 0.
void reset_tool_tables();
void clear_tool_life_tables();         // tool-management and spindle counters, tool-life tables
void clear_tool_group_counters();

// Puts this area's RAM words back to their values at program start.
void reset_offset_page_words();
