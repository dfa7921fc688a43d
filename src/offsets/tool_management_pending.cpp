// Stand-ins for advanced tool management until the offsets area is built.
#include "offsets/tool_management.h"

// PENDING: crc16_words chained over the nineteen tool-management areas.
uint16_t tool_management_checksum() { return 0; }
// PENDING: reset the page state and clear tool_group_life_left.
void reset_tool_management_page() {}
// PENDING: zero the tool-management area.
void clear_tool_management_area() {}
// PENDING: clear the tool-management run words.
void clear_tool_management_run_words() {}
// PENDING: the remembered group call and the tool's group map entry.
int16_t tool_in_called_group(int16_t) { return 0; }
// PENDING: the group's vibration limit against the tool's vibration maximum, its action.
int16_t check_group_tool_vibration() { return -1; }
// PENDING: the tool group chosen by a T or H word in 1000..2999.
int16_t active_tool_group_code;

void reset_tool_management_words() {
  active_tool_group_code = 0;
}
