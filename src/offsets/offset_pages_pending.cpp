// Stand-ins for the offset and tool pages' selections until the pages are built.
#include "offsets/offset_pages.h"

// PENDING: the offset pages store the key of an entry that asks for a confirmation.
int16_t pending_answer_key;

// PENDING: offset page selections 0, 0, 0, 1, 13 and pocket table selection 0.
void reset_offset_page_selections() {}
// PENDING: tool life and tool load row selections and table size classes 1.
void reset_tool_life_load_selections() {}
// PENDING: reset the per-tool tables.
void reset_tool_tables() {}
// PENDING: zero the tool-life tables.
void clear_tool_life_tables() {}
// PENDING: zero the tool group counters.
void clear_tool_group_counters() {}

void reset_offset_page_words() {
  pending_answer_key = 0;
}
