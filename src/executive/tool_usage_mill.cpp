// The MILL's tool usage count of a tool change and the usage limit of the
// tool in the spindle (by its group under advanced tool management). CNC
// thread; the usage tables are battery-backed. The LATHE counts its turret
// changes in src/lathe/devices/turret_usage.cpp.
#include "executive/spindle.h"

#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/controller_mailbox.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "toolchanger/tool_changer.h"

void load_tool_life_limit() {
  const int16_t t = tool_in_spindle.load();
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= 1000 && active_tool_group_code <= 2999) {
    const int16_t g = find_tool_group(active_tool_group_code);
    const int32_t limit = g > 0 ? group_allowed_usage[g - 1] : 0;
    tool_life_limit = int16_t(limit > 32767 ? 32767 : limit);
  } else if (t >= 1 && t <= 199) {
    tool_life_limit = tool_usage_limits[t - 1];
  } else {
    tool_life_limit = 0;
  }
}

int16_t count_tool_usage() {
  const int16_t t = tool_in_spindle.load();
  // Sound form: an empty spindle (or a number outside the table) counts nothing
  // and is never expired, instead of touching the entry before the table.
  const bool valid = tool_index_valid(t);
  if (valid && restart_scan_flag == 0 && manual_motion_active == 0 && uncounted_tool_change == 0) {
    tool_usage_counts[t - 1] = int16_t((tool_usage_counts[t - 1] + 1) & 0x7FFF);
    ++tool_change_count;
    load_tool_life_limit();
  }
  uncounted_tool_change = 0;
  tool_life_expired = valid && tool_usage_limits[t - 1] != 0 && tool_usage_limits[t - 1] <= tool_usage_counts[t - 1]
                          ? int16_t(-1)
                          : int16_t(0);
  const int16_t type = tool_changer_type();
  return type == 5 || type == 6 || type == 10 ? tool_life_expired : int16_t(1);
}

