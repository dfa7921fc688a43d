// The run-time tool word: the 't' block a tool change queues makes its tool
// the tool in the spindle when the executor reaches it. Every changer type
// but 9 tells the motion controller (command 4, which reports the tool once
// the change is done); the manual change of type 9 sets the tool at once.
// CNC thread (block executor); nothing battery-backed.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "offsets/tool_management.h"

namespace {

bool tool_in_range(int16_t t) { return t >= 1 && t <= number_of_tools(); }

void reset_overrides_on_change() {
  if (get_setting(SETTING_M06_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();
}

}  // namespace

void post_tool_change(int16_t tool) {
  int16_t t = tool;
  // With tool groups the group called last chooses its member now.
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= 1000 &&
      active_tool_group_code <= 2999) {
    const int16_t group = find_tool_group(active_tool_group_code);
    t = group < 0 ? int16_t(-1) : select_group_tool(group);
    if (t <= 0) queue_special_block(ALARM_OUT_OF_TOOLS);
  }
  if (!tool_in_range(t)) return;
  prepare_controller_command(controller_tool_change);
  controller_mailbox.tool = t;
  reset_overrides_on_change();
  if (restart_scan_flag == 0) {
    set_controller_mailbox_pending(1);
  } else if (restart_scan_flag == -2) {
    // Running forward to the cursor block: the side-mount change is not pending any more.
    const int16_t type = tool_changer_type();
    if (type == 5 || type == 6 || type == 10) chain_tc_state.tc_flags = int16_t(chain_tc_state.tc_flags & ~1);
  }
}

void set_tool_in_spindle(int16_t tool) {
  if (!tool_in_range(tool)) return;
  tool_in_spindle.store(tool);
  reset_overrides_on_change();
}
