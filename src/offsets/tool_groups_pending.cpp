// Stand-ins for the tool-group look-ups until the tool groups are built.
#include "offsets/tool_management.h"

#include "executive/machine_parameters.h"

// PENDING: search the tool-group table for the code.
int16_t find_tool_group(int16_t) { return -1; }
// PENDING: the group's next tool by its life and usage limits.
int16_t select_group_tool(int16_t) { return -1; }
// PENDING: a group code gives the group's usable tool.
int16_t find_group_tool(int16_t tool_or_code) {
  if (tool_or_code >= 1 && tool_or_code <= number_of_tools()) return tool_or_code;
  return -1;
}
