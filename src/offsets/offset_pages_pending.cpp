// Stand-ins for the tool life and tool group services until they are built.
#include "offsets/offset_pages.h"

// PENDING: tool life and tool load row selections and table size classes 1.
void reset_tool_life_load_selections() {}
// PENDING: zero the tool-life tables.
void clear_tool_life_tables() {}
// PENDING: zero the tool group counters.
void clear_tool_group_counters() {}
