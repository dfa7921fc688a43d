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

// Puts this area's RAM words back to their values at program start.
void reset_tool_management_words();
