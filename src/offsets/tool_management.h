// Advanced tool management (tool groups, tool life and load limits) as the
// executive sees it: the CRC over its tables and the page reset. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

// CRC-16 chained over the tool-management tables (its complement is the stored check word).
uint16_t tool_management_checksum();
// Puts the advanced tool management page back to its start.
void reset_tool_management_page();
void clear_tool_management_area();     // the 86-byte tool-management area := 0
void clear_tool_management_run_words();
// -1 when a group id 1000..2999 is in use and the tool's group entry is above 0, else 0.
int16_t tool_in_called_group(int16_t tool);
// The group's vibration rule: its action 0..3 when the group has a vibration
// limit and the spindle tool's maximum reached it, else -1.
int16_t check_group_tool_vibration();
extern int16_t active_tool_group_code;  // tool group code (1000..2999) of the tool group in use, 0 none

// --- tool groups as the M codes of a program ask for them ---
int16_t find_tool_group(int16_t code);     // the index (1..) of the group with that code, -1 none
int16_t select_group_tool(int16_t index);  // the group's next usable tool, below 1 when none is left
// A plain tool number 1..tool count as it is; a group code 1000..2999 the group's usable tool; below 1 none.
int16_t find_group_tool(int16_t tool_or_code);

// Puts this area's RAM words back to their values at program start.
void reset_tool_management_words();
