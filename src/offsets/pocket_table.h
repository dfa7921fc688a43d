// The pocket tool table as the tool offsets page uses it: which pocket holds
// a tool, and the pocket and pocket-code entries by tool. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

inline constexpr int16_t pocket_table_size = 201;  // entry 0 the spindle, 1..number of tools the pockets
// Tool number held by each pocket, 0 empty.
extern int16_t pocket_tool_table[pocket_table_size];

// The pocket entry (a number: the pocket to put the tool in) or the pocket
// code entry for the tool of offset_tool_index, by key (WRITE, F1, F2 or ORIGIN).
void edit_tool_pocket_entry(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_pocket_table_words();
